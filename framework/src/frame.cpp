#include <framework/app.h>
#include <framework/document.h>

#include "resources_internal.h"
#include "user_api.h"

IMPLEMENT_DYNAMIC(CView, CWnd)
IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

// ---- CView -------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CView, CWnd)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdateMessage)
END_MESSAGE_MAP()

CView::~CView() {
  if (m_pDocument) m_pDocument->RemoveView(this);
}

BOOL CView::OnCmdMsg(UINT id, int code, void* extra) {
  if (CWnd::OnCmdMsg(id, code, extra)) return TRUE;
  return m_pDocument && m_pDocument->OnCmdMsg(id, code, extra);
}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(TRUE); }

void CView::OnActivateView(BOOL, CView*, CView*) {}

int CView::OnCreate(CREATESTRUCT* cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  auto* context = static_cast<CCreateContext*>(cs->lpCreateParams);
  if (context && context->m_pCurrentDoc) context->m_pCurrentDoc->AddView(this);
  return 0;
}

void CView::OnPaint() {
  PAINTSTRUCT ps;
  ::BeginPaint(m_hWnd, &ps);
  OnDraw(fw::detail::Dc(ps.hdc));
  ::EndPaint(m_hWnd, &ps);
}

LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM) {
  OnInitialUpdate();
  return 0;
}

void CView::PostNcDestroy() { delete this; }

// ---- CFrameWnd ---------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_WM_SIZE()
  ON_WM_INITMENUPOPUP()
  ON_WM_DROPFILES()
END_MESSAGE_MAP()

BOOL CFrameWnd::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect,
                       CWnd* parent, LPCSTR, DWORD exStyle, CCreateContext* context) {
  m_strTitle = windowName;
  if (!className) className = AfxRegisterWndClass(0, 0, 0, 0);
  return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, parent ? parent->m_hWnd : 0, 0, context);
}

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context) {
  m_nIDHelp = resourceId;
  std::string title;
  fw::detail::LoadStringResource(resourceId, &title);
  // The frame's title is the template string's first part.
  CString full = title.c_str();
  int cut = full.Find('\n');
  CString windowTitle = cut >= 0 ? full.Left(cut) : full;
  HICON icon = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(resourceId));
  LPCSTR cls = AfxRegisterWndClass(0x0003, ::LoadCursor(0, IDC_ARROW), 0, icon);
  RECT rect{CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};
  if (!CreateEx(0, cls, windowTitle, style, rect.left, rect.top, CW_USEDEFAULT, CW_USEDEFAULT,
                parent ? parent->m_hWnd : 0, 0, context))
    return FALSE;
  m_strTitle = windowTitle;
  if (!context) SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE);
  return TRUE;
}

int CFrameWnd::OnCreate(CREATESTRUCT* cs) {
  auto* context = static_cast<CCreateContext*>(cs->lpCreateParams);
  if (context && context->m_pNewViewClass && !CreateView(context)) return -1;
  return 0;
}

CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id) {
  CObject* made = context->m_pNewViewClass->CreateObject();
  if (!made || !made->IsKindOf(RUNTIME_CLASS(CWnd))) {
    delete made;
    return nullptr;
  }
  auto* view = static_cast<CWnd*>(made);
  RECT client{0, 0, 0, 0};
  GetClientRect(&client);
  if (!view->Create(nullptr, nullptr, WS_VISIBLE | WS_CHILD, client, this, id, context)) {
    delete view;  // never got a window, so PostNcDestroy will not run
    return nullptr;
  }
  if (view->IsKindOf(RUNTIME_CLASS(CView))) SetActiveView(static_cast<CView*>(view), FALSE);
  return view;
}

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
  SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE);
  OnUpdateFrameTitle(TRUE);
  (void)doc;
  if (makeVisible) {
    CWinApp* app = AfxGetApp();
    int show = app && app->m_pMainWnd == this ? app->m_nCmdShow : SW_SHOW;
    ShowWindow(show);
    UpdateWindow();
    if (app) app->m_nCmdShow = -1;  // only the first showing takes the start-up command
  }
}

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
  if (!m_pViewActive || !m_pViewActive->m_hWnd) return;
  RECT client;
  GetClientRect(&client);
  m_pViewActive->MoveWindow(&client);
}

BOOL CFrameWnd::OnCmdMsg(UINT id, int code, void* extra) {
  // The active view (and through it the document) first, then the frame,
  // then the application.
  if (m_pViewActive && m_pViewActive->OnCmdMsg(id, code, extra)) return TRUE;
  if (CWnd::OnCmdMsg(id, code, extra)) return TRUE;
  CWinApp* app = AfxGetApp();
  return app && app->OnCmdMsg(id, code, extra);
}

BOOL CFrameWnd::PreTranslateMessage(MSG*) { return FALSE; }

void CFrameWnd::OnClose() {
  CDocument* doc = GetActiveDocument();
  if (doc && !doc->CanCloseFrame(this)) return;
  CWinApp* app = AfxGetApp();
  if (app && app->m_pMainWnd == this) {
    // The main window's end is the program's: every document closes.
    app->CloseAllDocuments(FALSE);
    if (!m_hWnd) return;
  } else if (doc) {
    doc->OnCloseDocument();
    return;
  }
  DestroyWindow();
}

void CFrameWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  if (type != 1) RecalcLayout();  // not when minimised
}

void CFrameWnd::OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu) {
  CWnd::OnInitMenuPopup(popup, index, sysMenu);
}

void CFrameWnd::OnDropFiles(HANDLE drop) { CWnd::OnDropFiles(drop); }

void CFrameWnd::PostNcDestroy() {
  CWinApp* app = AfxGetApp();
  if (app && app->m_pMainWnd == this) {
    app->m_pMainWnd = nullptr;
    ::PostQuitMessage(0);
  }
  delete this;
}
