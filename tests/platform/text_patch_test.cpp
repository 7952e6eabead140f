// A patch of GDI's text entries sees the text of programs and of USER's own
// drawing alike: USER draws through GDI's exports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "session_fixture.h"
#include "win16.h"

namespace {

using ExtTextOutFn = win16::Proc<BOOL(HDC, int, int, UINT, const RECT*, LPCSTR, UINT, const int*)>;
using TextOutFn = win16::Proc<BOOL(HDC, int, int, LPCSTR, int)>;

struct Patch {
  BYTE* at = nullptr;
  BYTE saved[5] = {};
  BYTE jump[5] = {};
  UINT alias = 0;
  HGLOBAL code = 0;
  FARPROC entry;
};

Patch Install(FARPROC entry, FARPROC target) {
  Patch p;
  p.entry = entry;
  p.code = GetCodeHandle(entry);
  LockSegment(p.code);
  p.alias = AllocSelector(0);
  PrestoChangoSelector(SELECTOROF_ADDR(entry.address), p.alias);
  p.at = static_cast<BYTE*>(MAKELP(WORD(p.alias), OFFSETOF_ADDR(entry.address)));
  if (p.at[0] == 0xB8) p.at += 3;
  std::memcpy(p.saved, p.at, 5);
  const BYTE jump[5] = {0xEA, LOBYTE(OFFSETOF_ADDR(target.address)),
                        HIBYTE(OFFSETOF_ADDR(target.address)), LOBYTE(SELECTOROF_ADDR(target.address)),
                        HIBYTE(SELECTOROF_ADDR(target.address))};
  std::memcpy(p.jump, jump, 5);
  std::memcpy(p.at, jump, 5);
  return p;
}

void Remove(const Patch& p) {
  std::memcpy(p.at, p.saved, 5);
  FreeSelector(p.alias);
  UnlockSegment(p.code);
}

Patch textOut, extTextOut;
std::vector<std::string> seen;

BOOL SeeTextOut(HDC hdc, int x, int y, LPCSTR s, int n) {
  seen.emplace_back(s, n);
  std::memcpy(textOut.at, textOut.saved, 5);
  BOOL r = TextOutFn(textOut.entry)(hdc, x, y, s, n);
  std::memcpy(textOut.at, textOut.jump, 5);
  return r;
}

BOOL SeeExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR s, UINT n,
                   const int* dx) {
  seen.emplace_back(s, n);
  std::memcpy(extTextOut.at, extTextOut.saved, 5);
  BOOL r = ExtTextOutFn(extTextOut.entry)(hdc, x, y, options, rect, s, n, dx);
  std::memcpy(extTextOut.at, extTextOut.jump, 5);
  return r;
}

LRESULT PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

class TextPatchTest : public win16::testing::SessionTest {};

TEST_F(TextPatchTest, PatchedTextEntriesSeeAProgramAndUsersCaption) {
  seen.clear();
  HINSTANCE gdi = LoadLibrary("GDI.EXE");
  textOut = Install(GetProcAddress(gdi, "TEXTOUT"), TextOutFn(&SeeTextOut));
  extTextOut = Install(GetProcAddress(gdi, "EXTTEXTOUT"), ExtTextOutFn(&SeeExtTextOut));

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

  Remove(extTextOut);
  Remove(textOut);
  FreeLibrary(gdi);
  EXPECT_NE(std::find(seen.begin(), seen.end(), "Hej"), seen.end());
  EXPECT_NE(std::find(seen.begin(), seen.end(), "Kinoglyph"), seen.end());
}

}  // namespace
