// GDI's and DISPLAY's exports: entries that a patch diverts for every caller.
#include <cstring>

#include "entry_patch.h"
#include "gdi_test_util.h"
#include "win16/module.h"

namespace {

using win16::testing::EntryPatch;
using win16::testing::PatchEntry;
using win16::testing::Unpatch;

// Diverts exported entries to counting functions and checks which drawing calls pass through them.
// A test looks up an entry, zeroes its counter, installs the patch, draws, and removes the patch
// before freeing the library. The counting functions have the signature of the entry they replace
// and no room for a context argument, so they find their patch, original address and counter in
// the file-scope Seen objects.
struct Seen {
  EntryPatch patch;
  FARPROC entry;
  int calls = 0;
};
Seen textOut, patBlt, driverBlt;

BOOL CountTextOut(HDC hdc, int x, int y, LPCSTR s, int n) {
  ++textOut.calls;
  // The patch has to be off while the original runs through the same entry, or the call would land
  // here again without end. Calls to this entry made inside the original are therefore not
  // counted.
  textOut.patch.Restore();
  BOOL r = win16::Proc<BOOL(HDC, int, int, LPCSTR, int)>(textOut.entry)(hdc, x, y, s, n);
  textOut.patch.Reapply();
  return r;
}

BOOL CountPatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
  ++patBlt.calls;
  patBlt.patch.Restore();
  BOOL r = win16::Proc<BOOL(HDC, int, int, int, int, DWORD)>(patBlt.entry)(hdc, x, y, w, h, rop);
  patBlt.patch.Reapply();
  return r;
}

WORD CountDriverBlt(PDEVICE* d, int16_t dx, int16_t dy, const PDEVICE* s, int16_t sx, int16_t sy, int16_t w,
                    int16_t h, DWORD rop, const PBRUSH* b, const DRAWMODE* m) {
  // A device type of 0 marks a memory bitmap, so the counter takes in blits whose destination is
  // the physical display.
  if (d && d->deType) ++driverBlt.calls;
  driverBlt.patch.Restore();
  WORD r = win16::Proc<WORD(PDEVICE*, int16_t, int16_t, const PDEVICE*, int16_t, int16_t, int16_t, int16_t, DWORD,
                            const PBRUSH*, const DRAWMODE*)>(driverBlt.entry)(d, dx, dy, s, sx, sy, w, h, rop, b, m);
  driverBlt.patch.Reapply();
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
  // The counters outlive a test, so they start from zero here.
  textOut.calls = 0;
  textOut.patch = PatchEntry(textOut.entry, win16::Proc<BOOL(HDC, int, int, LPCSTR, int)>(&CountTextOut));
  gditest::MemDc m(64, 20);
  EXPECT_TRUE(TextOut(m.dc, 0, 0, "Hej", 3));
  EXPECT_EQ(textOut.calls, 1);
  // The AND of the three pixels is white just when all three are white, so one inked pixel is
  // enough.
  EXPECT_NE(GetPixel(m.dc, 1, 6) & GetPixel(m.dc, 2, 8) & GetPixel(m.dc, 3, 10), RGB(255, 255, 255)) << "text drawn";
  // A metafile played back reaches TextOut through its entry too.
  HDC meta = CreateMetaFile(nullptr);
  // Recording is a TextOut call as well, which makes this the second count; playback adds the
  // third.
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
  // The DC is made with both patches in place, so the single driver blit expected below also shows
  // that creating it blits nothing to the screen.
  HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  RECT r{10, 10, 50, 30};
  FillRect(screen, &r, HBRUSH(GetStockObject(GRAY_BRUSH)));
  EXPECT_EQ(patBlt.calls, 1);
  EXPECT_EQ(driverBlt.calls, 1);
  // One PatBlt for each of the four edges takes the count from 1 to 5.
  FrameRect(screen, &r, HBRUSH(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(patBlt.calls, 5);
  // ScrollDC has no patched entry of its own: the driver sees it.
  int before = driverBlt.calls;
  RECT all{0, 0, 100, 100};
  RECT update{};
  EXPECT_TRUE(ScrollDC(screen, 0, 5, &all, &all, 0, &update));
  // How many blits a scroll takes is left open; it must cause at least one.
  EXPECT_GT(driverBlt.calls, before);
  EXPECT_EQ(win16::display::ReadPixel(20, 33), RGB(128, 128, 128));  // was at (20, 28)
  EXPECT_EQ(win16::display::ReadPixel(20, 34), RGB(0, 0, 0));        // the frame, was at (20, 29)
  EXPECT_EQ(win16::display::ReadPixel(20, 12), RGB(0, 0, 0));        // was at (20, 7)
  // Moving the contents down by 5 uncovers rows 0 to 4 over the full width, and that strip comes
  // back as the update rectangle.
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
