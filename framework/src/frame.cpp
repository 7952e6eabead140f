/*
 * Implements the view and frame windows and what passes between them. A frame builds its view
 * while handling WM_CREATE, from the context given as creation parameter, and the view adds itself
 * to the document in its own WM_CREATE. Commands try the active view, its document, the frame and
 * then the application, and popup menus query the same route before they show. Both classes delete
 * themselves when their window is gone, so they must be allocated with new. The main frame also
 * ends the message loop at that point.
 */
#include <framework/app.h>
#include <framework/document.h>
#include <framework/menu.h>

#include <win16.h>

#include "resources_internal.h"

IMPLEMENT_DYNAMIC(CView, CWnd)
IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

// ---- CView -------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CView, CWnd)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdateMessage)
END_MESSAGE_MAP()

CView::~CView() {
  // Undoes the AddView made in OnCreate, so the document keeps no pointer to a deleted view.
  if (m_pDocument) m_pDocument->RemoveView(this);
}

// The view's own message map wins over the document's; the document is asked only for what the
// view did not handle.
BOOL CView::OnCmdMsg(UINT id, int code, void* extra) {
  if (CWnd::OnCmdMsg(id, code, extra)) return TRUE;
  return m_pDocument && m_pDocument->OnCmdMsg(id, code, extra);
}

// The first update arrives with no sender and no hint, so an OnUpdate override must accept null
// for both.
void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

// Ignores the hints and redraws the whole client area, background included. A derived view can
// override this to repaint less.
void CView::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(TRUE); }

void CView::OnActivateView(BOOL, CView*, CView*) {}

// CreateView passes no class name, so views made by a frame get their window class here. A name
// given by the caller is left alone.
BOOL CView::PreCreateWindow(CREATESTRUCT& cs) {
  // The framework's view class: double clicks, arrow cursor, window colour.
  if (!cs.lpszClass) cs.lpszClass = AfxRegisterWndClass(0x0008, ::LoadCursor(0, IDC_ARROW), 5 + 1);
  return CWnd::PreCreateWindow(cs);
}

int CView::OnCreate(CREATESTRUCT* cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  // The creation parameter is read as a CCreateContext without a check, so whoever creates a view
  // must pass one or null.
  auto* context = static_cast<CCreateContext*>(cs->lpCreateParams);
  if (context && context->m_pCurrentDoc) context->m_pCurrentDoc->AddView(this);
  return 0;
}

void CView::OnPaint() {
  PAINTSTRUCT ps;
  ::BeginPaint(m_hWnd, &ps);
  // BeginPaint and EndPaint must enclose the drawing: BeginPaint validates the update region, and
  // without that Windows would keep sending WM_PAINT.
  OnDraw(fw::detail::Dc(ps.hdc));
  ::EndPaint(m_hWnd, &ps);
}

LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM) {
  OnInitialUpdate();
  return 0;
}

void CView::PostNcDestroy() {
  // While the frame is still inside CreateView, the frame deletes a failed view itself. The flag
  // prevents a second deletion from here.
  if (!m_bInCreateView) delete this;
}

// ---- CFrameWnd ---------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_WM_SIZE()
  ON_WM_INITMENUPOPUP()
  ON_WM_DROPFILES()
  ON_MESSAGE(WM_DDE_INITIATE, OnDDEInitiate)
  ON_MESSAGE(WM_DDE_EXECUTE, OnDDEExecute)
  ON_MESSAGE(WM_DDE_TERMINATE, OnDDETerminate)
END_MESSAGE_MAP()

BOOL CFrameWnd::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect,
                       CWnd* parent, LPCSTR menuName, DWORD exStyle, CCreateContext* context) {
  m_strTitle = windowName;
  if (!className) className = AfxRegisterWndClass(0, 0, 0, 0);
  HMENU menu = menuName ? ::LoadMenu(AfxGetResourceHandle(), menuName) : HMENU(0);
  // CreateEx takes a size where rect holds corners: left 10 and right 110 give a width of 100.
  if (!CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                rect.bottom - rect.top, parent ? parent->m_hWnd : 0, menu, context)) {
    if (menu) ::DestroyMenu(menu);
    return FALSE;
  }
  return TRUE;
}

// One resource id selects the title string, icon, menu and accelerator table.
BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context) {
  m_nIDHelp = resourceId;
  std::string title;
  fw::detail::LoadStringResource(resourceId, &title);
  // The frame's title is the template string's first part.
  CString full = title.c_str();
  // A string such as "Editor\nNotes" has its break at 6, so Left(6) gives "Editor". Without a
  // break the whole string is the title.
  int cut = full.Find('\n');
  CString windowTitle = cut >= 0 ? full.Left(cut) : full;
  LPCSTR cls = GetIconWndClass(style, resourceId);
  HMENU menu = ::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(resourceId));
  if (!CreateEx(0, cls, windowTitle, style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                CW_USEDEFAULT, parent ? parent->m_hWnd : 0, menu, context)) {
    if (menu) ::DestroyMenu(menu);
    return FALSE;
  }
  m_strTitle = windowTitle;
  LoadAccelTable(MAKEINTRESOURCE(resourceId));
  // With a context, the first update is left to InitialUpdateFrame, which sends the same message
  // once the document is ready.
  if (!context) SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE);
  return TRUE;
}

// Windows reads a small background brush value as a system colour index plus one, hence the + 1.
LPCSTR CFrameWnd::GetIconWndClass(DWORD, UINT resourceId) {
  HICON icon = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(resourceId));
  return AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, ::LoadCursor(0, IDC_ARROW),
                             COLOR_WINDOW + 1, icon);
}

BOOL CFrameWnd::LoadAccelTable(LPCSTR name) {
  // The first table loaded stays; a later call changes nothing and returns FALSE.
  if (m_hAccelTable) return FALSE;
  m_hAccelTable = ::LoadAccelerators(AfxGetResourceHandle(), name);
  return m_hAccelTable != 0;
}

int CFrameWnd::OnCreate(CREATESTRUCT* cs) {
  auto* context = static_cast<CCreateContext*>(cs->lpCreateParams);
  // Returning -1 makes window creation fail, so a frame whose requested view cannot be made does
  // not appear. No context, or one without a view class, gives a frame with no view.
  if (context && context->m_pNewViewClass && !CreateView(context)) return -1;
  return 0;
}

CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id) {
  CObject* made = context->m_pNewViewClass->CreateObject();
  // The class comes from run-time data, so the object is checked before the cast. Deleting a null
  // pointer does nothing.
  if (!made || !made->IsKindOf(RUNTIME_CLASS(CWnd))) {
    delete made;
    return nullptr;
  }
  auto* view = static_cast<CWnd*>(made);
  RECT client{0, 0, 0, 0};
  GetClientRect(&client);
  auto* asView = view->IsKindOf(RUNTIME_CLASS(CView)) ? static_cast<CView*>(view) : nullptr;
  // Until Create has succeeded, this function owns the view and PostNcDestroy must not delete it.
  if (asView) asView->m_bInCreateView = TRUE;
  BOOL ok = view->Create(nullptr, nullptr, WS_VISIBLE | WS_CHILD, client, this, id, context);
  if (!ok) {
    // The window may exist even though Create failed, so it goes first, while the object that
    // handles its messages is still alive.
    if (view->m_hWnd) view->DestroyWindow();
    delete view;  // no window to take it along
    return nullptr;
  }
  // From here on, destroying the window deletes the view.
  if (asView) asView->m_bInCreateView = FALSE;
  if (view->IsKindOf(RUNTIME_CLASS(CView))) SetActiveView(static_cast<CView*>(view), FALSE);
  return view;
}

// The member changes before the notifications, so OnActivateView handlers that ask the frame
// already see the new view. A null view clears the active one.
void CFrameWnd::SetActiveView(CView* view, BOOL notify) {
  CView* old = m_pViewActive;
  m_pViewActive = view;
  if (!notify) return;
  if (old) old->OnActivateView(FALSE, view, old);
  if (view) view->OnActivateView(TRUE, view, old);
}

CDocument* CFrameWnd::GetActiveDocument() {
  return m_pViewActive ? m_pViewActive->GetDocument() : nullptr;
}

void CFrameWnd::InitialUpdateFrame(CDocument* doc, BOOL makeVisible) {
  // Views load their data before the frame is shown, so the first paint has something to draw.
  SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE);
  OnUpdateFrameTitle(TRUE);
  (void)doc;
  if (makeVisible) {
    CWinApp* app = AfxGetApp();
    // Only the main window follows the show command given at start-up; other frames are simply
    // shown.
    int show = app && app->m_pMainWnd == this ? app->m_nCmdShow : SW_SHOW;
    ShowWindow(show);
    UpdateWindow();
    if (app) app->m_nCmdShow = -1;  // only the first showing takes the start-up command
  }
}

// A title "Editor" with document "Notes" reads "Editor - Notes". It is rebuilt from m_strTitle
// each time and m_strTitle stays unchanged, so repeated calls add nothing twice.
void CFrameWnd::OnUpdateFrameTitle(BOOL addToTitle) {
  if (!(GetStyle() & FWS_ADDTOTITLE)) return;
  CString title = m_strTitle;
  CDocument* doc = GetActiveDocument();
  if (addToTitle && doc) {
    if (!title.IsEmpty()) title += " - ";
    title += doc->GetTitle();
  }
  SetWindowText(title);
}

void CFrameWnd::RecalcLayout() {
  // WM_SIZE can arrive before there is a view or before the view has its window.
  if (!m_pViewActive || !m_pViewActive->m_hWnd) return;
  RECT client;
  GetClientRect(&client);
  m_pViewActive->MoveWindow(&client);
}

// The first TRUE ends the search, so a view can take over a command that the frame or application
// also handles.
BOOL CFrameWnd::OnCmdMsg(UINT id, int code, void* extra) {
  // The active view (and through it the document) first, then the frame,
  // then the application.
  if (m_pViewActive && m_pViewActive->OnCmdMsg(id, code, extra)) return TRUE;
  if (CWnd::OnCmdMsg(id, code, extra)) return TRUE;
  CWinApp* app = AfxGetApp();
  return app && app->OnCmdMsg(id, code, extra);
}

// TRUE tells the message loop that the key has become a command and must not be dispatched as
// well.
BOOL CFrameWnd::PreTranslateMessage(MSG* msg) {
  // Keys of the frame's accelerator table become its commands.
  if (msg->message >= 0x0100 && msg->message <= 0x0108 && m_hAccelTable)
    return ::TranslateAccelerator(m_hWnd, m_hAccelTable, msg) != 0;
  return FALSE;
}

void CFrameWnd::OnClose() {
  CDocument* doc = GetActiveDocument();
  // The document can refuse, for example over unsaved changes, and the frame then stays open.
  if (doc && !doc->CanCloseFrame(this)) return;
  CWinApp* app = AfxGetApp();
  // The handle is copied because closing the documents may delete this object; after that, only
  // the local copy may be used to find out.
  HWND self = m_hWnd;
  if (app && app->m_pMainWnd == this) {
    // The main window's end is the program's: every document closes, and
    // with it this frame (which is then deleted).
    app->CloseAllDocuments(FALSE);
    if (!::IsWindow(self)) return;
  } else if (doc) {
    // The document's closing deals with its frames, so the function returns without touching a
    // member.
    doc->OnCloseDocument();
    return;
  }
  DestroyWindow();
}

void CFrameWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  if (type != 1) RecalcLayout();  // not when minimised
}

namespace {

// What an update handler asks of a menu item, done on the item itself.
class CMenuItemCmdUI : public CCmdUI {
 public:
  // Items are addressed by position, because m_nIndex is the loop counter of OnInitMenuPopup.
  void Enable(BOOL on) override {
    CCmdUI::Enable(on);
    m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (on ? 0 : MF_GRAYED));
  }
  void SetCheck(int check) override {
    m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : 0));
  }
  void SetText(LPCSTR text) override {
    // The item keeps its id and its enabled and checked state.
    UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
    // ModifyMenu replaces all flags of the item, so whatever is not passed here is lost.
    m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | state, m_nID, text);
  }
};

}  // namespace

void CFrameWnd::OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu) {
  CWnd::OnInitMenuPopup(popup, index, sysMenu);
  if (sysMenu || !popup) return;
  // Each command item asks the command route whether it is enabled,
  // checked, and what it reads.
  CMenuItemCmdUI state;
  state.m_pMenu = popup;
  state.m_hMenu = popup->m_hMenu;
  state.m_nIndexMax = popup->GetMenuItemCount();
  // GetMenuItemCount returns -1 on failure, which as an unsigned limit would make the loop run
  // almost without end.
  if (state.m_nIndexMax == static_cast<UINT>(-1)) return;
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
    state.m_nID = popup->GetMenuItemID(static_cast<int>(state.m_nIndex));
    if (state.m_nID == 0 || state.m_nID == 0xFFFF) continue;  // separator, popup
    state.DoUpdate(this, m_bAutoMenuEnable);
  }
}

void CFrameWnd::OnDropFiles(HANDLE drop) {
  // The first file dropped opens as the document.
  char path[260] = {};
  // The path must be copied out before DragFinish frees the drop's memory. A zero length means
  // that no name was obtained, and nothing is opened.
  UINT n = ::DragQueryFile(drop, 0, path, static_cast<UINT>(sizeof path));
  ::DragFinish(drop);
  SetActiveWindow();
  CWinApp* app = AfxGetApp();
  if (n && app) app->OpenDocumentFile(path);
}

namespace {

// The DDE service of the application: its program's name.
CString ServiceName(const CWinApp* app) {
  if (app->m_pszExeName) return app->m_pszExeName;
  char path[260] = {};
  ::GetModuleFileName(app->m_hInstance, path, sizeof path);
  CString name = path;
  // For C:\APPS\EDIT.EXE the last backslash is at 7, so Mid(8) gives "EDIT.EXE" and the cut at the
  // dot gives "EDIT". Without a backslash, -1 + 1 keeps the whole name.
  name = name.Mid(name.ReverseFind('\\') + 1);
  int dot = name.Find('.');
  return dot >= 0 ? name.Left(dot) : name;
}

CString AtomName(ATOM atom) {
  char name[256] = {};
  ::GlobalGetAtomName(atom, name, sizeof name);
  return name;
}
}  // namespace

// Staying silent is how a DDE server declines, so each mismatch just returns 0. A zero atom is a
// wildcard that matches any service or topic. The acknowledgement is sent, not posted, because the
// client collects answers while its own send is still running.
LRESULT CFrameWnd::OnDDEInitiate(WPARAM client, LPARAM atoms) {
  CWinApp* app = AfxGetApp();
  if (!app || app->m_pMainWnd != this || !app->IsShellOpenEnabled()) return 0;
  CString service = ServiceName(app);
  ATOM appAtom = LOWORD(atoms), topicAtom = HIWORD(atoms);
  if (appAtom && AtomName(appAtom).CompareNoCase(service) != 0) return 0;
  if (topicAtom && AtomName(topicAtom).CompareNoCase("system") != 0) return 0;
  // The reply carries new atoms, which the client deletes.
  ::SendMessage(static_cast<HWND>(client), WM_DDE_ACK, m_hWnd,
                MAKELONG(::GlobalAddAtom(service), ::GlobalAddAtom("system")));
  return 0;
}

LRESULT CFrameWnd::OnDDEExecute(WPARAM client, LPARAM commands) {
  HGLOBAL block = HIWORD(commands);
  CString text;
  // If the block cannot be locked, the text stays empty and the client still gets its answer.
  if (auto* p = static_cast<const char*>(::GlobalLock(block))) {
    // The commands end at their terminator or at the block's end.
    DWORD size = ::GlobalSize(block);
    DWORD n = 0;
    while (n < size && p[n]) ++n;
    text = CString(p, static_cast<int>(n));
    ::GlobalUnlock(block);
  }
  CWinApp* app = AfxGetApp();
  // The text was copied, so the block is already unlocked while the command runs. The same block
  // handle travels back in the acknowledgement, which lets the client free it.
  BOOL done = app && app->OnDDECommand(text.GetBuffer(text.GetLength()));
  text.ReleaseBuffer();
  ::PostMessage(static_cast<HWND>(client), WM_DDE_ACK, m_hWnd,
                MAKELONG(done ? DDE_FACK : 0, block));
  return 0;
}

// Each side of a DDE conversation must post a terminate, so the client's is answered with one.
LRESULT CFrameWnd::OnDDETerminate(WPARAM client, LPARAM) {
  ::PostMessage(static_cast<HWND>(client), WM_DDE_TERMINATE, m_hWnd, 0);
  return 0;
}

void CFrameWnd::PostNcDestroy() {
  CWinApp* app = AfxGetApp();
  if (app && app->m_pMainWnd == this) {
    // Cleared before the deletion so that the application is not left pointing at a dead frame.
    app->m_pMainWnd = nullptr;
    ::PostQuitMessage(0);
  }
  // Must stay last, as no member may be used afterwards.
  delete this;
}
