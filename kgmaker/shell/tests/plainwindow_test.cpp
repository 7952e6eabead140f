// The plain windows: the four classes registered once, messages reaching
// the object through DEFAULT only after the window is subclassed, WM_CLOSE
// destroying the window without asking, and what happens to messages once
// the object or its properties are gone.
#include <gtest/gtest.h>

#include <vector>

#include <framework/resources.h>
#include <win16/dialogs.h>
#include <win16/module.h>

#include "foundation/errorframe.h"
#include "session_fixture.h"
#include "shell/plainwindow.h"

namespace {

const win16::ResourceTable kNoResources{nullptr, 0};
const win16::ExportDef kNoExports[] = {{0, nullptr, nullptr, nullptr}};
const win16::ModuleDef kProgram{"KGMAKER", kNoExports, 0, &kNoResources, nullptr, nullptr, true};

constexpr UINT kProbe = WM_USER + 7;

// Records what reaches the object.
class ProbeWindow : public CEPlainWindow {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    seen.push_back(message);
    if (message == kProbe) return 42;
    return CEPlainWindow::WindowProc(message, wParam, lParam);
  }
  std::vector<UINT> seen;
  bool Saw(UINT message) const {
    for (UINT m : seen)
      if (m == message) return true;
    return false;
  }
};

class PlainWindowTest : public win16::testing::SessionTest {
 protected:
  void SetUp() override {
    program = win16::kernel::RegisterModule(&kProgram, "C:\\KINO\\KGMAKER.EXE");
    AfxSetInstanceHandle(program);
  }
  void TearDown() override { AfxSetInstanceHandle(0); }
  HINSTANCE program = 0;
};

TEST_F(PlainWindowTest, TheFourClassesAsTheProgramRegistersThem) {
  CEPlainWindow first;
  struct Row {
    const char* name;
    UINT style;
    HBRUSH background;
    HCURSOR cursor;
  } rows[] = {
      {"Panel", CS_OWNDC | CS_HREDRAW | CS_VREDRAW, HBRUSH(GetStockObject(LTGRAY_BRUSH)),
       LoadCursor(0, IDC_ARROW)},
      {"PlayBack", CS_OWNDC | CS_HREDRAW | CS_VREDRAW | CS_NOCLOSE, HBRUSH(GetStockObject(BLACK_BRUSH)),
       HCURSOR(0)},
      {"CNTRL", CS_OWNDC | CS_HREDRAW | CS_VREDRAW, HBRUSH(0), LoadCursor(0, IDC_ARROW)},
      {"INDICATOR", CS_OWNDC | CS_HREDRAW | CS_VREDRAW, HBRUSH(GetStockObject(WHITE_BRUSH)),
       LoadCursor(0, IDC_ARROW)},
  };
  for (const Row& r : rows) {
    WNDCLASS wc{};
    ASSERT_TRUE(GetClassInfo(program, r.name, &wc)) << r.name;
    EXPECT_EQ(wc.style, r.style) << r.name;
    EXPECT_EQ(wc.hbrBackground, r.background) << r.name;
    EXPECT_EQ(wc.hCursor, r.cursor) << r.name;
    EXPECT_EQ(wc.cbWndExtra, 4) << r.name;
    EXPECT_EQ(wc.cbClsExtra, 0) << r.name;
    EXPECT_EQ(wc.lpfnWndProc, WNDPROC(&DefWindowProc)) << r.name;
  }
  EXPECT_EQ(CEPlainWindow::GetInstance(), program);
  EXPECT_EQ(CEPlainWindow::GetScreenWidth(), GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(CEPlainWindow::GetScreenHeight(), GetSystemMetrics(SM_CYSCREEN));

  // A second window does not register them again.
  ASSERT_TRUE(UnregisterClass("CNTRL", program));
  CEPlainWindow second;
  WNDCLASS wc{};
  EXPECT_FALSE(GetClassInfo(program, "CNTRL", &wc));
}

TEST_F(PlainWindowTest, AFailedRegistrationEndsAtTheFatalBoxAndIsNotTriedAgain) {
  WNDCLASS taken{};
  taken.lpfnWndProc = &DefWindowProc;
  taken.hInstance = program;
  taken.lpszClassName = "PlayBack";
  ASSERT_TRUE(RegisterClass(&taken));
  EXPECT_THROW(CEPlainWindow(), UnhandledFrameError);
  ASSERT_FALSE(win16::user::MessageBoxLog().empty());
  EXPECT_EQ(win16::user::MessageBoxLog().back().text, "Fel - Undantag som inte hanterades");
  EXPECT_EQ(GetFrameErrorCode(), 276);
  WNDCLASS wc{};
  EXPECT_TRUE(GetClassInfo(program, "Panel", &wc));
  EXPECT_FALSE(GetClassInfo(program, "CNTRL", &wc));
  size_t boxes = win16::user::MessageBoxLog().size();
  CEPlainWindow again;
  EXPECT_FALSE(GetClassInfo(program, "CNTRL", &wc));
  EXPECT_EQ(win16::user::MessageBoxLog().size(), boxes);
}

TEST_F(PlainWindowTest, MessagesReachTheObjectOnlyOnceItIsSubclassed) {
  ProbeWindow w;
  ASSERT_TRUE(w.Create("Panel", "probe", WS_POPUP, 10, 20, 30, 40, 0, 0, nullptr));
  HWND h = w.GetHandle();
  ASSERT_TRUE(IsWindow(h));
  // WM_CREATE went to the class procedure.
  EXPECT_FALSE(w.Saw(WM_CREATE));
  EXPECT_EQ(SendMessage(h, kProbe, 0, 0), 42);
  EXPECT_TRUE(w.Saw(kProbe));
  // The object's far address, high word in "1", low word in "2".
  DWORD address = win16::kernel::FarAddressOf(&w);
  EXPECT_EQ(GetProp(h, "1"), HIWORD(address));
  EXPECT_EQ(GetProp(h, "2"), LOWORD(address));
  // The window keeps its own DC.
  EXPECT_NE(w.GetOwnDC(), 0);
  EXPECT_EQ(GetDC(h), w.GetOwnDC());
  // What the object passes on reaches the class procedure.
  SetWindowText(h, "changed");
  char text[16] = {};
  GetWindowText(h, text, sizeof text);
  EXPECT_STREQ(text, "changed");
  EXPECT_FALSE(IsWindowVisible(h));
  w.Show();
  EXPECT_TRUE(IsWindowVisible(h));
}

TEST_F(PlainWindowTest, CloseDestroysTheWindowWithoutAsking) {
  ProbeWindow w;
  w.Create("Panel", "", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, 0, 0, nullptr);
  HWND h = w.GetHandle();
  EXPECT_EQ(SendMessage(h, WM_CLOSE, 0, 0), 0);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_TRUE(w.Saw(WM_DESTROY));
  // A message for a window that is gone is answered 0 by DEFAULT.
  EXPECT_EQ(DEFAULT(h, kProbe, 0, 0), 0);
  // The object forgot the handle, so its destructor cannot destroy a
  // window that later gets the same handle.
  EXPECT_EQ(w.GetHandle(), HWND(0));
}

TEST_F(PlainWindowTest, AnObjectOutlivingItsWindowLeavesLaterWindowsAlone) {
  HWND other = 0;
  {
    ProbeWindow w;
    w.Create("Panel", "", WS_POPUP, 0, 0, 10, 10, 0, 0, nullptr);
    DestroyWindow(w.GetHandle());
    EXPECT_TRUE(w.Saw(WM_NCDESTROY));
    EXPECT_EQ(w.GetHandle(), HWND(0));
    // The next window may get the freed handle.
    other = CreateWindow("Panel", "", WS_POPUP, 0, 0, 10, 10, 0, 0, program, nullptr);
    ASSERT_TRUE(IsWindow(other));
    EXPECT_EQ(GetProp(other, "2"), 0);
  }
  EXPECT_TRUE(IsWindow(other));
  DestroyWindow(other);
}

TEST_F(PlainWindowTest, ThePlaybackClassHasNoCloseInItsSystemMenu) {
  ProbeWindow playback, panel;
  playback.Create("PlayBack", "", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, 0, 0, nullptr);
  panel.Create("Panel", "", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, 0, 0, nullptr);
  SendMessage(playback.GetHandle(), WM_SYSCOMMAND, SC_CLOSE, 0);
  SendMessage(panel.GetHandle(), WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(IsWindow(playback.GetHandle()));
  EXPECT_FALSE(playback.Saw(WM_CLOSE));
  EXPECT_FALSE(IsWindow(panel.GetHandle()));
}

TEST_F(PlainWindowTest, WithoutItsObjectAWindowGetsTheDefaultHandling) {
  HWND h = 0;
  {
    ProbeWindow w;
    w.Create("Panel", "", WS_POPUP, 0, 0, 10, 10, 0, 0, nullptr);
    h = w.GetHandle();
    RemoveProp(h, "1");
    RemoveProp(h, "2");
    EXPECT_EQ(SendMessage(h, kProbe, 0, 0), 0);
    EXPECT_FALSE(w.Saw(kProbe));
  }
  // The object took its window with it.
  EXPECT_FALSE(IsWindow(h));
}

}  // namespace
