// Palette messages: WM_PALETTECHANGED after a realisation that changed the
// system palette, WM_QUERYNEWPALETTE on activation, and windows that answer
// each other's changes.
#include <cstring>
#include <map>
#include <vector>

#include "user_test_util.h"
#include "win16/gdi.h"

using namespace usertest;

namespace {

// A palette of n colours that no static colour matches.
HPALETTE MakePalette(int n, BYTE green, BYTE blue, BYTE flags) {
  // LOGPALETTE is a 4-byte header followed by 4 bytes for each entry, so 8 colours need 36 bytes.
  // CreatePalette copies them, and the block can go on return.
  std::vector<BYTE> block(4 + 4 * static_cast<size_t>(n));
  auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = static_cast<WORD>(n);
  for (int i = 0; i < n; ++i)
    lp->palPalEntry[i] = PALETTEENTRY{static_cast<BYTE>(1 + i), green, blue, flags};
  return CreatePalette(lp);
}

// Compares colours only and ignores the entry flags. Only the n entries actually returned are
// looked at.
bool InSystemPalette(COLORREF c) {
  PALETTEENTRY sys[256];
  HDC screen = GetDC(0);
  UINT n = GetSystemPaletteEntries(screen, 0, 256, sys);
  ReleaseDC(0, screen);
  for (UINT i = 0; i < n; ++i)
    if (RGB(sys[i].peRed, sys[i].peGreen, sys[i].peBlue) == c) return true;
  return false;
}

// Windows that realise their own palette whenever another window changed
// the system palette or they become active, as a movie player does.
std::map<HWND, HPALETTE>& Palettes() {
  static std::map<HWND, HPALETTE> p;
  return p;
}

LRESULT RealisingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A window must not answer its own WM_PALETTECHANGED: realising again in reply to itself could
  // go on without end. Such messages go to LoggingProc and are only logged.
  if (msg == WM_QUERYNEWPALETTE || (msg == WM_PALETTECHANGED && wParam != hwnd)) {
    Log().push_back(Logged{hwnd, msg, wParam, lParam, GetCurrentTask()});
    auto it = Palettes().find(hwnd);
    // A window without a palette in the map answers 0 and leaves the system palette alone.
    if (it == Palettes().end()) return 0;
    HDC hdc = GetDC(hwnd);
    HPALETTE old = SelectPalette(hdc, it->second, FALSE);
    UINT n = RealizePalette(hdc);
    // The old palette goes back before the DC is released, so the window's own palette is not left
    // selected and can be deleted in TearDown.
    SelectPalette(hdc, old, TRUE);
    ReleaseDC(hwnd, hdc);
    return static_cast<LRESULT>(n);
  }
  return LoggingProc(hwnd, msg, wParam, lParam);
}

// Palette messages a window acts on.
int PaletteMessages() {
  // Uses the same test as RealisingProc, so a window hearing of its own change is not counted.
  int n = 0;
  for (const Logged& l : Log())
    if (l.msg == WM_QUERYNEWPALETTE || (l.msg == WM_PALETTECHANGED && l.wParam != l.hwnd)) ++n;
  return n;
}

int Count(HWND hwnd, UINT msg) {
  int n = 0;
  for (const Logged& l : Log())
    if (l.hwnd == hwnd && l.msg == msg) ++n;
  return n;
}

class PaletteTest : public UserTest {
 protected:
  // The map must be emptied along with the palettes, or a later window with a reused handle would
  // find a deleted one.
  void TearDown() override {
    for (auto& [h, p] : Palettes()) DeleteObject(p);
    Palettes().clear();
    UserTest::TearDown();
  }
};

TEST_F(PaletteTest, ChangingTheSystemPaletteTellsEveryTopLevelWindowWhichWindowDidIt) {
  RegisterLoggingClass("PALTOP");
  HWND a = CreateWindow("PALTOP", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, 0, 0, 0, nullptr);
  HWND b = CreateWindow("PALTOP", "", WS_POPUP | WS_VISIBLE, 100, 0, 100, 100, 0, 0, 0, nullptr);
  HWND kid = CreateWindow("PALTOP", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, b, 0, 0, nullptr);
  // Blue includes the flags, so the second round brings new colours and has to change the system
  // palette again.
  for (BYTE flags : {BYTE(0), BYTE(PC_NOCOLLAPSE)}) {
    HPALETTE pal = MakePalette(8, 77, BYTE(33 + flags), flags);
    Log().clear();
    HDC hdc = GetDC(kid);
    HPALETTE old = SelectPalette(hdc, pal, FALSE);
    EXPECT_EQ(RealizePalette(hdc), 8u);
    for (HWND w : {a, b}) {
      ASSERT_EQ(Count(w, WM_PALETTECHANGED), 1) << int(flags);
      for (const Logged& l : Log())
        if (l.hwnd == w && l.msg == WM_PALETTECHANGED) {
          EXPECT_EQ(l.wParam, kid) << "the window whose DC realised";
          EXPECT_EQ(l.lParam, 0);
        }
    }
    EXPECT_EQ(Count(kid, WM_PALETTECHANGED), 0) << "children are not told";
    EXPECT_TRUE(InSystemPalette(RGB(1, 77, 33 + flags)));

    // Realising it again keeps its entries where they are and tells nobody.
    PALETTEENTRY before[256], after[256];
    GetSystemPaletteEntries(hdc, 0, 256, before);
    // The entries are in place already, so a second realisation must leave all 256 unchanged and
    // send nothing.
    Log().clear();
    RealizePalette(hdc);
    EXPECT_EQ(Count(a, WM_PALETTECHANGED), 0) << int(flags);
    GetSystemPaletteEntries(hdc, 0, 256, after);
    EXPECT_EQ(std::memcmp(before, after, sizeof before), 0) << int(flags);
    SelectPalette(hdc, old, FALSE);
    ReleaseDC(kid, hdc);
    DeleteObject(pal);
  }

  // Neither does a realisation in a memory DC.
  HPALETTE other = MakePalette(4, 11, 222, 0);
  // A memory DC belongs to no window, so there would be none to name in wParam.
  HDC mem = CreateCompatibleDC(0);
  HPALETTE old = SelectPalette(mem, other, FALSE);
  Log().clear();
  RealizePalette(mem);
  EXPECT_EQ(Count(a, WM_PALETTECHANGED), 0);
  SelectPalette(mem, old, FALSE);
  DeleteDC(mem);
  DeleteObject(other);
}

TEST_F(PaletteTest, ActivationAsksForTheNewPaletteAndRivalsSettle) {
  WNDCLASS wc{};
  wc.lpfnWndProc = &RealisingProc;
  wc.hbrBackground = COLOR_WINDOW + 1;
  wc.lpszClassName = "RIVAL";
  RegisterClass(&wc);
  // Each palette wants most of the free entries, so both cannot have all.
  HWND a = CreateWindow("RIVAL", "", WS_POPUP, 0, 0, 100, 100, 0, 0, 0, nullptr);
  HWND b = CreateWindow("RIVAL", "", WS_POPUP, 100, 0, 100, 100, 0, 0, 0, nullptr);
  // Two sets of 150 exceed the 256 entries there are. PC_NOCOLLAPSE keeps a colour from being
  // matched to an existing entry, so the two palettes really compete.
  Palettes()[a] = MakePalette(150, 0, 100, PC_NOCOLLAPSE);
  Palettes()[b] = MakePalette(150, 200, 0, PC_NOCOLLAPSE);

  Log().clear();
  ShowWindow(a, SW_SHOW);
  EXPECT_EQ(Count(a, WM_QUERYNEWPALETTE), 1);
  EXPECT_TRUE(InSystemPalette(RGB(150, 0, 100)));

  Log().clear();
  ShowWindow(b, SW_SHOW);
  EXPECT_EQ(Count(b, WM_QUERYNEWPALETTE), 1);
  EXPECT_EQ(Count(a, WM_QUERYNEWPALETTE), 0);
  EXPECT_GE(Count(a, WM_PALETTECHANGED), 1);
  // Three leaves room for the query to b, the change told to a, and one more told to b after a has
  // realised. If b then changes nothing, the exchange ends; windows that kept displacing each
  // other would go past the limit.
  EXPECT_LE(PaletteMessages(), 3) << "the inactive window takes what is left and they stop";
  for (int i = 1; i <= 150; ++i)
    ASSERT_TRUE(InSystemPalette(RGB(i, 200, 0))) << "the active window has all its colours " << i;
  EXPECT_FALSE(InSystemPalette(RGB(150, 0, 100))) << "the background one only what was left";

  // Back to the first: it wins its colours back.
  Log().clear();
  SetActiveWindow(a);
  EXPECT_EQ(Count(a, WM_QUERYNEWPALETTE), 1);
  EXPECT_LE(PaletteMessages(), 3);
  // All 150 are checked, as the colours lost while b was active must be back as well.
  for (int i = 1; i <= 150; ++i) ASSERT_TRUE(InSystemPalette(RGB(i, 0, 100))) << i;
}

}  // namespace
