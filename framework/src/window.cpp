/*
 * Ties window handles to CWnd objects and carries messages from the platform to their handlers.
 * Attach enters an object in a permanent map; FrameworkWndProc looks the handle up there, or binds
 * the object that CreateEx left in t_creating, and calls WindowProc. The message map and OnCommand
 * get the first try, and DefWindowProc takes what they leave. Handles without an object of their
 * own get temporary wrappers, which go when a session resets. The message in progress is kept in
 * t_current, so that Default can pass it on with its original parameters.
 */
#include <cstdio>
#include <map>
#include <string>

#include <framework/app.h>
#include <framework/gdiobjects.h>
#include <framework/menu.h>
#include <win16/task.h>
#include <framework/window.h>

#include <win16.h>

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

namespace {

// Objects bound by Attach. The map does not own them; Detach takes the entry out.
std::map<HWND, CWnd*>& Permanent() {
  static std::map<HWND, CWnd*> map;
  return map;
}
// Wrappers made by FromHandle. The map owns them until DeleteTempMap.
std::map<HWND, CWnd*>& Temporary() {
  static std::map<HWND, CWnd*> map;
  return map;
}

// The object whose window CreateEx is making: its first message binds it.
thread_local CWnd* t_creating = nullptr;
// The message each nested WindowProc is handling, innermost last.
thread_local MSG t_current{};

// The handles of an ended session mean nothing: their temporary wrappers go.
void DeleteTemporaries() {
  CWnd::DeleteTempMap();
  CDC::DeleteTempMap();
  CGdiObject::DeleteTempMap();
  CMenu::DeleteTempMap();
}
// The comma expression lets a constant's initialiser make the registration call during static
// initialisation.
const bool g_resetHook = (win16::kernel::AddSessionResetHook(&DeleteTemporaries), true);

}  // namespace

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::~CWnd() {
  // Just the object registered for the handle destroys the window; a temporary wrapper leaves it
  // alone. Testing count first keeps the index from inserting an entry.
  if (m_hWnd && Permanent().count(m_hWnd) && Permanent()[m_hWnd] == this) {
    HWND h = m_hWnd;
    // Detaching first matters: messages sent while the window is destroyed then find no object and
    // go to the default procedure, not to a half-destroyed CWnd.
    Detach();
    ::DestroyWindow(h);
  }
}

// Makes no wrapper: null means that no object is attached to the handle.
CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
  auto it = Permanent().find(hwnd);
  return it == Permanent().end() ? nullptr : it->second;
}

CWnd* CWnd::FromHandle(HWND hwnd) {
  if (!hwnd) return nullptr;
  // The permanent object wins even if a temporary wrapper was made for the handle earlier.
  if (CWnd* w = FromHandlePermanent(hwnd)) return w;
  CWnd*& temp = Temporary()[hwnd];
  if (!temp) {
    temp = new CWnd;
    temp->m_hWnd = hwnd;
  }
  return temp;
}

void CWnd::DeleteTempMap() {
  for (auto& [h, w] : Temporary()) {
    // With its handle zeroed, the wrapper's destructor stops at its first test and does not touch
    // the window.
    w->m_hWnd = 0;
    delete w;
  }
  Temporary().clear();
}

BOOL CWnd::Attach(HWND hwnd) {
  // An object that already has a window must be detached before it can take another.
  if (!hwnd || m_hWnd) return FALSE;
  m_hWnd = hwnd;
  Permanent()[hwnd] = this;
  return TRUE;
}

// Gives up the window without destroying it; the caller gets the handle, or 0 if there was none.
HWND CWnd::Detach() {
  HWND h = m_hWnd;
  if (h) {
    auto it = Permanent().find(h);
    // Another object may have attached to the same handle since, and its entry must stay.
    if (it != Permanent().end() && it->second == this) Permanent().erase(it);
    // A subclassed window gets its own procedure back.
    if (m_pfnSuper && ::IsWindow(h)) ::SetWindowLong(h, GWL_WNDPROC, static_cast<LONG>(m_pfnSuper));
  }
  m_pfnSuper = 0;
  m_hWnd = 0;
  return h;
}

BOOL CWnd::SubclassWindow(HWND hwnd) {
  // The object must be in the map before the procedure is swapped, so that the first message to
  // reach FrameworkWndProc finds it.
  if (!Attach(hwnd)) return FALSE;
  m_pfnSuper = static_cast<DWORD>(::SetWindowLong(hwnd, GWL_WNDPROC, FARPROC(WNDPROC(&FrameworkWndProc))));
  // A window that already ran FrameworkWndProc has no other procedure to fall back on. Keeping
  // this address would make DefWindowProc call back into FrameworkWndProc without end.
  if (m_pfnSuper == WNDPROC(&FrameworkWndProc).Address()) m_pfnSuper = 0;
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  HWND item = ::GetDlgItem(parent->m_hWnd, static_cast<int>(id));
  return item && SubclassWindow(item);
}

// Overrides may edit the structure before the window is made, and FALSE cancels the creation.
BOOL CWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menuOrId, LPVOID param) {
  CREATESTRUCT cs{};
  cs.dwExStyle = exStyle;
  cs.lpszClass = className;
  cs.lpszName = windowName;
  cs.style = static_cast<LONG>(style);
  // Position and size keep their low 16 bits as signed values: 0x8000 becomes -32768.
  cs.x = static_cast<int16_t>(x);
  cs.y = static_cast<int16_t>(y);
  cs.cx = static_cast<int16_t>(width);
  cs.cy = static_cast<int16_t>(height);
  cs.hwndParent = parent;
  cs.hMenu = menuOrId;
  cs.hInstance = AfxGetInstanceHandle();
  cs.lpCreateParams = param;
  // From here on the values come from cs and not from the parameters, so changes made by
  // PreCreateWindow take effect.
  if (!PreCreateWindow(cs)) return FALSE;

  // Creation can nest, as when a handler makes a child window while its parent is still being
  // created. The outer object is put back afterwards.
  CWnd* outer = t_creating;
  t_creating = this;
  HWND h = ::CreateWindowEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style),
                            cs.x, cs.y, cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance,
                            cs.lpCreateParams);
  t_creating = outer;
  if (!h) return FALSE;
  // A window class of its own (a control's) never called the framework's
  // procedure while being made: bind it now.
  if (m_hWnd != h) {
    // Attach, which SubclassWindow calls, refuses an object that still holds a handle.
    Detach();
    SubclassWindow(h);
  }
  return TRUE;
}

BOOL CWnd::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                  UINT id, CCreateContext* context) {
  // The platform takes a size rather than a right and bottom edge, and for a child window the menu
  // argument carries the control id. The context travels as the creation parameter.
  return CreateEx(0, className, windowName, style | WS_CHILD, rect.left, rect.top,
                  rect.right - rect.left, rect.bottom - rect.top, parent ? parent->m_hWnd : 0,
                  static_cast<HMENU>(id), context);
}

BOOL CWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  // The handle is not cleared here: FrameworkWndProc detaches the object when WM_NCDESTROY
  // arrives.
  return ::DestroyWindow(m_hWnd);
}

LRESULT FrameworkWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
  // During CreateEx the first message arrives before CreateWindowEx has returned the handle, so
  // the object is bound here. Later messages find it in the permanent map.
  if (!wnd && t_creating) {
    wnd = t_creating;
    wnd->Attach(hwnd);
  }
  // Reached, for example, by a window whose object was detached in its destructor.
  if (!wnd) return ::DefWindowProc(hwnd, message, wParam, lParam);

  // A handler that sends a message re-enters this function. Restoring the outer message afterwards
  // keeps a later Default in that handler from passing on the inner one.
  MSG saved = t_current;
  t_current = MSG{hwnd, message, wParam, lParam, 0, {0, 0}};
  LRESULT result = 0;
  try {
    result = wnd->WindowProc(message, wParam, lParam);
  } catch (CException* e) {
    // An exception must not leave the window procedure into USER.
    CWinApp* app = AfxGetApp();
    // Without an application object the message simply yields 0.
    result = app ? app->ProcessWndProcException(e, &t_current) : 0;
    // The exception ends here, so its pointer must not be used after ProcessWndProcException
    // returns.
    e->Delete();
  }
  t_current = saved;

  // WM_NCDESTROY is the last message a window gets. The map is asked again because the handler may
  // already have detached the object.
  if (message == WM_NCDESTROY && CWnd::FromHandlePermanent(hwnd) == wnd) {
    wnd->Detach();
    // This must stay the last use of wnd, since an override may delete the object.
    wnd->PostNcDestroy();
  }
  return result;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // A FALSE from OnWndMsg means that nobody handled the message, and result is then taken from the
  // default processing.
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // Commands are routed by id and notification code through OnCommand, not looked up by message
  // number. An unhandled one returns FALSE and so reaches DefWindowProc.
  if (message == WM_COMMAND) {
    if (OnCommand(wParam, lParam)) {
      *result = 0;
      return TRUE;
    }
    return FALSE;
  }
  const FW_MSGMAP_ENTRY* e = FindMessageEntry(message);
  if (!e) return FALSE;
  *result = e->thunk(this, wParam, lParam, nullptr);
  return TRUE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A subclassed window falls back on the procedure it had before, which keeps a control's own
  // behaviour working.
  if (m_pfnSuper) return ::CallWindowProc(static_cast<LONG>(m_pfnSuper), m_hWnd, message, wParam, lParam);
  return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

// Resends the message as it arrived: a handler that alters its own arguments does not change what
// the default processing sees.
LRESULT CWnd::Default() {
  return DefWindowProc(t_current.message, t_current.wParam, t_current.lParam);
}

// The pointer is to the thread's single record, which nested messages overwrite for their
// duration. Copy the record to keep it.
const MSG* CWnd::GetCurrentMessage() { return &t_current; }

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Win16 packing: id in wParam, the control in the low word of lParam
  // and its notification in the high word; a menu or accelerator has no
  // control and is a plain command.
  UINT id = wParam;
  // For example, lParam 0x03000120 gives control 0x0120 and code 0x0300.
  HWND control = LOWORD(lParam);
  int code = control ? static_cast<int>(HIWORD(lParam)) : CN_COMMAND;
  return OnCmdMsg(id, code, nullptr);
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::SendMessage(m_hWnd, message, wParam, lParam);
}
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::PostMessage(m_hWnd, message, wParam, lParam);
}

// Each child gets the message before its own children do; without deep, the direct children alone
// get it.
void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL deep) {
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    ::SendMessage(child, message, wParam, lParam);
    if (deep) {
      // A local object borrows the handle for the recursion, so no map entry is made. The handle
      // is taken back before the destructor runs.
      CWnd w;
      w.m_hWnd = child;
      w.SendMessageToDescendants(message, wParam, lParam, TRUE);
      w.m_hWnd = 0;
    }
  }
}

BOOL CWnd::ShowWindow(int cmd) { return ::ShowWindow(m_hWnd, cmd); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
BOOL CWnd::IsIconic() const { return ::IsIconic(m_hWnd); }
BOOL CWnd::EnableWindow(BOOL enable) { return ::EnableWindow(m_hWnd, enable); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }
// A null rectangle stands for the whole client area.
void CWnd::Invalidate(BOOL erase) { ::InvalidateRect(m_hWnd, nullptr, erase); }
void CWnd::InvalidateRect(LPCRECT rect, BOOL erase) { ::InvalidateRect(m_hWnd, rect, erase); }
void CWnd::ValidateRect(LPCRECT rect) { ::ValidateRect(m_hWnd, rect); }
void CWnd::GetWindowRect(LPRECT rect) const { ::GetWindowRect(m_hWnd, rect); }
void CWnd::GetClientRect(LPRECT rect) const { ::GetClientRect(m_hWnd, rect); }
void CWnd::ClientToScreen(LPPOINT point) const { ::ClientToScreen(m_hWnd, point); }
void CWnd::ScreenToClient(LPPOINT point) const { ::ScreenToClient(m_hWnd, point); }
// The two corners are converted as points, which relies on left, top and right, bottom lying in
// memory like the x and y of a POINT.
void CWnd::ClientToScreen(LPRECT rect) const {
  ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&rect->left));
  ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&rect->right));
}
void CWnd::ScreenToClient(LPRECT rect) const {
  ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&rect->left));
  ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&rect->right));
}
void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
  ::MoveWindow(m_hWnd, x, y, width, height, repaint);
}
void CWnd::MoveWindow(LPCRECT r, BOOL repaint) {
  MoveWindow(r->left, r->top, r->right - r->left, r->bottom - r->top, repaint);
}
// These stand for places in the window order, not for real windows; SetWindowPos reads just their
// handle values.
const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
  // Null passes handle 0, the same value as HWND_TOP, so SWP_NOZORDER is needed to keep the order.
  return ::SetWindowPos(m_hWnd, insertAfter ? insertAfter->m_hWnd : HWND(0), x, y, cx, cy, flags);
}
void CWnd::SetWindowText(LPCSTR text) { ::SetWindowText(m_hWnd, text); }
int CWnd::GetWindowText(LPSTR buffer, int size) const { return ::GetWindowText(m_hWnd, buffer, size); }
void CWnd::GetWindowText(CString& text) const {
  // The length leaves out the terminator, hence the extra character in the buffer. ReleaseBuffer
  // then measures the text actually written.
  int n = GetWindowTextLength();
  ::GetWindowText(m_hWnd, text.GetBuffer(n + 1), n + 1);
  text.ReleaseBuffer();
}
int CWnd::GetWindowTextLength() const { return ::GetWindowTextLength(m_hWnd); }
// This and the other lookups through FromHandle may return a temporary wrapper, so the pointer
// should not be kept beyond DeleteTempMap.
CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
CWnd* CWnd::GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
// Returns the window that had the focus before, or null.
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
CWnd* CWnd::SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
LONG CWnd::GetStyle() const { return ::GetWindowLong(m_hWnd, GWL_STYLE); }
LONG CWnd::GetExStyle() const { return ::GetWindowLong(m_hWnd, GWL_EXSTYLE); }
BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
  DWORD style = static_cast<DWORD>(GetStyle());
  // Removal comes before addition, so a bit named in both ends up set. Style 0x50000000 with
  // remove 0x10000000 and add 0x00800000 becomes 0x40800000.
  DWORD changed = (style & ~remove) | add;
  if (changed == style) return FALSE;
  ::SetWindowLong(m_hWnd, GWL_STYLE, static_cast<LONG>(changed));
  // Flags such as SWP_FRAMECHANGED make the window take note of the new style; the fixed flags
  // hold its size, place, order and activation. With 0 the style is stored and nothing else
  // happens.
  if (flags)
    ::SetWindowPos(m_hWnd, 0, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
  return TRUE;
}
// The third argument is ignored: with no callback given, the timer reports through WM_TIMER.
UINT CWnd::SetTimer(UINT id, UINT elapse, void*) { return ::SetTimer(m_hWnd, id, elapse, nullptr); }
BOOL CWnd::KillTimer(UINT id) { return ::KillTimer(m_hWnd, id); }
CFrameWnd* CWnd::GetParentFrame() const {
  // The search starts at the parent, so a frame does not find itself. Temporary wrappers are plain
  // CWnd objects and fail the class test, and the walk goes on past them.
  for (CWnd* w = GetParent(); w; w = w->GetParent())
    if (w->IsKindOf(RUNTIME_CLASS(CFrameWnd))) return static_cast<CFrameWnd*>(w);
  return nullptr;
}
int CWnd::MessageBox(LPCSTR text, LPCSTR caption, UINT type) {
  // A null caption becomes the application's name, or an empty one when there is no application.
  if (!caption) caption = AfxGetApp() ? AfxGetApp()->m_pszAppName : "";
  return ::MessageBox(m_hWnd, text, caption, type);
}
void CWnd::WinHelp(DWORD data, UINT command) {
  if (CWinApp* app = AfxGetApp()) app->WinHelp(data, command);
}

// Every handler of a message map entry defaults to USER's processing.
int CWnd::OnCreate(CREATESTRUCT*) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }
void CWnd::OnPaint() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }
void CWnd::OnMenuSelect(UINT, UINT, HMENU) { Default(); }
void CWnd::OnEnterIdle(UINT, CWnd*) { Default(); }
void CWnd::OnPaletteChanged(CWnd*) { Default(); }
BOOL CWnd::OnQueryNewPalette() { return static_cast<BOOL>(Default()); }
UINT CWnd::OnNcHitTest(CPoint) { return static_cast<UINT>(Default()); }
void CWnd::OnNcLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnNcRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnTimer(UINT) { Default(); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return static_cast<HBRUSH>(Default()); }
void CWnd::OnDrawItem(int, DRAWITEMSTRUCT*) { Default(); }
void CWnd::OnMeasureItem(int, MEASUREITEMSTRUCT*) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
UINT CWnd::OnGetDlgCode() { return static_cast<UINT>(Default()); }
void CWnd::OnNcPaint() { Default(); }
void CWnd::OnNcMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnSysColorChange() { Default(); }
void CWnd::OnCancelMode() { Default(); }
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) { return static_cast<int>(Default()); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnDropFiles(HANDLE) { Default(); }

namespace fw::detail {
CWnd* Wnd(HWND hwnd) { return CWnd::FromHandle(hwnd); }
CDC* Dc(HDC dc) { return CDC::FromHandle(dc); }
}  // namespace fw::detail

// Builds the class name from the four values, so equal arguments share one class: style 3, cursor
// 0x12, background 6 and icon 0 give "Fw:3:12:6:0".
LPCSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon) {
  // Returned names point into this map. Its entries are not erased or moved, so the pointers
  // outlive the call.
  static std::map<std::string, std::string> names;
  char name[64];
  std::snprintf(name, sizeof name, "Fw:%x:%x:%x:%x", classStyle, cursor, background, icon);
  auto it = names.emplace(name, name).first;
  // The class may be gone with an ended session: look again each time.
  WNDCLASS existing{};
  if (::GetClassInfo(AfxGetInstanceHandle(), name, &existing)) return it->second.c_str();
  WNDCLASS wc{};
  wc.style = classStyle;
  wc.lpfnWndProc = WNDPROC(&FrameworkWndProc);
  wc.hInstance = AfxGetInstanceHandle();
  wc.hIcon = icon;
  wc.hCursor = cursor;
  wc.hbrBackground = background;
  wc.lpszClassName = it->second.c_str();
  // Null tells the caller that registration failed.
  if (!::RegisterClass(&wc)) return nullptr;
  return it->second.c_str();
}
