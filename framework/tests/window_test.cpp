// Framework windows over USER: creation through the message map, the
// default processing, subclassing, descendants, and the idle loop.
#include <gtest/gtest.h>

#include <framework/app.h>
#include <framework/dialog.h>
#include <framework/gdiobjects.h>

#include <cstring>
#include <string>
#include <vector>

#include <win16.h>
#include <win16/module.h>

#include "session_fixture.h"

namespace {

using WindowTest = win16::testing::SessionTest;

// Exercises framework objects against live USER windows: small subclasses note what reaches them
// in strings and vectors, and the tests compare those notes with what is expected. A window is
// made by CreateEx or taken over by SubclassWindow; its messages then pass through the message
// map, and what the map does not take goes on to the window's former or default procedure. The
// application tests drive the idle loop, the document template, the shell's DDE open and
// AfxWinMain, and there a posted WM_QUIT is what ends the loop. Where a log is compared whole,
// entries from earlier steps are cleared first.
class CLogWnd : public CWnd {
 public:
  explicit CLogWnd(std::string* log, const char* name = "w") : log_(log), name_(name) {}
  int OnCreate(CREATESTRUCT* cs) {
    *log_ += name_ + "-create;";
    // The base's answer is passed on because the result of WM_CREATE decides whether the window
    // comes to exist; -1 here would make CreateEx fail.
    return CWnd::OnCreate(cs);
  }
  void OnTimer(UINT id) { *log_ += name_ + "-timer" + std::to_string(id) + ";"; }
  void OnHelp() { *log_ += name_ + "-help;"; }
  void OnNcDestroy() {
    *log_ += name_ + "-ncdestroy;";
    // The base call comes last because it ends the tie to the handle and calls PostNcDestroy,
    // hence the order "w-ncdestroy;w-post;" in the log.
    CWnd::OnNcDestroy();
  }
  // Logs and deletes nothing, as the tests keep these windows on the stack.
  void PostNcDestroy() override { *log_ += name_ + "-post;"; }
  DECLARE_MESSAGE_MAP()

 private:
  // Borrowed, and shared when several windows log to one string, so the string must outlive them.
  // The name in front tells their entries apart.
  std::string* log_;
  std::string name_;
};

// The handlers are plain functions, not virtual overrides: without its entry here a handler would
// be passed over and the message handled as in CWnd.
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
  // Asking again with the same style gives the same name and no failure, so each window may simply
  // ask for its class.
  EXPECT_STREQ(AfxRegisterWndClass(0), cls);
  ASSERT_TRUE(wnd.CreateEx(0, cls, "Panel", WS_POPUP, 0, 0, 100, 50, 0, 0));
  EXPECT_EQ(log, "w-create;");
  EXPECT_EQ(CWnd::FromHandlePermanent(wnd.m_hWnd), &wnd);

  // Messages sent to the window reach the map; the rest go to USER.
  log.clear();
  ::SendMessage(wnd.m_hWnd, WM_TIMER, 78, 0);
  ::SendMessage(wnd.m_hWnd, WM_COMMAND, 2000, 0);
  // The wParam 78 arrives as the timer's id. In the command, wParam 2000 picks OnHelp, and the
  // lParam of 0 marks it as coming from a menu.
  EXPECT_EQ(log, "w-timer78;w-help;");
  wnd.SetWindowText("Kontrollpanel");
  CString text;
  wnd.GetWindowText(text);
  EXPECT_EQ(text, "Kontrollpanel");

  log.clear();
  // Saved first, since DestroyWindow zeroes m_hWnd and the last check needs the old value.
  HWND h = wnd.m_hWnd;
  ASSERT_TRUE(wnd.DestroyWindow());
  EXPECT_EQ(log, "w-ncdestroy;w-post;");
  EXPECT_EQ(wnd.m_hWnd, 0);
  // The map entry must go with the window, or a later window given the same handle would be taken
  // for this object.
  EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
}

LRESULT PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // DefWindowProc answers 0 to a user message, so 77 proves that this procedure was reached.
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
  // CLogWnd has no entry for WM_USER + 1, so 77 shows that unhandled messages go to PlainProc and
  // not straight to DefWindowProc.
  EXPECT_EQ(::SendMessage(h, WM_USER + 1, 0, 0), 77);

  // Let go, the window has its own procedure again; attached anew, ours.
  wnd.Detach();
  log.clear();
  ::SendMessage(h, WM_TIMER, 6, 0);
  EXPECT_EQ(log, "");
  EXPECT_EQ(::SendMessage(h, WM_USER + 1, 0, 0), 77);
  ASSERT_TRUE(wnd.SubclassWindow(h));
  ::SendMessage(h, WM_TIMER, 7, 0);
  EXPECT_EQ(log, "w-timer7;");
  wnd.DestroyWindow();
  // Although the window was made outside the framework, DestroyWindow on the attached object ends
  // the real window.
  EXPECT_FALSE(IsWindow(h));
}

// The tree is top with children a and b, and aa below a, all writing to one log. The checks look
// for entries in it and leave the order of the siblings open.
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
  // FALSE keeps the message to direct children, so aa, a child of a, hears nothing.
  EXPECT_EQ(log.find("aa-timer4;"), std::string::npos);
  // An entry of aa would contain this text too; the check above rules that out, so a match here
  // proves that a was reached.
  EXPECT_NE(log.find("a-timer4;"), std::string::npos);
  // USER destroys the children along with their parent, so the objects on the stack end without
  // live windows.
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
    // The base runs first so that its own idle work is done at each count. The second half asks
    // for more at 0 and 1, which makes a round 0, 1, 2.
    BOOL more = CWinApp::OnIdle(count) || count < 2;
    if (!more) {
      // The first round ends with rounds at 1 and posts a message, which wakes Run and starts the
      // count at 0 again. The second ends with 2 and quits with code 3. Without either, Run would
      // wait for input that never comes.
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
  // The added 100 shows that Run returns what ExitInstance returns: the quit code 3 from the base
  // becomes 103.
  int ExitInstance() override { return CWinApp::ExitInstance() + 100; }
};

TEST_F(WindowTest, RunCallsOnIdleWithRisingCountsUntilFalseAndAgainAfterAMessage) {
  CIdleApp app;
  EXPECT_EQ(app.Run(), 103);
  EXPECT_EQ(app.counts, (std::vector<LONG>{0, 1, 2, 0, 1, 2}));
  // Run ends on WM_QUIT before translating it, so the posted message stands alone here.
  EXPECT_EQ(app.messages, (std::vector<UINT>{WM_USER + 5}));
}


class CSdiDoc : public CDocument {
  // The template makes the object from its runtime class, which needs this macro, its IMPLEMENT
  // partner and a default constructor.
  DECLARE_DYNCREATE(CSdiDoc)
 public:
  // A rise from 1 to 2 on the same object shows reuse, where a second document would start again
  // at 1.
  int newCount = 0;
  BOOL OnNewDocument() override {
    ++newCount;
    return CDocument::OnNewDocument();
  }
};
IMPLEMENT_DYNCREATE(CSdiDoc, CDocument)

class CSdiView : public CView {
  DECLARE_DYNCREATE(CSdiView)
 public:
  std::vector<LPARAM> hints;
  // Pure virtual in CView, so a body is needed even where nothing is drawn.
  void OnDraw(CDC*) override {}
  void OnUpdate(CView*, LPARAM hint, CObject*) override { hints.push_back(hint); }
};
IMPLEMENT_DYNCREATE(CSdiView, CView)

class CSdiFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CSdiFrame)
};
IMPLEMENT_DYNCREATE(CSdiFrame, CFrameWnd)

TEST_F(WindowTest, TheSingleDocumentTemplateMakesDocumentFrameAndViewOnce) {
  CWinApp app;
  // No AfxWinMain runs here to supply the show state, so it is set before the first OnFileNew
  // makes the frame.
  app.m_nCmdShow = SW_SHOWNORMAL;
  app.AddDocTemplate(new CSingleDocTemplate(2, RUNTIME_CLASS(CSdiDoc), RUNTIME_CLASS(CSdiFrame),
                                            RUNTIME_CLASS(CSdiView)));
  app.OnFileNew();
  auto* frame = static_cast<CSdiFrame*>(app.m_pMainWnd);
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->IsKindOf(RUNTIME_CLASS(CSdiFrame)));
  EXPECT_TRUE(IsWindow(frame->m_hWnd));
  auto* view = static_cast<CSdiView*>(frame->GetActiveView());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetParent(), frame);
  auto* doc = static_cast<CSdiDoc*>(frame->GetActiveDocument());
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->newCount, 1);
  EXPECT_EQ(view->hints, (std::vector<LPARAM>{0}));  // the initial update
  // The escape gives the ANSI byte itself, so the comparison does not hang on the encoding of the
  // source.
  EXPECT_EQ(doc->GetTitle(), "Namnl\xF6s");

  // New again: the same document and frame are emptied and reused.
  app.OnFileNew();
  EXPECT_EQ(app.m_pMainWnd, frame);
  EXPECT_EQ(frame->GetActiveDocument(), doc);
  EXPECT_EQ(doc->newCount, 2);

  // Commands reach the document through the frame and view.
  doc->SetModifiedFlag(FALSE);
  // With no sender named, no view is left out. The hint packs 105 in the low word and 2 in the
  // high one, 131177 together, and must reach OnUpdate unchanged.
  doc->UpdateAllViews(nullptr, MAKELONG(105, 2));
  EXPECT_EQ(view->hints.back(), MAKELONG(105, 2));

  // Closing the main window closes the document and ends the loop.
  frame->SendMessage(WM_CLOSE);
  // The frame deletes itself when its window ends and takes view and document along, so none of
  // the three pointers may be used from here on.
  EXPECT_EQ(app.m_pMainWnd, nullptr);
  MSG msg;
  // PM_REMOVE also takes the quit message out of the queue, so it cannot end a loop that runs
  // later.
  ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE | PM_NOYIELD));
  EXPECT_EQ(msg.message, WM_QUIT);
}


// Global because a plain window procedure has no object to write to; a test that uses it clears it
// first.
std::vector<MSG> g_clientLog;
LRESULT DdeClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The bounds are the first and last DDE messages. Sent and posted ones both come through here,
  // and time and point are left at zero.
  if (msg >= 0x03E0 && msg <= 0x03E8) g_clientLog.push_back(MSG{hwnd, msg, wParam, lParam, 0, {0, 0}});
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

class CShellOpenApp : public CWinApp {
 public:
  std::vector<std::string> opened;
  void Enable() { EnableShellOpen(); }
  // Notes the path and opens nothing. The null result does not spoil the acknowledgement that the
  // test expects.
  CDocument* OpenDocumentFile(LPCSTR path) override {
    opened.push_back(path);
    return nullptr;
  }
};

// Plays the shell's part: it sends the request to begin a conversation, posts the command to
// execute, and reads the frame's replies from the client window's log.
TEST_F(WindowTest, TheMainFrameAnswersTheShellsOpenThroughDde) {
  g_clientLog.clear();
  WNDCLASS wc{};
  wc.lpfnWndProc = &DdeClientProc;
  wc.lpszClassName = "DDECLIENT";
  ASSERT_NE(RegisterClass(&wc), 0);
  HWND client = CreateWindow("DDECLIENT", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);

  CShellOpenApp app;
  // No start-up code fills in the name here, and the service atom asked for below has to match it.
  app.m_pszExeName = "KGMAKER";
  auto* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "Kinoglyph", WS_OVERLAPPED, CRect(0, 0, 200, 100)));
  app.m_pMainWnd = frame;

  // Not answered before the application enables it.
  ATOM service = GlobalAddAtom("kgmaker"), topic = GlobalAddAtom("System");
  ::SendMessage(frame->m_hWnd, 0x03E0, client, MAKELONG(service, topic));
  EXPECT_TRUE(g_clientLog.empty());

  app.Enable();
  ATOM other = GlobalAddAtom("PROGMAN");
  ::SendMessage(frame->m_hWnd, 0x03E0, client, MAKELONG(other, topic));
  // A request for another service gets silence and no refusal, since such requests are broadcast
  // to many windows.
  EXPECT_TRUE(g_clientLog.empty());
  ::SendMessage(frame->m_hWnd, 0x03E0, client, MAKELONG(service, topic));
  ASSERT_EQ(g_clientLog.size(), 1u);
  EXPECT_EQ(g_clientLog[0].message, 0x03E4u);  // WM_DDE_ACK
  // In DDE messages wParam is the sender's window; the client learns from it whom to address next.
  EXPECT_EQ(g_clientLog[0].wParam, frame->m_hWnd);
  char name[32];
  // Atoms ignore case: the names come back as first added.
  GlobalGetAtomName(LOWORD(g_clientLog[0].lParam), name, sizeof name);
  EXPECT_EQ(CString(name).CompareNoCase("KGMAKER"), 0);
  GlobalGetAtomName(HIWORD(g_clientLog[0].lParam), name, sizeof name);
  EXPECT_EQ(CString(name).CompareNoCase("system"), 0);

  const char command[] = "[open(\"C:\\FILMER\\DEMO.KGM\")]";
  // The command travels as a global handle in the high word of lParam, and the block is shared
  // because DDE partners are separate tasks as a rule. The array's size counts the closing zero,
  // which has to be copied too.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, sizeof command);
  std::memcpy(GlobalLock(block), command, sizeof command);
  GlobalUnlock(block);
  ::PostMessage(frame->m_hWnd, 0x03E8, client, MAKELONG(0, block));
  MSG m;
  while (PeekMessage(&m, 0, 0, 0, PM_REMOVE | PM_NOYIELD)) DispatchMessage(&m);
  // The brackets, the verb and the quotes are gone; the bare path arrives.
  EXPECT_EQ(app.opened, (std::vector<std::string>{"C:\\FILMER\\DEMO.KGM"}));
  ASSERT_EQ(g_clientLog.size(), 2u);
  EXPECT_EQ(g_clientLog[1].message, 0x03E4u);
  EXPECT_EQ(LOWORD(g_clientLog[1].lParam), 0x8000);  // acknowledged
  EXPECT_EQ(HIWORD(g_clientLog[1].lParam), block);    // the client frees it
  GlobalFree(block);

  frame->DestroyWindow();  // deletes the frame
  EXPECT_EQ(app.m_pMainWnd, nullptr);
  DestroyWindow(client);
}

}  // namespace

namespace {

class CColourDialog : public CDialog {};

// Calls WindowProc directly with WM_CTLCOLOR, so no template or controls are needed. The high word
// of lParam gives the kind of control: 4 is the dialog itself, 1 an edit.
TEST_F(WindowTest, DialogsTakeTheApplicationsColours) {
  CWinApp app;
  app.SetDialogBkColor(RGB(192, 192, 192), RGB(0, 0, 0));
  ASSERT_NE(app.m_hDialogBrush, 0);
  CColourDialog dlg;
  ASSERT_TRUE(dlg.Attach(0x2346));
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  // A new DC already draws text in black, so red is set first to make the change to black visible.
  dc.SetTextColor(RGB(255, 0, 0));
  EXPECT_EQ(dlg.WindowProc(WM_CTLCOLOR, dc.m_hDC, MAKELONG(0, 4)), app.m_hDialogBrush);
  EXPECT_EQ(dc.GetBkColor(), RGB(192, 192, 192));
  EXPECT_EQ(dc.GetTextColor(), RGB(0, 0, 0));
  // Red once more, because the call above left black; otherwise the last check could not show that
  // the edit's colours were left alone.
  dc.SetTextColor(RGB(255, 0, 0));
  EXPECT_NE(dlg.WindowProc(WM_CTLCOLOR, dc.m_hDC, MAKELONG(0, 1)), app.m_hDialogBrush);  // an edit
  EXPECT_EQ(dc.GetTextColor(), RGB(255, 0, 0));
  // Detached so that the destructor does not try to destroy a window behind a made-up handle.
  dlg.Detach();
}

class CFailingWnd : public CWnd {
 public:
  // Needs no return, as the throw leaves the function. USER's creation code lies between this
  // handler and CreateEx, so the exception has to be caught in the window procedure.
  int OnCreate(CREATESTRUCT*) { AfxThrowMemoryException(); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CFailingWnd, CWnd)
  ON_WM_CREATE()
END_MESSAGE_MAP()

TEST_F(WindowTest, AnExceptionInAHandlerStopsAtTheWindowProcedure) {
  CWinApp app;
  CFailingWnd wnd;
  // The failed creation is the answer to WM_CREATE: no window.
  EXPECT_FALSE(wnd.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 10, 10, 0, 0));
  EXPECT_EQ(wnd.m_hWnd, 0);
}

}  // namespace

namespace {

// Logs the start-up hooks in the order of their calls. InitInstance posts the quit itself, so the
// loop ends without any input.
class CStartApp : public CWinApp {
 public:
  std::string log;
  BOOL startOk = TRUE;
  BOOL InitApplication() override {
    log += "application;";
    return TRUE;
  }
  BOOL InitInstance() override {
    log += "instance;";
    // The command line must therefore be writable: "-E film.kgm" becomes "/E film.kgm". The test
    // for an empty line keeps its closing zero in place.
    if (m_lpCmdLine[0]) m_lpCmdLine[0] = '/';  // start-up edits its command line in place
    if (startOk) PostQuitMessage(5);
    return startOk;
  }
  int ExitInstance() override {
    log += "exit;";
    return CWinApp::ExitInstance();
  }
};

TEST_F(WindowTest, WinMainRunsStartUpTheLoopAndTheExit) {
  static const win16::ModuleDef def{"KGMAKER", nullptr, 0, nullptr, nullptr, nullptr, true};
  HINSTANCE instance = win16::kernel::RegisterModule(&def, "C:\\KINO\\KGMAKER.EXE");
  {
    // The block ends this application before the second is built, since the framework works with
    // one current application.
    CStartApp app;
    EXPECT_EQ(AfxWinMain(instance, 0, "-E film.kgm", SW_SHOWNORMAL), 5);
    EXPECT_EQ(app.log, "application;instance;exit;");
    EXPECT_STREQ(app.m_lpCmdLine, "/E film.kgm");
    // The names come from the module's path: C:\KINO\KGMAKER.EXE without directory and extension
    // gives KGMAKER, and with the extension changed it gives the help file.
    EXPECT_STREQ(app.m_pszExeName, "KGMAKER");
    EXPECT_STREQ(app.m_pszAppName, "KGMAKER");  // no title string in this module
    EXPECT_STREQ(app.m_pszHelpFilePath, "C:\\KINO\\KGMAKER.HLP");
    EXPECT_EQ(AfxGetInstanceHandle(), instance);
  }
  {
    // A second instance skips InitApplication; a failed start ends at once.
    CStartApp app;
    app.startOk = FALSE;
    EXPECT_EQ(AfxWinMain(instance, instance, "", SW_SHOWNORMAL), 0);
    // ExitInstance is not called after a failed InitInstance, so whatever start-up made before
    // failing must be released there.
    EXPECT_EQ(app.log, "instance;");
  }
}

}  // namespace

namespace {

TEST_F(WindowTest, SetWindowPosTakesTheTopmostPlaces) {
  std::string log;
  CLogWnd a(&log), b(&log);
  LPCSTR cls = AfxRegisterWndClass(0);
  ASSERT_TRUE(a.CreateEx(0, cls, "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, 0, 0));
  ASSERT_TRUE(b.CreateEx(0, cls, "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, 0, 0));
  // With SWP_NOMOVE and SWP_NOSIZE the four zeros are ignored and the call changes the order
  // alone.
  a.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW);
  EXPECT_TRUE(a.GetExStyle() & WS_EX_TOPMOST);
  a.SetWindowPos(&CWnd::wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW);
  EXPECT_FALSE(a.GetExStyle() & WS_EX_TOPMOST);
  a.SetWindowPos(&b, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);  // a goes behind b
  // GW_HWNDNEXT is the next window down in the order, so a must lie directly beneath b.
  EXPECT_EQ(GetWindow(b.m_hWnd, GW_HWNDNEXT), a.m_hWnd);
  a.DestroyWindow();
  b.DestroyWindow();
}

}  // namespace

namespace {

// Handlers that call the base reach USER's default processing of the
// message being handled, with its own parameters.
class CDefaultingWnd : public CWnd {
 public:
  UINT hit = 0;
  UINT OnNcHitTest(CPoint p) {
    hit = CWnd::OnNcHitTest(p);
    return hit;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CDefaultingWnd, CWnd)
  ON_WM_NCHITTEST()
END_MESSAGE_MAP()

TEST_F(WindowTest, BaseHandlersDoUsersDefaultProcessing) {
  CDefaultingWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(0), "Panel", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE,
                           100, 100, 200, 100, 0, 0));
  CRect r;
  wnd.GetWindowRect(&r);
  // Hit tests take screen coordinates. The window spans 100 to 300 across and 100 to 200 down, so
  // this point is (200, 190), in the client area; the next one, (200, 105), is in the caption.
  LRESULT inside = ::SendMessage(wnd.m_hWnd, WM_NCHITTEST, 0, MAKELONG(r.left + 100, r.bottom - 10));
  EXPECT_EQ(inside, HTCLIENT);
  EXPECT_EQ(wnd.hit, static_cast<UINT>(HTCLIENT));
  LRESULT caption = ::SendMessage(wnd.m_hWnd, WM_NCHITTEST, 0, MAKELONG(r.left + 100, r.top + 5));
  EXPECT_EQ(caption, HTCAPTION);
  wnd.DestroyWindow();
}

}  // namespace

namespace {

// Opens any file as a new untitled document, as an import does.
class CImportDoc : public CDocument {
  DECLARE_DYNCREATE(CImportDoc)
 public:
  BOOL OnOpenDocument(LPCSTR) override {
    SetTitle("(Namnl\xF6s)");
    return TRUE;
  }
};
IMPLEMENT_DYNCREATE(CImportDoc, CDocument)

TEST_F(WindowTest, ADocumentThatOpensAFileAsNewKeepsNoPath) {
  CWinApp app;
  app.AddDocTemplate(new CSingleDocTemplate(2, RUNTIME_CLASS(CImportDoc), RUNTIME_CLASS(CSdiFrame),
                                            RUNTIME_CLASS(CSdiView)));
  CDocument* doc = app.OpenDocumentFile("C:\\LJUD.WAV");
  ASSERT_NE(doc, nullptr);
  // With an empty path a later save has to ask for a name and cannot write over the imported file.
  EXPECT_TRUE(doc->GetPathName().IsEmpty());
  EXPECT_EQ(doc->GetTitle(), "(Namnl\xF6s)");
  EXPECT_TRUE(app.m_strRecentFiles[0].IsEmpty());
  app.m_pMainWnd->SendMessage(WM_CLOSE);
  EXPECT_EQ(app.m_pMainWnd, nullptr);
}

}  // namespace
