// Painting: visible regions of window DCs, update regions, own DCs, the
// frame drawn through GDI, and the exports a patch can divert.
#include <algorithm>
#include <cstring>

#include "user_test_util.h"
#include "win16/display.h"
#include "win16/gdi.h"

using namespace usertest;

namespace {

const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kWhite = RGB(255, 255, 255);

// Unless style adds a frame, the client area fills the whole window, so a client point becomes a
// screen point by adding x and y. The pixel checks below depend on this.
HWND Popup(const char* cls, int x, int y, int w, int h, DWORD style = 0) {
  return CreateWindow(cls, "", WS_POPUP | WS_VISIBLE | style, x, y, w, h, 0, 0, 0, nullptr);
}

// Asks for the whole client area every time; what reaches the screen is decided by the clipping of
// hdc, which is what the callers test.
void FillClient(HDC hdc, HWND w, COLORREF color) {
  RECT r;
  GetClientRect(w, &r);
  HBRUSH b = CreateSolidBrush(color);
  FillRect(hdc, &r, b);
  DeleteObject(b);
}

TEST_F(UserTest, CoveredWindowDrawsOnlyWhereItShowsAndClipBoxSaysSo) {
  RegisterLoggingClass("LAYER");
  HWND below = Popup("LAYER", 0, 0, 200, 200);
  HWND above = Popup("LAYER", 100, 100, 200, 200);
  // Finish the first paints before drawing. A WM_PAINT still waiting would erase the red again
  // later.
  Pump();
  HDC hdc = GetDC(below);
  RECT box;
  // The visible part is an L: 200 by 200 without its lower right quarter. Its bounding box is
  // still the full square, so only the return value tells that something is cut out.
  EXPECT_EQ(GetClipBox(hdc, &box), COMPLEXREGION);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.top, 0);
  EXPECT_EQ(box.right, 200);
  EXPECT_EQ(box.bottom, 200);
  FillClient(hdc, below, kRed);
  ReleaseDC(below, hdc);
  EXPECT_EQ(win16::display::ReadPixel(50, 50), kRed);
  EXPECT_EQ(win16::display::ReadPixel(150, 150), kWhite) << "the covering window is untouched";
  EXPECT_EQ(win16::display::ReadPixel(150, 50), kRed);

  hdc = GetDC(above);
  EXPECT_EQ(GetClipBox(hdc, &box), SIMPLEREGION);
  EXPECT_EQ(box.right - box.left, 200);
  ReleaseDC(above, hdc);

  // Moving the top window away uncovers the rest, which the window repaints.
  SetWindowPos(above, 0, 300, 250, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The windows overlapped from 100,100 to 200,200. The lower one sits at the screen origin, so
  // its client coordinates for that area have the same numbers.
  RECT update;
  EXPECT_TRUE(GetUpdateRect(below, &update, FALSE));
  EXPECT_EQ(update.left, 100);
  EXPECT_EQ(update.top, 100);
  hdc = GetDC(below);
  EXPECT_EQ(GetClipBox(hdc, &box), SIMPLEREGION);
  ReleaseDC(below, hdc);
}

TEST_F(UserTest, BeginPaintClipsToTheUpdateRegionAndValidates) {
  RegisterLoggingClass("PAINTED");
  HWND w = Popup("PAINTED", 10, 10, 100, 100);
  Pump();
  // Client coordinates. Of the points read at the end, client 25,25 lies inside this rectangle and
  // 50,50 outside it, though the fill asks for the whole client area.
  RECT small{20, 20, 40, 30};
  InvalidateRect(w, &small, TRUE);
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(w, &ps);
  ASSERT_NE(hdc, 0);
  EXPECT_TRUE(EqualRect(&ps.rcPaint, &small));
  RECT box;
  EXPECT_EQ(GetClipBox(hdc, &box), SIMPLEREGION);
  EXPECT_TRUE(EqualRect(&box, &small));
  EXPECT_FALSE(ps.fErase) << "WM_ERASEBKGND filled the background";
  FillClient(hdc, w, kRed);
  EndPaint(w, &ps);
  EXPECT_EQ(win16::display::ReadPixel(10 + 25, 10 + 25), kRed);
  EXPECT_EQ(win16::display::ReadPixel(10 + 50, 10 + 50), kWhite);
  EXPECT_FALSE(GetUpdateRect(w, nullptr, FALSE));
}

TEST_F(UserTest, OwnDcKeepsItsStateAndFollowsTheWindow) {
  RegisterLoggingClass("OWNDC", CS_OWNDC);
  RegisterLoggingClass("COVER");
  HWND w = Popup("OWNDC", 0, 0, 100, 100);
  HDC a = GetDC(w);
  // The colour serves as a marker: it survives ReleaseDC only if the window keeps its own DC,
  // since a shared one would come back with default attributes.
  SetTextColor(a, kRed);
  ReleaseDC(w, a);
  HDC b = GetDC(w);
  EXPECT_EQ(a, b);
  EXPECT_EQ(GetTextColor(b), kRed);
  RECT box;
  EXPECT_EQ(GetClipBox(b, &box), SIMPLEREGION);
  // A window above changes what the kept DC may draw on, with no GetDC.
  HWND cover = Popup("COVER", 50, 50, 100, 100);
  EXPECT_EQ(GetClipBox(b, &box), COMPLEXREGION);
  DestroyWindow(cover);
  EXPECT_EQ(GetClipBox(b, &box), SIMPLEREGION);
  MoveWindow(w, 30, 40, 100, 100, TRUE);
  // GetDCOrg packs x in the low word and y in the high word. The DC was fetched before the move,
  // so its origin must have been updated while it was held.
  EXPECT_EQ(LOWORD(GetDCOrg(b)), 30);
  EXPECT_EQ(HIWORD(GetDCOrg(b)), 40);
}

TEST_F(UserTest, ClipChildrenKeepsTheParentOffItsChildren) {
  RegisterLoggingClass("PARENT");
  RegisterLoggingClass("KID");
  HWND clipping = Popup("PARENT", 0, 0, 100, 100, WS_CLIPCHILDREN);
  CreateWindow("KID", "", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, clipping, 0, 0, nullptr);
  HWND plain = Popup("PARENT", 200, 0, 100, 100);
  CreateWindow("KID", "", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, plain, 0, 0, nullptr);
  Pump();
  // Both parents get the same fill. Each child covers 10 to 30 within its parent, so 15,15 and
  // 215,15 are the same spot in the two children; only the style makes the results differ.
  for (HWND p : {clipping, plain}) {
    HDC hdc = GetDC(p);
    FillClient(hdc, p, kRed);
    ReleaseDC(p, hdc);
  }
  EXPECT_EQ(win16::display::ReadPixel(15, 15), kWhite);
  EXPECT_EQ(win16::display::ReadPixel(215, 15), kRed);
}

TEST_F(UserTest, ActiveCaptionIsDrawnInItsColourWithTheFrame) {
  RegisterLoggingClass("FRAMED");
  HWND w = CreateWindow("FRAMED", "Titel", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                        20, 20, 200, 100, 0, 0, 0, nullptr);
  Pump();
  ASSERT_EQ(GetActiveWindow(), w);
  EXPECT_EQ(win16::display::ReadPixel(20, 20), GetSysColor(COLOR_WINDOWFRAME));
  // A point 150 across and 3 down is in the caption bar, away from the system menu box and the
  // short title, so it shows the plain bar colour.
  EXPECT_EQ(win16::display::ReadPixel(20 + 150, 20 + 3), GetSysColor(COLOR_ACTIVECAPTION));
  RECT c;
  GetClientRect(w, &c);
  EXPECT_EQ(c.bottom, 100 - GetSystemMetrics(SM_CYCAPTION) - 1);
  // Another active window leaves this caption in the inactive colour.
  RegisterLoggingClass("OTHER");
  CreateWindow("OTHER", "", WS_POPUP | WS_VISIBLE, 400, 300, 50, 50, 0, 0, 0, nullptr);
  // The new popup does not overlap this window and nothing is pumped in between, so the caption
  // must have been redrawn during the activation itself.
  EXPECT_EQ(win16::display::ReadPixel(20 + 150, 20 + 3), GetSysColor(COLOR_INACTIVECAPTION));
}

// ---- Exports a patch diverts -------------------------------------------------------

int g_diverted = 0;

// Counts the call and does not pass it on, so a diverted InvalidateRect leaves no update region
// behind.
void DivertedInvalidateRect(HWND, LPCRECT, BOOL) { ++g_diverted; }

TEST_F(UserTest, InvalidateRectAndRepaintScreenGoThroughTheirExportEntries) {
  HMODULE user = GetModuleHandle("USER");
  ASSERT_NE(user, 0);
  FARPROC entry = GetProcAddress(user, "INVALIDATERECT");
  ASSERT_TRUE(entry);
  EXPECT_TRUE(GetProcAddress(user, MAKEINTRESOURCE(275)));
  for (const char* name : {"ENDPAINT", "RELEASEDC", "EXCLUDEUPDATERGN", "MESSAGEBEEP"})
    EXPECT_TRUE(GetProcAddress(user, name)) << name;
  RegisterLoggingClass("PATCHED");
  HWND w = Popup("PATCHED", 0, 0, 50, 50);
  Pump();
  {
    // The patch lives as long as this block: the constructor writes a far jump into the entry and
    // the destructor puts the saved bytes back. The call after the block therefore reaches the
    // real function again.
    EntryPatch patch(entry, win16::Proc<void(HWND, LPCRECT, BOOL)>(&DivertedInvalidateRect).Address());
    g_diverted = 0;
    InvalidateRect(w, nullptr, TRUE);
    EXPECT_EQ(g_diverted, 1);
    // Together with the count this shows that the jump was taken instead of the real function, not
    // in addition to it.
    EXPECT_FALSE(GetUpdateRect(w, nullptr, FALSE));
  }
  InvalidateRect(w, nullptr, TRUE);
  EXPECT_TRUE(GetUpdateRect(w, nullptr, FALSE));
}

TEST_F(UserTest, RepaintScreenPaintsEveryTaskAtOnce) {
  // Static, so the setup lambda can assign it without a capture when the task runs.
  static HWND other = 0;
  StartLoopTask("REPAINT", [] {
    RegisterLoggingClass("REPAINT");
    other = Popup("REPAINT", 0, 0, 50, 50);
  });
  // Lets the other task create its window and work off its first paints. With the log cleared
  // afterwards, a WM_PAINT found below can come only from the repaint call.
  win16::kernel::RunUntilIdle();
  Log().clear();
  using Repaint = win16::Proc<void()>;
  Repaint repaint(GetProcAddress(GetModuleHandle("USER"), MAKEINTRESOURCE(275)));
  repaint();
  // Nothing is pumped and no other task is run explicitly after the call, so the paint has to be
  // finished by the time the entry returns.
  auto ms = MessagesOf(other);
  EXPECT_NE(std::find(ms.begin(), ms.end(), WM_PAINT), ms.end());
  EXPECT_FALSE(GetUpdateRect(other, nullptr, FALSE));
}

TEST_F(UserTest, MessageBeepsAreRecordedInOrder) {
  MessageBeep(MB_ICONEXCLAMATION);
  MessageBeep(static_cast<UINT>(-1));
  // UINT has 16 bits here, so -1 is recorded as 0xFFFF.
  EXPECT_EQ(win16::user::BeepLog(), (std::vector<UINT>{MB_ICONEXCLAMATION, 0xFFFF}));
}

}  // namespace

namespace {

TEST_F(UserTest, DrawIconPaintsTheImageThroughItsMask) {
  HICON icon = LoadIcon(0, IDI_APPLICATION);
  ASSERT_NE(icon, 0);
  HDC hdc = GetDC(0);
  // Read before the icon is drawn, to know the colour that must still show at the icon's
  // masked-out corner.
  COLORREF desktop = win16::display::ReadPixel(101, 101);
  EXPECT_TRUE(DrawIcon(hdc, 100, 100, icon));
  ReleaseDC(0, hdc);
  EXPECT_EQ(win16::display::ReadPixel(100, 100), desktop) << "outside the mask";
  EXPECT_EQ(win16::display::ReadPixel(116, 116), kWhite);
  EXPECT_EQ(win16::display::ReadPixel(102, 116), RGB(128, 0, 0));
  EXPECT_EQ(LoadBitmap(0, MAKEINTRESOURCE(1)), 0);
}

}  // namespace

namespace {

TEST_F(UserTest, UpdateRegionsTakeAndGiveGdiRegions) {
  RegisterLoggingClass("RGN");
  HWND w = Popup("RGN", 0, 0, 100, 100);
  Pump();
  HRGN a = CreateRectRgn(0, 0, 10, 10);
  HRGN b = CreateRectRgn(50, 50, 60, 70);
  // The two rectangles do not touch, so the union stays a complex region with a right edge of 60.
  CombineRgn(a, a, b, RGN_OR);
  InvalidateRgn(w, a, FALSE);
  // GetUpdateRgn fills a region that already exists, so an empty one is made first; its shape is
  // replaced by each call.
  HRGN got = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetUpdateRgn(w, got, FALSE), COMPLEXREGION);
  EXPECT_TRUE(EqualRgn(got, a));
  // Validating b removes the second rectangle and leaves only 0,0 to 10,10, so the right edge
  // drops from 60 to 10.
  ValidateRgn(w, b);
  EXPECT_EQ(GetUpdateRgn(w, got, FALSE), SIMPLEREGION);
  RECT box;
  GetRgnBox(got, &box);
  EXPECT_EQ(box.right, 10);
  for (HRGN r : {a, b, got}) DeleteObject(r);
}

TEST_F(UserTest, ScrollWindowMovesThePixelsAndInvalidatesWhatItUncovers) {
  RegisterLoggingClass("SCROLL");
  HWND w = Popup("SCROLL", 0, 0, 100, 100);
  Pump();
  HDC hdc = GetDC(w);
  RECT stripe{0, 0, 10, 100};
  HBRUSH red = CreateSolidBrush(kRed);
  FillRect(hdc, &stripe, red);
  DeleteObject(red);
  ReleaseDC(w, hdc);
  // The stripe at 0 to 10 is copied to 20 to 30, which is why 25 is red. The vacated columns 0 to
  // 20 are only marked for update and keep their old pixels until the WM_PAINT in Pump erases
  // them.
  ScrollWindow(w, 20, 0, nullptr, nullptr);
  EXPECT_EQ(win16::display::ReadPixel(25, 50), kRed);
  EXPECT_EQ(win16::display::ReadPixel(5, 50), kRed) << "not repainted yet";
  RECT update;
  ASSERT_TRUE(GetUpdateRect(w, &update, FALSE));
  EXPECT_EQ(update.left, 0);
  EXPECT_EQ(update.right, 20);
  Pump();
  EXPECT_EQ(win16::display::ReadPixel(5, 50), kWhite);
}

}  // namespace

namespace {

TEST_F(UserTest, SaveBitsWindowPutsThePixelsBackWhenHidden) {
  RegisterLoggingClass("UNDER");
  RegisterLoggingClass("SAVER", CS_SAVEBITS);
  HWND under = Popup("UNDER", 0, 0, 200, 200);
  Pump();
  HDC hdc = GetDC(under);
  FillClient(hdc, under, kRed);
  ReleaseDC(under, hdc);
  HWND saver = Popup("SAVER", 50, 50, 50, 50);
  Pump();
  // White here proves that the saver really painted over the red, so the red read after hiding has
  // been put back.
  EXPECT_EQ(win16::display::ReadPixel(60, 60), kWhite);
  ShowWindow(saver, SW_HIDE);
  EXPECT_EQ(win16::display::ReadPixel(60, 60), kRed);
  EXPECT_FALSE(GetUpdateRect(under, nullptr, FALSE)) << "nothing to repaint";
  // After something moved beneath, the saved pixels are stale: repaint.
  SetWindowPos(saver, HWND_TOP, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // FALSE keeps the move itself from asking for a repaint, so an update region found after hiding
  // comes from the discarded saved pixels.
  MoveWindow(under, 1, 0, 200, 200, FALSE);
  ShowWindow(saver, SW_HIDE);
  EXPECT_TRUE(GetUpdateRect(under, nullptr, FALSE));
}

TEST_F(UserTest, ClassWithoutBrushIsNeverErased) {
  // The zeroed structure leaves hbrBackground at 0, so there is no brush to erase with.
  WNDCLASS wc{};
  wc.lpfnWndProc = &LoggingProc;
  wc.lpszClassName = "NOBRUSH";
  RegisterClass(&wc);
  HDC screen = GetDC(0);
  RECT r{0, 0, 100, 100};
  HBRUSH red = CreateSolidBrush(kRed);
  // Colours the screen where the window will appear. Red after the window has been pumped means
  // that no background was drawn.
  FillRect(screen, &r, red);
  DeleteObject(red);
  ReleaseDC(0, screen);
  HWND w = Popup("NOBRUSH", 0, 0, 100, 100);
  Pump();
  EXPECT_EQ(win16::display::ReadPixel(50, 50), kRed);
  (void)w;
}

}  // namespace

namespace {

TEST_F(UserTest, GetDCExAndParentDCsChooseTheirClipping) {
  RegisterLoggingClass("HOLDER");
  RegisterLoggingClass("PARENTDC", CS_PARENTDC);
  HWND parent = Popup("HOLDER", 0, 0, 200, 200);
  HWND kid = CreateWindow("PARENTDC", "", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, parent, 0, 0, nullptr);
  Pump();
  RECT box;
  HDC hdc = GetDC(kid);
  GetClipBox(hdc, &box);
  // The child is only 20 wide, so a box of 200 can come only from the parent's area.
  EXPECT_EQ(box.right - box.left, 200) << "a parent DC may draw on all of the parent";
  ReleaseDC(kid, hdc);
  HRGN limit = CreateRectRgn(0, 0, 50, 50);
  // The region limits the DC to 50 by 50, and the child at 10 to 30 is then taken out of it. That
  // gives a complex region whose box still ends at 50.
  hdc = GetDCEx(parent, limit, DCX_CACHE | DCX_INTERSECTRGN | DCX_CLIPCHILDREN);
  EXPECT_EQ(GetClipBox(hdc, &box), COMPLEXREGION) << "the child is cut out";
  EXPECT_EQ(box.right, 50);
  ReleaseDC(parent, hdc);
  DeleteObject(limit);
}

TEST_F(UserTest, PaletteChangeReachesEveryTopLevelWindowWithTheRealiser) {
  RegisterLoggingClass("PAL");
  HWND a = Popup("PAL", 0, 0, 10, 10);
  HWND b = Popup("PAL", 20, 0, 10, 10);
  HDC hdc = GetDC(b);
  // Drops what creating the windows logged, so that only the palette broadcast is counted.
  Log().clear();
  win16::user::SystemPaletteChanged(hdc);
  ReleaseDC(b, hdc);
  int heard = 0;
  for (const Logged& l : Log())
    if (l.msg == WM_PALETTECHANGED) {
      ++heard;
      // The broadcast is given only a DC; the window named in wParam is the one that DC belongs
      // to.
      EXPECT_EQ(l.wParam, b);
    }
  // Both windows hear of it, the one that realised included. Windows must therefore compare wParam
  // with themselves before answering.
  EXPECT_EQ(heard, 2);
  (void)a;
}

}  // namespace

namespace {

TEST_F(UserTest, ScreenDcDrawsOverWindowsAndDefaultControlColoursAreTheWindows) {
  RegisterLoggingClass("UNDERSCREEN");
  HWND w = Popup("UNDERSCREEN", 0, 0, 100, 100);
  Pump();
  HDC screen = GetDC(0);
  RECT box;
  // The visible window on top does not cut into the screen DC, unlike a window DC below another
  // window.
  EXPECT_EQ(GetClipBox(screen, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, GetSystemMetrics(SM_CXSCREEN));
  // The default handler sets the colours in the DC passed as wParam and returns the background
  // brush, so the DC is examined afterwards.
  LRESULT brush = DefWindowProc(w, WM_CTLCOLOR, screen, MAKELPARAM(0, CTLCOLOR_STATIC));
  EXPECT_NE(brush, 0);
  EXPECT_EQ(GetBkColor(screen), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(GetTextColor(screen), GetSysColor(COLOR_WINDOWTEXT));
  ReleaseDC(0, screen);
}

}  // namespace

namespace {

TEST_F(UserTest, MovedWindowTakesItsPixelsAlongAndRepaintsOnlyWhatWasHidden) {
  RegisterLoggingClass("MOVER");
  RegisterLoggingClass("COVERING");
  HWND w = Popup("MOVER", 0, 0, 100, 100);
  Pump();
  HDC hdc = GetDC(w);
  FillClient(hdc, w, kRed);
  ReleaseDC(w, hdc);
  SetWindowPos(w, 0, 150, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Client point 50,50 is now at screen 200,50. A repaint would have erased it to the class
  // background, so red means the pixels were copied.
  EXPECT_EQ(win16::display::ReadPixel(200, 50), kRed) << "copied, not repainted";
  EXPECT_FALSE(GetUpdateRect(w, nullptr, FALSE));
  EXPECT_NE(win16::display::ReadPixel(50, 50), kRed) << "the old place shows the desktop";
  // A part that was covered cannot be copied: it is repainted.
  HWND cover = Popup("COVERING", 150, 0, 20, 100);
  SetWindowPos(cover, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetWindowPos(w, 0, 300, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT update;
  ASSERT_TRUE(GetUpdateRect(w, &update, FALSE));
  EXPECT_EQ(update.left, 0);
  EXPECT_EQ(update.right, 20);
  EXPECT_EQ(win16::display::ReadPixel(350, 50), kRed);
}

}  // namespace
