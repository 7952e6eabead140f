// Entry-point patching: which routines are patched, how, and that the
// original bytes come back.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "intercept.h"
#include "entry_patch.h"
#include "recording_fixture.h"
#include "win16/faults.h"

namespace {

using namespace streamtest;

// A row ties an export, found by module and name, to its index in Lib().patches, so the tests can
// compare the bytes in memory with the library's own record of the patch.
struct Routine {
  const char* module;
  const char* name;
  int slot;
};

const Routine kRoutines[] = {
    {"GDI.EXE", "TEXTOUT", kSlotTextOut},           {"GDI.EXE", "EXTTEXTOUT", kSlotExtTextOut},
    {"GDI.EXE", "PATBLT", kSlotPatBlt},             {"GDI.EXE", "RESTOREDC", kSlotRestoreDC},
    {"GDI.EXE", "DELETEDC", kSlotDeleteDC},         {"GDI.EXE", "SELECTOBJECT", kSlotSelectObject},
    {"GDI.EXE", "FILLRGN", kSlotFillRgn},           {"GDI.EXE", "FRAMERGN", kSlotFrameRgn},
    {"GDI.EXE", "INVERTRGN", kSlotInvertRgn},       {"GDI.EXE", "PAINTRGN", kSlotPaintRgn},
    {"GDI.EXE", "SELECTCLIPRGN", kSlotSelectClipRgn}, {"GDI.EXE", "EXCLUDECLIPRECT", kSlotExcludeClipRect},
    {"GDI.EXE", "INTERSECTCLIPRECT", kSlotIntersectClipRect}, {"GDI.EXE", "OFFSETCLIPRGN", kSlotOffsetClipRgn},
    {"GDI.EXE", "SELECTVISRGN", kSlotSelectVisRgn}, {"GDI.EXE", "OFFSETVISRGN", kSlotOffsetVisRgn},
    {"GDI.EXE", "RESTOREVISRGN", kSlotRestoreVisRgn}, {"GDI.EXE", "SETPIXEL", kSlotSetPixel},
    {"GDI.EXE", "BITBLT", kSlotBitBlt},             {"GDI.EXE", "LINETO", kSlotLineTo},
    {"GDI.EXE", "POLYPOLYGON", kSlotPolyPolygon},   {"GDI.EXE", "POLYGON", kSlotPolygon},
    {"GDI.EXE", "POLYLINE", kSlotPolyline},         {"GDI.EXE", "RECTANGLE", kSlotRectangle},
    {"GDI.EXE", "STRETCHBLT", kSlotStretchBlt},     {"GDI.EXE", "FLOODFILL", kSlotFloodFill},
    {"GDI.EXE", "EXTFLOODFILL", kSlotExtFloodFill}, {"GDI.EXE", "ARC", kSlotArc},
    {"GDI.EXE", "CHORD", kSlotChord},               {"GDI.EXE", "ELLIPSE", kSlotEllipse},
    {"GDI.EXE", "PIE", kSlotPie},                   {"GDI.EXE", "ROUNDRECT", kSlotRoundRect},
    {"GDI.EXE", "FASTWINDOWFRAME", kSlotFastWindowFrame}, {"GDI.EXE", "SETDIBITSTODEVICE", kSlotSetDIBitsToDevice},
    {"GDI.EXE", "STRETCHDIBITS", kSlotStretchDIBits}, {"GDI.EXE", "PLAYMETAFILERECORD", kSlotPlayMetaFileRecord},
    {"GDI.EXE", "PLAYMETAFILE", kSlotPlayMetaFile}, {"USER.EXE", "EXCLUDEUPDATERGN", kSlotExcludeUpdateRgn},
    {"USER.EXE", "RELEASEDC", kSlotReleaseDC},      {"USER.EXE", "ENDPAINT", kSlotEndPaint},
    {"USER.EXE", "MESSAGEBEEP", kSlotMessageBeep},  {"DISPLAY.DRV", "SETCURSOR", kSlotSetCursor},
    {"DISPLAY.DRV", "BITBLT", kSlotDisplayBitBlt},  {"DISPLAY.DRV", "SAVESCREENBITMAP", kSlotSaveScreenBitmap},
    {"DISPLAY.DRV", "SETPALETTE", kSlotSetPalette},
};

// The result points at the live code and is not a copy, so a pointer taken before a patch shows
// the patched bytes afterwards.
const BYTE* CodeOf(FARPROC entry) {
  return static_cast<const BYTE*>(MAKELP(SELECTOROF_ADDR(entry.address), OFFSETOF_ADDR(entry.address)));
}

// Only module and name are used, so a caller may pass any slot. FreeLibrary balances the
// LoadLibrary, which means the address is used after this reference is gone and relies on the
// module staying loaded through another one. An unknown name gives a null entry.
FARPROC EntryOf(const Routine& r) {
  HINSTANCE m = LoadLibrary(r.module);
  FARPROC p = GetProcAddress(m, r.name);
  FreeLibrary(m);
  return p;
}

// Tests may return early from an ASSERT or end while still recording, because the fixture's
// TearDown stops clients until the count is zero.
class PatchingTest : public RecordingTest {};

TEST_F(PatchingTest, StartPatchesEveryRoutineAndStopRestoresTheBytes) {
  // The key joins module and name because BITBLT is exported by both GDI and the display driver;
  // with the name alone, the second would overwrite the first.
  std::map<std::string, std::string> before;
  for (const Routine& r : kRoutines) {
    FARPROC e = EntryOf(r);
    ASSERT_TRUE(e) << r.name;
    // The length is given because code may contain zero bytes. Eight bytes cover the longest case:
    // 3 bytes of prologue and a 5-byte jump.
    before[std::string(r.module) + r.name] = std::string(reinterpret_cast<const char*>(CodeOf(e)), 8);
  }
  ASSERT_TRUE(Start(2));
  for (const Routine& r : kRoutines) {
    const BYTE* code = CodeOf(EntryOf(r));
    const PatchSlot& slot = Lib().patches[r.slot];
    EXPECT_NE(slot.codeHandle, 0) << r.name;
    // MessageBeep is patched at byte 0, every other routine after its prologue.
    int at = r.slot == kSlotMessageBeep ? 0 : 3;
    // 0xB8 is the opcode of MOV AX with a 16-bit constant, which is 3 bytes long, so offset 3 is
    // the next instruction boundary and the load still runs before the jump.
    if (at == 3) {
      EXPECT_EQ(code[0], 0xB8) << r.name;
    }
    // 0xEA is a direct far jump: one opcode byte, a 16-bit offset and a 16-bit selector. At offset
    // 3 it fills bytes 3 to 7.
    EXPECT_EQ(code[at], 0xEA) << r.name;
    EXPECT_EQ(std::memcmp(code + at, slot.jumpBytes, 5), 0) << r.name;
    // For MessageBeep the length is 0 and this compares nothing; for the others it shows that the
    // 3 bytes ahead of the jump were left alone.
    EXPECT_EQ(std::memcmp(code, before[std::string(r.module) + r.name].data(), size_t(at)), 0) << r.name;
  }
  // GDI exports no raw text routines here: their slots stay empty.
  EXPECT_EQ(Lib().patches[kSlotRawTextOut].codeHandle, 0);
  EXPECT_EQ(Lib().patches[kSlotRawExtTextOut].codeHandle, 0);
  // GDI's data selector comes from the first prologue patched.
  EXPECT_EQ(Lib().gdiDataSelector, GetModuleHandle("GDI"));

  // One client was started, so a single stop has to take out all the patches.
  StopRecord(-1);
  for (const Routine& r : kRoutines) {
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(CodeOf(EntryOf(r))), 8),
              before[std::string(r.module) + r.name])
        << r.name;
    EXPECT_EQ(Lib().patches[r.slot].codeHandle, 0);
  }
}

// A slot unpatched once is not unpatched again: the bytes it saved would
// overwrite whatever another patcher wrote there since.
TEST_F(PatchingTest, UnpatchingAnUnpatchedSlotDoesNothing) {
  ASSERT_TRUE(Start(2));
  const Routine patBlt{"GDI.EXE", "PATBLT", kSlotPatBlt};
  UnpatchEntry(kSlotPatBlt);
  EXPECT_EQ(Lib().patches[kSlotPatBlt].codeHandle, 0);
  // The second patcher must come after the first UnpatchEntry, so that it saves and replaces the
  // original bytes and not the library's jump.
  win16::testing::EntryPatch other =
      win16::testing::PatchEntry(EntryOf(patBlt), EntryOf({"GDI.EXE", "RECTANGLE", kSlotRectangle}));
  // This snapshot holds the other patcher's bytes. Both the repeated UnpatchEntry and the
  // unpatching done by StopRecord have to leave them in place.
  const std::string patched(reinterpret_cast<const char*>(CodeOf(EntryOf(patBlt))), 8);
  UnpatchEntry(kSlotPatBlt);
  StopRecord(-1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(CodeOf(EntryOf(patBlt))), 8), patched);
  // The foreign patch is removed only after the comparison, which needs it in place.
  win16::testing::Unpatch(other);
}

// GDI and USER must have every routine the library patches, and so must
// the display driver, except the two routines that older drivers lack.
TEST_F(PatchingTest, MissingRoutineFailsThePatchAndTheStart) {
  struct Case {
    const char* module;
    const char* name;
    bool starts;
  } cases[] = {
      {"GDI", "POLYGON", false},
      {"USER", "ENDPAINT", false},
      {"DISPLAY", "BITBLT", false},
      {"DISPLAY", "SAVESCREENBITMAP", true},
      {"DISPLAY", "SETPALETTE", true},
  };
  for (const Case& c : cases) {
    // The export hidden in the previous round is shown again first, so each case runs with exactly
    // one routine missing.
    win16::faults::ShowAllExports();
    win16::faults::HideExport(c.module, c.name);
    EXPECT_EQ(Start(2), c.starts) << c.name;
    if (c.starts) {
      EXPECT_TRUE(Lib().patchFailed) << c.name;  // noted, and passed over
      // A slot filled in the same driver shows that the missing optional routine did not stop the
      // driver's other patches.
      EXPECT_NE(Lib().patches[kSlotDisplayBitBlt].codeHandle, 0) << c.name;
    } else {
      EXPECT_EQ(Lib().count, 0) << c.name;
      // A refused start leaves no routine patched.
      for (const Routine& r : kRoutines) EXPECT_EQ(Lib().patches[r.slot].codeHandle, 0) << c.name << " " << r.name;
    }
    while (Lib().count > 0) StopRecord(-1);
  }
}

TEST_F(PatchingTest, PatchedRoutinesStillDrawTheSamePixels) {
  auto draw = [](HDC dc) {
    HBRUSH b = CreateSolidBrush(RGB(200, 30, 40));
    HGDIOBJ old = SelectObject(dc, b);
    Rectangle(dc, 5, 5, 60, 40);
    Ellipse(dc, 30, 20, 90, 70);
    MoveTo(dc, 0, 0);
    LineTo(dc, 99, 79);
    const POINT tri[3] = {{70, 5}, {95, 30}, {60, 30}};
    Polygon(dc, tri, 3);
    TextOut(dc, 10, 50, "Hej då", 6);
    PatBlt(dc, 50, 60, 30, 10, DSTINVERT);
    // The old brush goes back before the delete, since a GDI object should not be deleted while it
    // is selected into a device context.
    SelectObject(dc, old);
    DeleteObject(b);
  };
  // ReadPixel takes screen coordinates, so the window's origin (20, 20) is added. The result has
  // 100 x 80 = 8000 colours, row by row.
  auto picture = [] {
    std::vector<COLORREF> px;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 100; ++x) px.push_back(win16::display::ReadPixel(20 + x, 20 + y));
    return px;
  };
  HWND w = Window(20, 20, 100, 80);
  HDC dc = GetDC(w);
  draw(dc);
  std::vector<COLORREF> plain = picture();
  // The scene contains DSTINVERT, whose result depends on the pixels already there, so the second
  // drawing must start from the same white background as the first.
  PatBlt(dc, 0, 0, 100, 80, WHITENESS);
  ReleaseDC(w, dc);
  ASSERT_TRUE(Start(1));
  // A newly fetched context is used for the second run, so both runs start without selections left
  // over from the other.
  dc = GetDC(w);
  draw(dc);
  ReleaseDC(w, dc);
  EXPECT_EQ(picture(), plain);
}

TEST_F(PatchingTest, TemporaryPatchesCatchTheDriversEventProcedures) {
  // Both are cleared first; otherwise values from an earlier catch would satisfy the checks below.
  Lib().keyboardEventProc = FARPROC();
  Lib().mouseEventProc = FARPROC();
  const BYTE* invalidate = CodeOf(EntryOf({"USER.EXE", "INVALIDATERECT", 0}));
  std::string bytes(reinterpret_cast<const char*>(invalidate), 8);
  CatchEventProcs();
  // USER enabled the drivers with its own event procedures; the drivers
  // themselves were not reached, and every patch is gone again.
  EXPECT_TRUE(Lib().keyboardEventProc);
  EXPECT_TRUE(Lib().mouseEventProc);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(invalidate), 8), bytes);
  for (int slot : {kSlotInvalidateRect, kSlotKeyboardEnable, kSlotMouseEnable, kSlotResurrection})
    EXPECT_EQ(Lib().patches[slot].codeHandle, 0);
}

}  // namespace
