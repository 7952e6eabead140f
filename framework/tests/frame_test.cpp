// The main frame on a real menu bar: command-update handlers when a popup
// opens, the recent-file items, accelerators, dropped files and help, and
// a view that makes its window twice.
#include <framework/gdiobjects.h>
#include <framework/menu.h>

#include <cstring>
#include <vector>

#include "ui_fixture.h"

using namespace fwtest;

namespace {

// What the application task's objects did and what they should answer.
struct Shared {
  std::string log;
  BOOL playEnabled = FALSE;
  int soundCheck = 1;
  const char* soundText = "Lju&d p\xE5";
  HWND frame = 0;
  std::vector<std::string> recent;
  HMENU panelMenu = 0;
};
Shared g;

class CMenuApp : public CWinApp {
 public:
  CMenuApp() : CWinApp("Kinoglyph") {}
  void OnNew() { g.log += "new;"; }
  CDocument* OpenDocumentFile(LPCSTR path) override {
    g.log += "open:" + std::string(path) + ";";
    return nullptr;  // not a movie: the name leaves the recent files
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CMenuApp, CWinApp)
  ON_COMMAND(ID_FILE_NEW, OnNew)
END_MESSAGE_MAP()

class CMenuFrame : public CFrameWnd {
 public:
  void OnPlay() { g.log += "play;"; }
  void OnUpdatePlay(CCmdUI* ui) { ui->Enable(g.playEnabled); }
  void OnSound() { g.log += "sound;"; }
  void OnUpdateSound(CCmdUI* ui) {
    ui->SetCheck(g.soundCheck);
    ui->SetText(g.soundText);
  }
  void OnErase() { g.log += "erase;"; }
  void OnContextHelp() { g.log += "context-help;"; }
  // The panel's context menu: its first item's text made on the spot.
  LRESULT OnShowPanelMenu(WPARAM, LPARAM) {
    CMenu menu;
    if (!menu.LoadMenu(IDR_PANEL)) return 0;
    g.panelMenu = menu.m_hMenu;
    CMenu* popup = menu.GetSubMenu(0);
    CString text;
    popup->GetMenuString(0, text, MF_BYPOSITION);
    popup->ModifyMenu(0, MF_BYPOSITION | MF_STRING, ID_CONTEXT_HELP, text + "panelkontroller...");
    g.log += "menu:" + std::to_string(popup->GetMenuItemCount()) + ";";
    popup->TrackPopupMenu(TPM_RIGHTBUTTON, 100, 100, this);
    return 0;  // the menu goes with the CMenu
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CMenuFrame, CFrameWnd)
  ON_COMMAND(ID_PLAY, OnPlay)
  ON_UPDATE_COMMAND_UI(ID_PLAY, OnUpdatePlay)
  ON_COMMAND(ID_SOUND, OnSound)
  ON_UPDATE_COMMAND_UI(ID_SOUND, OnUpdateSound)
  ON_COMMAND(ID_ERASE, OnErase)
  ON_COMMAND(ID_CONTEXT_HELP, OnContextHelp)
  ON_MESSAGE(WM_USER + 1, OnShowPanelMenu)
END_MESSAGE_MAP()

class FrameTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    g = Shared{};
  }
  // The application with its frame, running its loop in a task of its own.
  void Start(std::vector<std::string> recent = {}) {
    g.recent = std::move(recent);
    win16::kernel::StartTask("KGMAKER", 0, [] {
      CMenuApp app;
      app.m_pszHelpFilePath = "KINOGLYF.HLP";
      for (size_t i = 0; i < g.recent.size(); ++i) app.m_strRecentFiles[i] = g.recent[i].c_str();
      auto* frame = new CMenuFrame;
      if (!frame->Create(nullptr, "Kinoglyph", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(20, 20, 420, 320),
                         nullptr, MAKEINTRESOURCE(IDR_MAIN)))
        return 1;
      frame->LoadAccelTable(MAKEINTRESOURCE(IDR_MAIN));
      frame->DragAcceptFiles();
      app.m_pMainWnd = frame;
      g.frame = frame->m_hWnd;
      int code = app.Run();
      g.recent.clear();
      for (const CString& name : app.m_strRecentFiles)
        if (!name.IsEmpty()) g.recent.push_back(static_cast<LPCSTR>(name));
      return code;
    });
    win16::kernel::RunUntilIdle();
    ASSERT_TRUE(IsWindow(g.frame));
  }
  void Stop() {
    PostMessage(g.frame, WM_CLOSE, 0, 0);
    win16::kernel::RunUntilIdle();
    EXPECT_FALSE(IsWindow(g.frame));
  }
  static HMENU Popup(int i) { return GetSubMenu(GetMenu(g.frame), i); }
  static std::vector<std::string> Items(HMENU menu) {
    std::vector<std::string> out;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      char text[80] = {};
      GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
      out.push_back(text);
    }
    return out;
  }
};

TEST_F(FrameTest, OpeningAPopupAsksTheUpdateHandlersForEachItem) {
  Start();
  HMENU edit = Popup(1);
  KeyWith(VK_MENU, 'R');  // Redigera opens
  // Spela: its handler disables it. Paus and Okänd have no handler of any
  // kind and go grey; Radera has a command handler and stays enabled.
  EXPECT_EQ(GetMenuState(edit, ID_PLAY, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
  EXPECT_EQ(GetMenuState(edit, ID_PAUSE, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
  EXPECT_EQ(GetMenuState(edit, ID_UNHANDLED, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
  EXPECT_EQ(GetMenuState(edit, ID_ERASE, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED), 0u);
  // Ljud: checked, and its text replaced without losing id or check.
  EXPECT_EQ(GetMenuState(edit, ID_SOUND, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
  EXPECT_EQ(Items(edit)[2], "Lju&d p\xE5");
  Key(VK_ESCAPE);
  Key(VK_ESCAPE);

  // The answers change: the next opening shows them.
  g.playEnabled = TRUE;
  g.soundCheck = 0;
  g.soundText = "Lju&d av";
  KeyWith(VK_MENU, 'R');
  EXPECT_EQ(GetMenuState(edit, ID_PLAY, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED), 0u);
  EXPECT_EQ(GetMenuState(edit, ID_SOUND, MF_BYCOMMAND) & MF_CHECKED, 0u);
  EXPECT_EQ(Items(edit)[2], "Lju&d av");
  Key('D');  // the replaced text's mnemonic chooses the item
  EXPECT_EQ(g.log, "sound;");
  KeyWith(VK_MENU, 'R');
  Key('S');
  EXPECT_EQ(g.log, "sound;play;");
  Stop();
}

TEST_F(FrameTest, TheRecentFilesTakeThePlaceOfTheirItem) {
  Start({"C:\\FILMER\\RESA.KGM", "C:\\FILMER\\FEST.KGM"});
  HMENU file = Popup(0);
  KeyWith(VK_MENU, 'A');
  EXPECT_EQ(Items(file), (std::vector<std::string>{"&Ny\tCtrl+N", "&\xD6ppna...\tCtrl+O", "",
                                                   "&1 C:\\FILMER\\RESA.KGM", "&2 C:\\FILMER\\FEST.KGM",
                                                   "", "A&vsluta"}));
  EXPECT_EQ(GetMenuItemID(file, 4), static_cast<UINT>(ID_FILE_MRU_FILE1 + 1));
  Key('2');
  EXPECT_EQ(g.log, "open:C:\\FILMER\\FEST.KGM;");

  // It could not be opened, so it is gone at the next opening.
  KeyWith(VK_MENU, 'A');
  EXPECT_EQ(Items(file), (std::vector<std::string>{"&Ny\tCtrl+N", "&\xD6ppna...\tCtrl+O", "",
                                                   "&1 C:\\FILMER\\RESA.KGM", "", "A&vsluta"}));
  Key(VK_ESCAPE);
  Key(VK_ESCAPE);
  Stop();
  EXPECT_EQ(g.recent, (std::vector<std::string>{"C:\\FILMER\\RESA.KGM"}));
}

TEST_F(FrameTest, WithoutRecentFilesTheirItemIsAGreyPlaceHolder) {
  Start();
  KeyWith(VK_MENU, 'A');
  EXPECT_EQ(Items(Popup(0))[3], "Senaste fil");
  EXPECT_EQ(GetMenuState(Popup(0), ID_FILE_MRU_FILE1, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
  Key(VK_ESCAPE);
  Key(VK_ESCAPE);
  Stop();
}

TEST_F(FrameTest, APopupMenuFromAResourceSendsItsChoiceToTheWindowsMap) {
  Start();
  PostMessage(g.frame, WM_USER + 1, 0, 0);
  win16::kernel::RunUntilIdle();
  ASSERT_TRUE(IsMenu(g.panelMenu));
  char text[64] = {};
  GetMenuString(GetSubMenu(g.panelMenu, 0), ID_CONTEXT_HELP, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "&Hj\xE4lp om panelkontroller...");
  Key(VK_DOWN);
  Key(VK_RETURN);
  EXPECT_EQ(g.log, "menu:2;context-help;");
  EXPECT_FALSE(IsMenu(g.panelMenu));  // destroyed with its CMenu
  Stop();
}

TEST_F(FrameTest, AcceleratorsOfTheFrameBecomeCommandsOnTheirRoute) {
  Start();
  Key(VK_DELETE);                // the frame's own handler
  KeyWith(VK_CONTROL, 'N');      // on to the application
  Key(VK_F1);                    // nobody handles it: nothing happens
  EXPECT_EQ(g.log, "erase;new;");

  // A command that is a menu item asks its update handler first: while
  // the item is disabled its key does nothing.
  g.log.clear();
  KeyWith(VK_CONTROL, 'P');
  EXPECT_EQ(g.log, "");
  g.playEnabled = TRUE;
  KeyWith(VK_CONTROL, 'P');
  EXPECT_EQ(g.log, "play;");
  Stop();
}

TEST_F(FrameTest, AFileDroppedOnTheFrameOpensAsTheDocument) {
  Start();
  ASSERT_TRUE(win16::shell::DropFiles(g.frame, {"C:\\FILMER\\RESA.KGM", "C:\\FILMER\\FEST.KGM"}, POINT{10, 10}));
  win16::kernel::RunUntilIdle();
  EXPECT_EQ(g.log, "open:C:\\FILMER\\RESA.KGM;");  // the first one only
  Stop();
}

TEST_F(FrameTest, HelpGoesToTheViewerWithTheProgramsHelpFile) {
  win16::user::HelpLog().clear();
  Start();
  static HWND frame;
  frame = g.frame;
  InTask([] {
    AfxGetApp()->WinHelp(1330, HELP_CONTEXT);
    CWnd::FromHandle(frame)->WinHelp(0, HELP_INDEX);
    // A key search takes the far address of its key.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 16);
    auto* key = static_cast<char*>(GlobalLock(block));
    std::strcpy(key, "film");
    AfxGetApp()->WinHelp(MAKELONG(OFFSETOF(key), SELECTOROF(key)), HELP_PARTIALKEY);
    GlobalUnlock(block);
    GlobalFree(block);
  });
  const auto& log = win16::user::HelpLog();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[2].command, static_cast<UINT>(HELP_PARTIALKEY));
  EXPECT_EQ(log[2].key, "film");
  EXPECT_EQ(log[0].hwnd, g.frame);
  EXPECT_EQ(log[0].file, "KINOGLYF.HLP");
  EXPECT_EQ(log[0].command, static_cast<UINT>(HELP_CONTEXT));
  EXPECT_EQ(log[0].data, 1330u);
  EXPECT_EQ(log[1].command, static_cast<UINT>(HELP_INDEX));
  Stop();
}


using ResourceTest = UiTest;

TEST_F(ResourceTest, ABitmapResourceLoadsAsADeviceBitmap) {
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.LoadBitmap(IDB_PANEL));
  BITMAP info{};
  ASSERT_EQ(GetObject(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmWidth, 2);
  EXPECT_EQ(info.bmHeight, 2);
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CBitmap* old = dc.SelectObject(&bitmap);
  EXPECT_EQ(dc.GetPixel(0, 0), RGB(255, 0, 0));  // the file's rows run bottom up
  EXPECT_EQ(dc.GetPixel(1, 0), RGB(0, 255, 0));
  EXPECT_EQ(dc.GetPixel(0, 1), RGB(0, 0, 255));
  EXPECT_EQ(dc.GetPixel(1, 1), RGB(255, 255, 255));
  dc.SelectObject(old);
  CBitmap missing;
  EXPECT_FALSE(missing.LoadBitmap(4711));
}

// A view that makes its window once with the framework's class, takes
// that class's information for a class of its own, destroys the window
// and makes it again.
int g_viewsAlive = 0;

class CRemadeView : public CView {
  DECLARE_DYNCREATE(CRemadeView)
 public:
  CRemadeView() { ++g_viewsAlive; }
  ~CRemadeView() override { --g_viewsAlive; }
  void OnDraw(CDC*) override {}
  int OnCreate(CREATESTRUCT* cs) {
    ++creates;
    return CView::OnCreate(cs);
  }
  BOOL Create(LPCSTR cls, LPCSTR name, DWORD style, const RECT& rect, CWnd* parent, UINT id,
              CCreateContext* context) override {
    if (!CView::Create(cls, name, style, rect, parent, id, context)) return FALSE;
    char first[80] = {};
    GetClassName(m_hWnd, first, sizeof first);
    WNDCLASS wc{};
    if (!GetClassInfo(AfxGetInstanceHandle(), first, &wc)) return FALSE;
    DestroyWindow();
    wc.lpszClassName = "CRemadeView";
    wc.hCursor = LoadCursor(0, IDC_CROSS);
    RegisterClass(&wc);
    return CView::Create("CRemadeView", name, style, rect, parent, id, context);
  }
  int creates = 0;
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CRemadeView, CView)
BEGIN_MESSAGE_MAP(CRemadeView, CView)
  ON_WM_CREATE()
END_MESSAGE_MAP()

class CPlainDoc : public CDocument {
  DECLARE_DYNCREATE(CPlainDoc)
};
IMPLEMENT_DYNCREATE(CPlainDoc, CDocument)

TEST_F(FrameTest, AViewThatRemakesItsWindowSurvivesTheFirstOne) {
  g_viewsAlive = 0;
  CWinApp app;
  app.AddDocTemplate(new CSingleDocTemplate(IDR_MAIN, RUNTIME_CLASS(CPlainDoc), RUNTIME_CLASS(CFrameWnd),
                                            RUNTIME_CLASS(CRemadeView)));
  app.OnFileNew();
  auto* frame = static_cast<CFrameWnd*>(app.m_pMainWnd);
  ASSERT_NE(frame, nullptr);
  auto* view = static_cast<CRemadeView*>(frame->GetActiveView());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(g_viewsAlive, 1);
  EXPECT_EQ(view->creates, 2);
  char cls[80] = {};
  GetClassName(view->m_hWnd, cls, sizeof cls);
  EXPECT_STREQ(cls, "CRemadeView");
  EXPECT_EQ(GetParent(view->m_hWnd), frame->m_hWnd);
  // The document knows the view once, and the view its document.
  CDocument* doc = frame->GetActiveDocument();
  ASSERT_NE(doc, nullptr);
  int views = 0;
  for (POSITION p = doc->GetFirstViewPosition(); p; doc->GetNextView(p)) ++views;
  EXPECT_EQ(views, 1);
  EXPECT_EQ(view->GetDocument(), doc);

  // Once made, the view goes with its window as every view does.
  frame->SendMessage(WM_CLOSE);
  EXPECT_EQ(g_viewsAlive, 0);
  EXPECT_EQ(app.m_pMainWnd, nullptr);
}

}  // namespace
