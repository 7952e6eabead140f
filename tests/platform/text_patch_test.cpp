// A patch of GDI's text entries sees the text of programs and of USER's own
// drawing alike: USER draws through GDI's exports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "entry_patch.h"
#include "session_fixture.h"
#include "win16.h"

namespace {

using ExtTextOutFn = win16::Proc<BOOL(HDC, int, int, UINT, const RECT*, LPCSTR, UINT, const int*)>;
using TextOutFn = win16::Proc<BOOL(HDC, int, int, LPCSTR, int)>;

using win16::testing::EntryPatch;
using win16::testing::PatchEntry;
using win16::testing::Unpatch;

// At file scope because the hooks receive only GDI's own parameters and need the patch to reach
// the real entry.
EntryPatch textOut, extTextOut;
std::vector<std::string> seen;

BOOL SeeTextOut(HDC hdc, int x, int y, LPCSTR s, int n) {
  // The length is explicit, so s need not end in a zero, and the copy outlives the caller's
  // buffer.
  seen.emplace_back(s, n);
  // With the patch still in place, the call below through the same entry would land here again and
  // recurse.
  textOut.Restore();
  BOOL r = TextOutFn(textOut.entry)(hdc, x, y, s, n);
  textOut.Reapply();
  return r;
}

BOOL SeeExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR s, UINT n,
                   const int* dx) {
  seen.emplace_back(s, n);
  extTextOut.Restore();
  BOOL r = ExtTextOutFn(extTextOut.entry)(hdc, x, y, options, rect, s, n, dx);
  extTextOut.Reapply();
  return r;
}

// Leaves WM_NCPAINT to DefWindowProc, so the caption is drawn by USER and not by the test.
LRESULT PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

class TextPatchTest : public win16::testing::SessionTest {};

TEST_F(TextPatchTest, PatchedTextEntriesSeeAProgramAndUsersCaption) {
  seen.clear();
  HINSTANCE gdi = LoadLibrary("GDI.EXE");
  textOut = PatchEntry(GetProcAddress(gdi, "TEXTOUT"), TextOutFn(&SeeTextOut));
  extTextOut = PatchEntry(GetProcAddress(gdi, "EXTTEXTOUT"), ExtTextOutFn(&SeeExtTextOut));

  win16::kernel::StartTask("DRAWER", 0, [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = &PlainProc;
    wc.hbrBackground = COLOR_WINDOW + 1;
    wc.lpszClassName = "PLAIN";
    RegisterClass(&wc);
    HWND w = CreateWindow("PLAIN", "Kinoglyph", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300,
                          200, 0, 0, 0, nullptr);
    UpdateWindow(w);
    HDC dc = GetDC(w);
    TextOut(dc, 5, 5, "Hej", 3);
    ReleaseDC(w, dc);
    return 0;
  });
  win16::kernel::RunUntilIdle();

  // Both patches come out while the test still holds its reference to the GDI module.
  Unpatch(extTextOut);
  Unpatch(textOut);
  FreeLibrary(gdi);
  // Each search compares whole strings, so a caption drawn as "Kino" and "glyph" would not match;
  // which hook saw it, and when, does not matter.
  EXPECT_NE(std::find(seen.begin(), seen.end(), "Hej"), seen.end());
  EXPECT_NE(std::find(seen.begin(), seen.end(), "Kinoglyph"), seen.end());
}

}  // namespace
