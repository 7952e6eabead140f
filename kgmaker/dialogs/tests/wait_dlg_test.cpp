// The progress meter (how much of the bar a position fills, the label as
// the inverse of the bar under it) and the wait dialog that shows it while
// a loop without a message pump runs.
#include <framework/gdiobjects.h>

#include <vector>

#include "dialogs/wait_dlg.h"
#include "dialogs_fixture.h"
#include "resources/resource.h"
#include "shell/app.h"

using namespace kgtest;

namespace {

constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// The host needs a window procedure but no behaviour of its own; the background brush of its class
// does the painting.
LRESULT PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

class MeterTest : public DialogsTest {
 protected:
  void SetUp() override {
    // In 24-bit colour the pixels read back can be compared exactly, which the XOR check of the
    // label depends on. The screen is set up before the host window is made.
    win16::display::Boot({640, 480, win16::display::Mode::Rgb24});
    DialogsTest::SetUp();
    WNDCLASS wc{};
    wc.lpfnWndProc = WNDPROC(&PlainProc);
    wc.hbrBackground = GetStockObject(LTGRAY_BRUSH);
    wc.lpszClassName = "MeterHost";
    RegisterClass(&wc);
    host = CreateWindow("MeterHost", "", WS_POPUP | WS_VISIBLE, 10, 10, 300, 100, 0, 0, 0, nullptr);
    parent.Attach(host);
  }
  void TearDown() override {
    // The window belongs to the fixture through host. Detaching first leaves parent without a
    // handle when its destructor runs after TearDown.
    parent.Detach();
    DestroyWindow(host);
    DialogsTest::TearDown();
  }
  // Blue pixels on the bar's first row, which the label does not reach.
  static int FilledOnScreen(HWND meter, int width) {
    // Counts matching pixels instead of searching for the edge, so a gap in the fill lowers the
    // result too.
    int n = 0;
    for (int x = 0; x < width; ++x) n += ClientPixel(meter, x, 1) == kBlue;
    return n;
  }
  HWND host = 0;
  CWnd parent;
};

// The label as a test draws it: text colour on black, which SRCINVERT
// leaves as the bar's colour where the text has no ink.
std::vector<COLORREF> Label(const char* text, int* width, int* height) {
  HDC screen = GetDC(0);
  // The extent packs the width in the low word and the height in the high word. The pixels are
  // returned row by row, so the caller finds (x, y) at y * width + x.
  DWORD extent = GetTextExtent(screen, text, lstrlen(text));
  *width = LOWORD(extent);
  *height = HIWORD(extent);
  HDC memory = CreateCompatibleDC(screen);
  // Made compatible with the screen, because a new memory DC holds a monochrome bitmap and would
  // give a bitmap without colour.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, *width, *height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  SetBkColor(memory, RGB(0, 0, 0));
  // Inverting this ink over the bar gives (127, 127, 255) on blue and (128, 128, 255) on white, so
  // the text differs from either background.
  SetTextColor(memory, RGB(127, 127, 0));
  TextOut(memory, 0, 0, text, lstrlen(text));
  std::vector<COLORREF> pixels;
  for (int y = 0; y < *height; ++y)
    for (int x = 0; x < *width; ++x) pixels.push_back(GetPixel(memory, x, y));
  // A bitmap cannot be deleted while it is selected, hence the old one goes back in first.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(0, screen);
  return pixels;
}

TEST_F(MeterTest, PositionsFillTheBarAndTheLabelIsItsInverse) {
  // The fill is rounded to the nearest pixel of a 200-pixel bar, while the label is cut to whole
  // percent: 1 of 3 gives 66.7, so 67 pixels and "33%"; 2 of 3 gives 133.3, so 133 pixels and
  // "66%".
  struct Case {
    WORD range, pos;
    int filled;
    const char* label;
  } cases[] = {
      {3, 0, 0, "0%"},     {3, 1, 67, "33%"},  {3, 2, 133, "66%"}, {3, 3, 200, "100%"},
      {0, 1, 200, "100%"},  // range 0 acts as 1
      {0, 0, 0, "0%"},
      {10, 25, 200, "100%"},  // past the range
      {100, 20, 40, "20%"},
  };
  for (bool immediate : {true, false}) {
    for (const Case& c : cases) {
      CKGProgressMeter meter;
      // The rectangle is 202 by 52; the one-pixel border on each side leaves the 200 by 50 client
      // area used in the sums below.
      ASSERT_TRUE(meter.Create("", WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(20, 10, 222, 62),
                               &parent, 104));
      meter.SetImmediateDraw(immediate);
      meter.SetRange(c.range);
      meter.SetPos(c.pos);
      meter.Update();
      SCOPED_TRACE(testing::Message() << c.range << "/" << c.pos << (immediate ? " direct" : ""));
      EXPECT_EQ(meter.FilledWidth(), c.filled);
      EXPECT_EQ(FilledOnScreen(meter.m_hWnd, 200), c.filled);
      EXPECT_EQ(ClientPixel(meter.m_hWnd, 199, 1), c.filled == 200 ? kBlue : kWhite);

      int w = 0, h = 0;
      std::vector<COLORREF> label = Label(c.label, &w, &h);
      // The label is expected in the middle of the client area, with odd remainders cut.
      int left = (200 - w) / 2, top = (50 - h) / 2;
      int inked = 0, wrong = 0;
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          // The bar's colour is chosen column by column, so a fill edge that falls inside the
          // label inverts the text differently on its two sides.
          COLORREF bar = left + x < c.filled ? kBlue : kWhite;
          COLORREF ink = label[y * w + x];
          inked += ink != 0;
          wrong += ClientPixel(meter.m_hWnd, left + x, top + y) != (bar ^ ink);
        }
      }
      // Guards the next check: a reference label without ink would match a meter that draws no
      // text.
      EXPECT_GT(inked, 10);
      EXPECT_EQ(wrong, 0);
      meter.DestroyWindow();
    }
  }
}

TEST_F(MeterTest, SizeAndOriginMoveTheControl) {
  CKGProgressMeter meter;
  ASSERT_TRUE(meter.Create("", WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(5, 5, 107, 27), &parent, 1));
  // The origin is set before the size, and both must hold at the end, so neither call may undo the
  // other.
  meter.SetOrigin(30, 40);
  meter.SetSize(150, 20);
  RECT r{};
  meter.GetWindowRect(&r);
  parent.ScreenToClient(&r);
  EXPECT_EQ(r.left, 30);
  EXPECT_EQ(r.top, 40);
  EXPECT_EQ(r.right - r.left, 150);
  meter.SetRange(2);
  meter.SetPos(1);
  // Half of the 150 given to SetSize; the width from Create would have given 50.
  EXPECT_EQ(meter.FilledWidth(), 75);
  meter.DestroyWindow();
}

// What the screen showed after each step of a conversion loop that pumps
// no messages, and the dialog's state at its end.
struct WaitRun {
  std::vector<int> filled;
  int width = 0;
  std::string className;
  bool hiddenAtFirst = false;
  std::string caption, text;
  bool visibleAfterKeys = false;
  // Neither TRUE nor FALSE, so a value that was never stored fails for both bindings.
  BOOL immediate = -1;
  HWND window = 0;
};

void RunConversion(WaitRun* run, bool bindLibrary) {
  CKGApp app;
  if (bindLibrary) app.GetDialogsLibrary().Load(FALSE);
  {
    // The inner block destroys the dialog before the library is unloaded. Its window exists as
    // soon as the constructor returns, hidden until ShowWindow.
    auto dlg = std::make_unique<CKGWaitDlg>(nullptr);
    run->window = dlg->m_hWnd;
    run->className = dlg->GetRuntimeClass()->m_lpszClassName;
    run->hiddenAtFirst = !dlg->IsWindowVisible();
    CString text;
    text.LoadString(IDS_COMPRESSING_SOUND);
    dlg->SetText(text);
    dlg->SetRange(4);
    dlg->SetPos(0);
    dlg->ShowWindow(SW_SHOW);
    // Paints at once, because no message loop follows that would deliver the paint message.
    dlg->UpdateWindow();
    run->immediate = dlg->GetMeter().GetImmediateDraw();
    HWND meter = dlg->GetMeter().m_hWnd;
    RECT r{};
    GetClientRect(meter, &r);
    for (int i = 0; i < 4; ++i) {
      dlg->SetPos(dlg->GetPos() + 1);
      dlg->UpdateMeter();
      int n = 0;
      for (int x = 0; x < r.right; ++x) n += ClientPixel(meter, x, 1) == kBlue;
      run->filled.push_back(n);
      run->width = r.right;
    }
    run->caption = WindowText(run->window);
    run->text = ItemText(run->window, IDC_WAIT_TEXT);
    // Enter and Esc reach the dialog's OK and Cancel while it still runs.
    SendMessage(run->window, WM_COMMAND, IDOK, 0);
    SendMessage(run->window, WM_COMMAND, IDCANCEL, 0);
    run->visibleAfterKeys = IsWindowVisible(run->window);
  }
  app.GetDialogsLibrary().Unload();
}

TEST_F(MeterTest, TheWaitDialogShowsEveryStepOfALoopWithoutAMessagePump) {
  for (bool bound : {false, true}) {
    static WaitRun run;
    static bool bind;
    // The steps are appended to filled, so the second pass would otherwise carry the four values
    // of the first.
    run = WaitRun{};
    bind = bound;
    InTask([] { RunConversion(&run, bind); });
    SCOPED_TRACE(bound ? "MRVDIALG bound" : "unbound");
    EXPECT_EQ(run.immediate, bound);
    EXPECT_EQ(run.className, "CKGWaitDlg");
    EXPECT_TRUE(run.hiddenAtFirst);
    // With a width of 0 the expected and the measured fills would all be 0 and agree.
    ASSERT_GT(run.width, 100);
    std::vector<int> expected;
    // Rounds to the nearest pixel in whole numbers by way of tenths: for i = 1 and a width of 202,
    // 2020 / 4 = 505, and (505 + 5) / 10 = 51.
    for (int i = 1; i <= 4; ++i) expected.push_back((i * run.width * 10 / 4 + 5) / 10);
    EXPECT_EQ(run.filled, expected);
    EXPECT_EQ(run.caption, "V\xE4nta");
    EXPECT_EQ(run.text, "Komprimerar ljuddata...");
    EXPECT_TRUE(run.visibleAfterKeys);
    EXPECT_FALSE(IsWindow(run.window));
  }
}

}  // namespace
