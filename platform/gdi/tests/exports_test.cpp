// GDI's and DISPLAY's exports: entries that a patch diverts for every caller.
#include <cstring>

#include "gdi_test_util.h"
#include "win16/module.h"

namespace {

struct Patch {
  BYTE* at = nullptr;
  BYTE saved[5] = {};
  BYTE jump[5] = {};
  UINT alias = 0;
  HGLOBAL code = 0;
};

// Patches the way a recorder does: through a data alias of the locked code
// segment, 3 bytes on after MOV AX, imm16.
Patch PatchEntry(FARPROC entry, FARPROC target) {
  Patch p;
  p.code = GetCodeHandle(entry);
  LockSegment(p.code);
  p.alias = AllocSelector(0);
  PrestoChangoSelector(SELECTOROF_ADDR(entry.address), p.alias);
  p.at = static_cast<BYTE*>(MAKELP(WORD(p.alias), OFFSETOF_ADDR(entry.address)));
  if (p.at[0] == 0xB8) p.at += 3;
  std::memcpy(p.saved, p.at, 5);
  const BYTE jump[5] = {0xEA, LOBYTE(OFFSETOF_ADDR(target.address)), HIBYTE(OFFSETOF_ADDR(target.address)),
                        LOBYTE(SELECTOROF_ADDR(target.address)), HIBYTE(SELECTOROF_ADDR(target.address))};
  std::memcpy(p.jump, jump, 5);
  std::memcpy(p.at, jump, 5);
  return p;
}

void Unpatch(const Patch& p) {
  std::memcpy(p.at, p.saved, 5);
  FreeSelector(p.alias);
  UnlockSegment(p.code);
}

struct Seen {
  Patch patch;
  FARPROC entry;
  int calls = 0;
};
Seen textOut, patBlt, driverBlt;

BOOL CountTextOut(HDC hdc, int x, int y, LPCSTR s, int n) {
  ++textOut.calls;
  std::memcpy(textOut.patch.at, textOut.patch.saved, 5);
  BOOL r = win16::Proc<BOOL(HDC, int, int, LPCSTR, int)>(textOut.entry)(hdc, x, y, s, n);
  std::memcpy(textOut.patch.at, textOut.patch.jump, 5);
  return r;
}

BOOL CountPatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
  ++patBlt.calls;
  std::memcpy(patBlt.patch.at, patBlt.patch.saved, 5);
  BOOL r = win16::Proc<BOOL(HDC, int, int, int, int, DWORD)>(patBlt.entry)(hdc, x, y, w, h, rop);
  std::memcpy(patBlt.patch.at, patBlt.patch.jump, 5);
  return r;
}

WORD CountDriverBlt(PDEVICE* d, int16_t dx, int16_t dy, const PDEVICE* s, int16_t sx, int16_t sy, int16_t w,
                    int16_t h, DWORD rop, const PBRUSH* b, const DRAWMODE* m) {
  if (d && d->deType) ++driverBlt.calls;
  std::memcpy(driverBlt.patch.at, driverBlt.patch.saved, 5);
  WORD r = win16::Proc<WORD(PDEVICE*, int16_t, int16_t, const PDEVICE*, int16_t, int16_t, int16_t, int16_t, DWORD,
                            const PBRUSH*, const DRAWMODE*)>(driverBlt.entry)(d, dx, dy, s, sx, sy, w, h, rop, b, m);
  std::memcpy(driverBlt.patch.at, driverBlt.patch.jump, 5);
  return r;
}

class ExportsTest : public win16::testing::SessionTest {};

TEST_F(ExportsTest, PatchedTextOutSeesProgramAndInternalCallers) {
  HINSTANCE gdi = LoadLibrary("GDI.EXE");
  ASSERT_GE(gdi, 32);
  textOut.entry = GetProcAddress(gdi, "TEXTOUT");
  ASSERT_TRUE(textOut.entry);
  const BYTE* code = static_cast<BYTE*>(MAKELP(SELECTOROF_ADDR(textOut.entry.address), OFFSETOF_ADDR(textOut.entry.address)));
  EXPECT_EQ(code[0], 0xB8);
  textOut.calls = 0;
  textOut.patch = PatchEntry(textOut.entry, win16::Proc<BOOL(HDC, int, int, LPCSTR, int)>(&CountTextOut));
  gditest::MemDc m(64, 20);
  EXPECT_TRUE(TextOut(m.dc, 0, 0, "Hej", 3));
  EXPECT_EQ(textOut.calls, 1);
  EXPECT_NE(GetPixel(m.dc, 1, 6) & GetPixel(m.dc, 2, 8) & GetPixel(m.dc, 3, 10), RGB(255, 255, 255)) << "text drawn";
  // A metafile played back reaches TextOut through its entry too.
  HDC meta = CreateMetaFile(nullptr);
  TextOut(meta, 0, 0, "Hej", 3);
  HMETAFILE mf = CloseMetaFile(meta);
  EXPECT_EQ(textOut.calls, 2);
  PlayMetaFile(m.dc, mf);
  EXPECT_EQ(textOut.calls, 3);
  DeleteMetaFile(mf);
  Unpatch(textOut.patch);
  TextOut(m.dc, 0, 0, "Hej", 3);
  EXPECT_EQ(textOut.calls, 3);
  FreeLibrary(gdi);
}

TEST_F(ExportsTest, RectangleHelpersDrawThroughPatBltAndTheScreenThroughTheDriver) {
  HINSTANCE gdi = LoadLibrary("GDI.EXE");
  HINSTANCE display = LoadLibrary("DISPLAY.DRV");
  ASSERT_GE(display, 32);
  patBlt.entry = GetProcAddress(gdi, "PATBLT");
  driverBlt.entry = GetProcAddress(display, "BITBLT");
  ASSERT_TRUE(driverBlt.entry);
  patBlt.calls = driverBlt.calls = 0;
  patBlt.patch = PatchEntry(patBlt.entry, win16::Proc<BOOL(HDC, int, int, int, int, DWORD)>(&CountPatBlt));
  driverBlt.patch = PatchEntry(
      driverBlt.entry, win16::Proc<WORD(PDEVICE*, int16_t, int16_t, const PDEVICE*, int16_t, int16_t, int16_t, int16_t,
                                        DWORD, const PBRUSH*, const DRAWMODE*)>(&CountDriverBlt));
  HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  RECT r{10, 10, 50, 30};
  FillRect(screen, &r, HBRUSH(GetStockObject(GRAY_BRUSH)));
  EXPECT_EQ(patBlt.calls, 1);
  EXPECT_EQ(driverBlt.calls, 1);
  FrameRect(screen, &r, HBRUSH(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(patBlt.calls, 5);
  // ScrollDC has no patched entry of its own: the driver sees it.
  int before = driverBlt.calls;
  RECT all{0, 0, 100, 100};
  RECT update{};
  EXPECT_TRUE(ScrollDC(screen, 0, 5, &all, &all, 0, &update));
  EXPECT_GT(driverBlt.calls, before);
  EXPECT_EQ(win16::display::ReadPixel(20, 33), RGB(128, 128, 128));  // was at (20, 28)
  EXPECT_EQ(win16::display::ReadPixel(20, 34), RGB(0, 0, 0));        // the frame, was at (20, 29)
  EXPECT_EQ(win16::display::ReadPixel(20, 12), RGB(0, 0, 0));        // was at (20, 7)
  EXPECT_EQ(update.top, 0);
  EXPECT_EQ(update.bottom, 5);
  EXPECT_EQ(update.right, 100);
  // A memory DC is drawn without the driver.
  before = driverBlt.calls;
  gditest::MemDc m(8, 8);
  EXPECT_EQ(driverBlt.calls, before);
  Unpatch(patBlt.patch);
  Unpatch(driverBlt.patch);
  DeleteDC(screen);
  FreeLibrary(gdi);
  FreeLibrary(display);
}

}  // namespace
