// Dialog placement on the screen and the Help button of the dialog bases,
// on plain windows standing in for dialog windows and on dialogs made
// from templates.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <framework/app.h>
#include <win16/module.h>

#include "foundation/dialog.h"
#include "foundation/dialogslib.h"
#include "session_fixture.h"

namespace {

LRESULT PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The defaulted comparison lets a whole list of recorded calls be checked with one EXPECT_EQ.
struct HelpCall {
  DWORD data;
  UINT command;
  bool operator==(const HelpCall&) const = default;
};

// Records help requests instead of opening a help viewer. The tests never hand this object to a
// dialog; constructing it is enough for the dialogs' help calls to land in calls.
class CHelpApp : public CWinApp {
 public:
  void WinHelp(DWORD data, UINT command) override { calls.push_back({data, command}); }
  std::vector<HelpCall> calls;
};

class DialogTest : public win16::testing::SessionTest {
 protected:
  void SetUp() override {
    WNDCLASS wc{};
    wc.lpfnWndProc = WNDPROC(&PlainProc);
    wc.lpszClassName = "FakeDialog";
    RegisterClass(&wc);
  }
  HWND Window(int x, int y, int width, int height, HWND parent = 0, DWORD exStyle = 0) {
    return CreateWindowEx(exStyle, "FakeDialog", "", WS_POPUP, x, y, width, height, parent, 0, 0,
                          nullptr);
  }
  // Gives left, top, right and bottom in screen coordinates, so the last two are edges and not
  // sizes.
  static std::vector<int> Rect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return {r.left, r.top, r.right, r.bottom};
  }
};

TEST_F(DialogTest, PlacementCentresOrKeepsTheDialogOnTheScreen) {
  // The rectangles below are worked out for a screen of 640 by 480, so another size ends the test
  // here.
  ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
  ASSERT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);
  struct Case {
    int16_t x, y;
    std::vector<int> rect;
    // What the placement must hold after Apply: the corrected point for a real position, the
    // untouched input when the dialog was centred.
    int16_t keptX, keptY;
  } cases[] = {
      {-1, -1, {170, 140, 470, 340}, -1, -1},   // the default: centred
      {0, -1, {170, 140, 470, 340}, 0, -1},     // one negative coordinate centres
      {-5, 7, {170, 140, 470, 340}, -5, 7},
      {0, 0, {0, 0, 300, 200}, 0, 0},           // 0 is a real position
      {500, 100, {200, 100, 500, 300}, 200, 100},  // would stick out on the right
      {340, 280, {340, 280, 640, 480}, 340, 280},  // exactly fits
      {341, 281, {41, 81, 341, 281}, 41, 81},
  };
  // The window is 300 by 200, so centring gives (640 - 300) / 2 = 170 and (480 - 200) / 2 = 140. A
  // point that would push the far edge off the screen has the size subtracted: 500 + 300 is over
  // 640, so x becomes 200. At 341 the edge is one pixel too far and x becomes 41, while 340 ends
  // exactly at 640 and stays.
  for (const Case& c : cases) {
    HWND window = Window(10, 10, 300, 200);
    DialogPlacement placement;
    EXPECT_EQ(placement.fontThreshold, 20);
    EXPECT_EQ(placement.helpContext, 1000);
    placement.x = c.x;
    placement.y = c.y;
    placement.Apply(window);
    EXPECT_EQ(Rect(window), c.rect) << c.x << "," << c.y;
    EXPECT_EQ(placement.x, c.keptX);
    EXPECT_EQ(placement.y, c.keptY);
    DestroyWindow(window);
  }
}

TEST_F(DialogTest, AMovedPointStaysMovedAndIsNotCorrectedBelowZero) {
  // Wider than the screen: 100 + 700 is over 640, so x becomes 100 - 700 = -600 and is not raised
  // to 0. Vertically 50 + 100 fits, so y stays.
  HWND window = Window(0, 0, 700, 100);
  DialogPlacement placement;
  placement.x = 100;
  placement.y = 50;
  placement.Apply(window);
  EXPECT_EQ(placement.x, -600);
  EXPECT_EQ(Rect(window), (std::vector<int>{-600, 50, 100, 150}));
  // A negative coordinate now means centring, which leaves the stored point alone, so x is still
  // -600. The window's own rectangle is not compared again.
  placement.Apply(window);  // starts from the kept point
  EXPECT_EQ(placement.x, -600);
  DestroyWindow(window);
}

TEST_F(DialogTest, CentresOnTheParentWindow) {
  HWND parent = Window(100, 50, 400, 300);
  HWND window = Window(0, 0, 201, 101, parent);
  DialogPlacement().CenterOnParent(window);
  // Half the spare room is rounded down: 100 + (400 - 201) / 2 = 199 and 50 + (300 - 101) / 2 =
  // 149. Adding the size gives the edges 400 and 250.
  EXPECT_EQ(Rect(window), (std::vector<int>{199, 149, 400, 250}));
  DestroyWindow(window);
  DestroyWindow(parent);
}

TEST_F(DialogTest, InitialisingPlacesTheDialog) {
  CEDialog dialog(100);
  EXPECT_STREQ(dialog.GetRuntimeClass()->m_lpszClassName, "CEDialog");
  HWND window = Window(0, 0, 100, 80);
  // No template is loaded here: the dialog object is bound to a plain window and OnInitDialog is
  // called directly. As 600 + 100 passes 640, x becomes 500.
  dialog.Attach(window);
  dialog.m_placement.x = 600;
  dialog.m_placement.y = 20;
  EXPECT_TRUE(dialog.OnInitDialog());
  EXPECT_EQ(Rect(window), (std::vector<int>{500, 20, 600, 100}));
  // The test made the window, so it takes it back from the dialog before destroying it.
  dialog.Detach();
  DestroyWindow(window);
}

TEST_F(DialogTest, TheDialogDeletesTheFontItWasGiven) {
  HGDIOBJ font = 0;
  {
    CEDialog dialog(100);
    dialog.m_pFont = std::make_unique<CFont>();
    ASSERT_TRUE(dialog.m_pFont->CreateFont(-12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial"));
    // The raw handle is kept because the CFont object is gone once the inner scope ends, and the
    // handle is what shows whether the font was deleted.
    font = dialog.m_pFont->m_hObject;
    EXPECT_TRUE(IsGDIObject(font));
  }
  EXPECT_FALSE(IsGDIObject(font));
}

TEST_F(DialogTest, TheHelpButtonDropsTopmostAndOpensTheHelpContext) {
  CHelpApp app;
  CEDialog modal(100);
  modal.SetHelpContext(1234);
  HWND window = Window(0, 0, 50, 50, 0, WS_EX_TOPMOST);
  // Subclassing, unlike Attach, routes the window's messages through the dialog object, which the
  // WM_COMMAND sent below depends on.
  modal.SubclassWindow(window);
  ASSERT_TRUE(GetWindowLong(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
  SendMessage(window, WM_COMMAND, IDC_DIALOG_HELP, 0);
  EXPECT_FALSE(GetWindowLong(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(app.calls, (std::vector<HelpCall>{{1234, HELP_CONTEXT}}));
  DestroyWindow(window);

  // The modeless base does the same.
  CEModelessDialog modeless(100);
  EXPECT_STREQ(modeless.GetRuntimeClass()->m_lpszClassName, "CEModelessDialog");
  modeless.SetHelpContext(77);
  window = Window(0, 0, 50, 50, 0, WS_EX_TOPMOST);
  // The constructor may already have created a window from a template; the plain window takes its
  // place when there is none.
  if (!modeless.m_hWnd) modeless.SubclassWindow(window);
  SendMessage(modeless.m_hWnd, WM_COMMAND, IDC_DIALOG_HELP, 0);
  // The same app object already holds the call from the modal dialog, so the newest entry is
  // compared.
  EXPECT_EQ(app.calls.back(), (HelpCall{77, HELP_CONTEXT}));
  DestroyWindow(window);
}

TEST_F(DialogTest, AModelessDialogOpensCentredFromItsTemplate) {
  CHelpApp app;
  HINSTANCE module = LoadLibrary(session.InstallModule("FOUNDRES.DLL", "C:\\KINO").c_str());
  // LoadLibrary reports failure as a small number, so a usable handle is above 32.
  ASSERT_GT(module, 32);
  AfxSetResourceHandle(module);
  {
    // The inner scope ends the dialog's life before the library holding its template is freed.
    CEModelessDialog dialog(200);
    ASSERT_NE(dialog.m_hWnd, 0);
    std::vector<int> r = Rect(dialog.m_hWnd);
    // The template decides the size, so the expected position is computed from the measured
    // rectangle.
    EXPECT_EQ(r[0], (640 - (r[2] - r[0])) / 2);
    EXPECT_EQ(r[1], (480 - (r[3] - r[1])) / 2);
    dialog.SetHelpContext(55);
    win16::user::ClickDlgItem(dialog.m_hWnd, IDC_DIALOG_HELP);
    EXPECT_EQ(app.calls, (std::vector<HelpCall>{{55, HELP_CONTEXT}}));
    dialog.DestroyWindow();
  }
  AfxSetResourceHandle(0);
  FreeLibrary(module);
}

// Modal dialogs from a template, run by the dialog manager and answered
// by pressing their buttons.
class ModalDialogTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    module = LoadLibrary(session.InstallModule("FOUNDRES.DLL", "C:\\KINO").c_str());
    ASSERT_GT(module, 32);
    AfxSetResourceHandle(module);
  }
  void TearDown() override {
    // The resource handle is reset first, so that it never names a module already freed.
    AfxSetResourceHandle(0);
    FreeLibrary(module);
  }
  HINSTANCE module = 0;
};

TEST_F(ModalDialogTest, OpensWhereItsPlacementSaysAndEndsWithOK) {
  struct Case {
    int16_t x, y;
    bool centred;
  } cases[] = {
      {-1, -1, true}, {0, -1, true}, {5, -3, true},
      {0, 0, false}, {30, 40, false},
      {630, 470, false},  // would stick out: opens left of and above the point
  };
  for (const Case& c : cases) {
    CHelpApp app;
    CEDialog dialog(201);
    dialog.m_placement.x = c.x;
    dialog.m_placement.y = c.y;
    std::vector<int> rect;
    bool wasVisible = false;
    // The answer must be queued before DoModal, which does not return until the dialog ends. The
    // callback runs while the box is open, and its captured locals are checked afterwards.
    win16::user::QueueDialogAnswer([&](HWND box) {
      rect = Rect(box);
      wasVisible = IsWindowVisible(box);
      EXPECT_EQ(CWnd::FromHandlePermanent(box), &dialog);
      win16::user::ClickDlgItem(box, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // Also proves that the callback ran; the lines below index into rect, which would otherwise be
    // empty.
    ASSERT_EQ(rect.size(), 4u);
    EXPECT_TRUE(wasVisible);
    int w = rect[2] - rect[0], h = rect[3] - rect[1];
    ASSERT_GT(w, 100);
    // The same rule as for plain windows, with the size taken from the template. If w were 200, x
    // = 630 would pass 640 and the dialog would open at 430.
    int left = c.centred ? (640 - w) / 2 : c.x + w > 640 ? c.x - w : c.x;
    int top = c.centred ? (480 - h) / 2 : c.y + h > 480 ? c.y - h : c.y;
    EXPECT_EQ(rect[0], left) << c.x << "," << c.y;
    EXPECT_EQ(rect[1], top) << c.x << "," << c.y;
    // A real position keeps the point the dialog opened at.
    EXPECT_EQ(dialog.m_placement.x, c.centred ? c.x : left);
    EXPECT_EQ(dialog.m_placement.y, c.centred ? c.y : top);
    EXPECT_EQ(dialog.m_hWnd, 0);
    EXPECT_TRUE(app.calls.empty());
  }
  // Each answer serves one dialog, so none may be left waiting after the loop.
  EXPECT_EQ(win16::user::PendingDialogAnswers(), 0u);
}

TEST_F(ModalDialogTest, HelpOpensTheTopicAndLeavesTheDialogOpenUntilCancel) {
  CHelpApp app;
  CEDialog dialog(201);
  dialog.SetHelpContext(1234);
  HWND window = 0;
  // Both flags start opposite to the expected result, so a callback that never ran fails the test.
  bool openAfterHelp = false, topmostAfterHelp = true;
  win16::user::QueueDialogAnswer([&](HWND box) {
    window = box;
    SetWindowPos(box, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ASSERT_TRUE(GetWindowLong(box, GWL_EXSTYLE) & WS_EX_TOPMOST);
    win16::user::ClickDlgItem(box, IDC_DIALOG_HELP);
    openAfterHelp = IsWindow(box) && IsWindowVisible(box);
    topmostAfterHelp = (GetWindowLong(box, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    win16::user::ClickDlgItem(box, IDCANCEL);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_TRUE(openAfterHelp);
  EXPECT_FALSE(topmostAfterHelp);
  EXPECT_EQ(app.calls, (std::vector<HelpCall>{{1234, HELP_CONTEXT}}));
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(ModalDialogTest, AMissingTemplateGivesMinusOne) {
  CEDialog dialog(999);
  // No answer is queued, because no box opens that could take one.
  EXPECT_EQ(dialog.DoModal(), -1);
  EXPECT_EQ(win16::user::PendingDialogAnswers(), 0u);
}

const win16::ResourceTable kNoResources{nullptr, 0};
const win16::ExportDef kNoExports[] = {{0, nullptr, nullptr, nullptr}};
const win16::ModuleDef kProgram{"KGMAKER", kNoExports, 0, &kNoResources, nullptr, nullptr, true};

TEST_F(DialogTest, HelpAskedThroughMrvdialgReachesTheDialogsHelpContext) {
  CHelpApp app;
  HINSTANCE program = win16::kernel::RegisterModule(&kProgram, "C:\\KINO\\KGMAKER.EXE");
  AfxSetInstanceHandle(program);
  // Copies the built library into the session's disk beside the registered program path, where
  // Load finds it. Binary mode keeps the bytes unchanged.
  std::ifstream in(std::string(WIN16_MODULE_DIR) + "/MRVDIALG.DLL", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  session.WriteFile("C:\\KINO\\MRVDIALG.DLL", bytes.str());
  CEDialogsLibrary library;
  library.Load(TRUE);
  ASSERT_TRUE(library.IsLoaded());

  CEDialog dialog(100);
  dialog.SetHelpContext(4321);
  HWND window = Window(0, 0, 50, 50);
  dialog.SubclassWindow(window);
  // Tells the library which message to send when help is asked for. Pressing help through its own
  // entry then sends WM_COMMAND to the subclassed window, and the dialog's handler passes 4321 on
  // to the app.
  library.SetWindowHelpMessage(window, WM_COMMAND, IDC_DIALOG_HELP, 0);
  auto press = win16::Proc<BOOL(HWND)>(
      GetProcAddress(GetModuleHandle("MRVDIALG"), "MervoDialogPressHelp"));
  EXPECT_TRUE(press(window));
  EXPECT_EQ(app.calls, (std::vector<HelpCall>{{4321, HELP_CONTEXT}}));
  DestroyWindow(window);
  // Unloaded while the program's instance handle is still set, the reverse of the order used to
  // bind it.
  library.Unload();
  AfxSetInstanceHandle(0);
}

}  // namespace
