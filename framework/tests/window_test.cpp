// Framework windows over USER: creation through the message map, the
// default processing, subclassing, descendants, and the idle loop.
#include <gtest/gtest.h>

#include <framework/app.h>

#if __has_include(<win16/user.h>)
#include <string>
#include <vector>

#include <win16.h>

#include "session_fixture.h"

namespace {

using WindowTest = win16::testing::SessionTest;

class CLogWnd : public CWnd {
 public:
  explicit CLogWnd(std::string* log, const char* name = "w") : log_(log), name_(name) {}
  int OnCreate(CREATESTRUCT* cs) {
    *log_ += name_ + "-create;";
    return CWnd::OnCreate(cs);
  }
  void OnTimer(UINT id) { *log_ += name_ + "-timer" + std::to_string(id) + ";"; }
  void OnHelp() { *log_ += name_ + "-help;"; }
  void OnNcDestroy() {
    *log_ += name_ + "-ncdestroy;";
    CWnd::OnNcDestroy();
  }
  void PostNcDestroy() override { *log_ += name_ + "-post;"; }
  DECLARE_MESSAGE_MAP()

 private:
  std::string* log_;
  std::string name_;
};

BEGIN_MESSAGE_MAP(CLogWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_TIMER()
  ON_WM_NCDESTROY()
  ON_COMMAND(2000, OnHelp)
END_MESSAGE_MAP()

TEST_F(WindowTest, AFrameworkWindowHearsItsCreationAndLetsGoAtTheEnd) {
  std::string log;
  CLogWnd wnd(&log);
  LPCSTR cls = AfxRegisterWndClass(0);
  ASSERT_NE(cls, nullptr);
  EXPECT_STREQ(AfxRegisterWndClass(0), cls);
  ASSERT_TRUE(wnd.CreateEx(0, cls, "Panel", WS_POPUP, 0, 0, 100, 50, 0, 0));
  EXPECT_EQ(log, "w-create;");
  EXPECT_EQ(CWnd::FromHandlePermanent(wnd.m_hWnd), &wnd);

  // Messages sent to the window reach the map; the rest go to USER.
  log.clear();
  ::SendMessage(wnd.m_hWnd, WM_TIMER, 78, 0);
  ::SendMessage(wnd.m_hWnd, WM_COMMAND, 2000, 0);
  EXPECT_EQ(log, "w-timer78;w-help;");
  wnd.SetWindowText("Kontrollpanel");
  CString text;
  wnd.GetWindowText(text);
  EXPECT_EQ(text, "Kontrollpanel");

  log.clear();
  HWND h = wnd.m_hWnd;
  ASSERT_TRUE(wnd.DestroyWindow());
  EXPECT_EQ(log, "w-ncdestroy;w-post;");
  EXPECT_EQ(wnd.m_hWnd, 0);
  EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
}

LRESULT PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_USER + 1) return 77;
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(WindowTest, ASubclassedWindowKeepsItsOwnProcedureForTheRest) {
  WNDCLASS wc{};
  wc.lpfnWndProc = &PlainProc;
  wc.lpszClassName = "PLAIN";
  ASSERT_NE(RegisterClass(&wc), 0);
  HWND h = CreateWindow("PLAIN", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  ASSERT_NE(h, 0);
  std::string log;
  CLogWnd wnd(&log);
  ASSERT_TRUE(wnd.SubclassWindow(h));
  ::SendMessage(h, WM_TIMER, 5, 0);
  EXPECT_EQ(log, "w-timer5;");
  EXPECT_EQ(::SendMessage(h, WM_USER + 1, 0, 0), 77);
  wnd.DestroyWindow();
  EXPECT_FALSE(IsWindow(h));
}

TEST_F(WindowTest, SendMessageToDescendantsReachesChildrenAndTheirs) {
  std::string log;
  LPCSTR cls = AfxRegisterWndClass(0);
  CLogWnd top(&log, "top"), a(&log, "a"), b(&log, "b"), aa(&log, "aa");
  ASSERT_TRUE(top.CreateEx(0, cls, "", WS_POPUP, 0, 0, 100, 100, 0, 0));
  ASSERT_TRUE(a.CreateEx(0, cls, "", WS_CHILD, 0, 0, 10, 10, top.m_hWnd, (HMENU)1));
  ASSERT_TRUE(b.CreateEx(0, cls, "", WS_CHILD, 0, 0, 10, 10, top.m_hWnd, (HMENU)2));
  ASSERT_TRUE(aa.CreateEx(0, cls, "", WS_CHILD, 0, 0, 5, 5, a.m_hWnd, (HMENU)3));
  log.clear();
  top.SendMessageToDescendants(WM_TIMER, 9, 0, TRUE);
  EXPECT_NE(log.find("a-timer9;"), std::string::npos);
  EXPECT_NE(log.find("b-timer9;"), std::string::npos);
  EXPECT_NE(log.find("aa-timer9;"), std::string::npos);
  EXPECT_EQ(log.find("top-timer9;"), std::string::npos);
  log.clear();
  top.SendMessageToDescendants(WM_TIMER, 4, 0, FALSE);
  EXPECT_EQ(log.find("aa-timer4;"), std::string::npos);
  EXPECT_NE(log.find("a-timer4;"), std::string::npos);
  top.DestroyWindow();
}

// Posts a message while idle, so Run has something to do, and ends the
// second round with WM_QUIT.
class CIdleApp : public CWinApp {
 public:
  std::vector<LONG> counts;
  std::vector<UINT> messages;
  int rounds = 0;
  BOOL OnIdle(LONG count) override {
    counts.push_back(count);
    BOOL more = CWinApp::OnIdle(count) || count < 2;
    if (!more) {
      if (++rounds == 1)
        PostAppMessage(GetCurrentTask(), WM_USER + 5, 0, 0);
      else
        PostQuitMessage(3);
    }
    return more;
  }
  BOOL PreTranslateMessage(MSG* msg) override {
    messages.push_back(msg->message);
    return CWinApp::PreTranslateMessage(msg);
  }
  int ExitInstance() override { return CWinApp::ExitInstance() + 100; }
};

TEST_F(WindowTest, RunCallsOnIdleWithRisingCountsUntilFalseAndAgainAfterAMessage) {
  CIdleApp app;
  EXPECT_EQ(app.Run(), 103);
  EXPECT_EQ(app.counts, (std::vector<LONG>{0, 1, 2, 0, 1, 2}));
  EXPECT_EQ(app.messages, (std::vector<UINT>{WM_USER + 5}));
}

}  // namespace
#endif
