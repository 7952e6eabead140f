// CWnd and the window classes built on it.
//
// A CWnd is bound to one HWND. Windows made through the framework (Create,
// CreateEx) run the framework's window procedure from their first message;
// other windows (controls, dialog items) are subclassed when attached with
// SubclassWindow. The procedure hands each message to WindowProc, which
// searches the message maps (OnWndMsg) and falls back to DefWindowProc.
#pragma once

#include "cmdtarget.h"
#include "cstring.h"
#include "geometry.h"

// Wraps a window handle in an object and turns raw window messages into typed member calls. An
// ON_WM_ macro puts a message number and a thunk, instantiated for one handler, into a class's
// message map. When the map search picks that entry, the thunk unpacks wParam and lParam by their
// Win16 layout, wraps window, menu and DC handles where the handler wants objects, and passes back
// the handler's result or a fixed value. Macro, thunk and handler signature therefore have to
// change together. The window operations work on m_hWnd, so the window must exist before they are
// used.
struct MSG;
struct CREATESTRUCT;
struct MINMAXINFO;
struct DRAWITEMSTRUCT;
struct MEASUREITEMSTRUCT;
class CMenu;
class CDC;
class CScrollBar;
class CDocument;
class CView;
class CFrameWnd;
struct CCreateContext;

class CWnd : public CCmdTarget {
  DECLARE_DYNCREATE(CWnd)
 public:
  CWnd() = default;
  ~CWnd() override;

  // The places in the z-order SetWindowPos takes besides a window.
  static const CWnd wndTop;
  // These four are not real windows: their m_hWnd holds a special value that SetWindowPos
  // understands. Do not call other window operations on them.
  static const CWnd wndBottom;
  static const CWnd wndTopMost;
  static const CWnd wndNoTopMost;

  // Zero until a window is created or attached.
  HWND m_hWnd = 0;
  operator HWND() const { return m_hWnd; }  // NOLINT
  HWND GetSafeHwnd() const { return m_hWnd; }

  // The object bound to a window; for a window without one, a temporary
  // object that the application deletes when it is next idle.
  static CWnd* FromHandle(HWND hwnd);
  // The bound object, or null.
  static CWnd* FromHandlePermanent(HWND hwnd);
  // Pointers to temporary objects are dead after this, so it must not run while a handler still
  // uses one.
  static void DeleteTempMap();

  // Binds the object to the handle without routing the window's messages to it; use SubclassWindow
  // when its message map should see them.
  BOOL Attach(HWND hwnd);
  HWND Detach();
  // Attaches and routes the window's messages through this object.
  BOOL SubclassWindow(HWND hwnd);
  BOOL SubclassDlgItem(UINT id, CWnd* parent);

  // One parameter serves two uses, as in the Windows call: a child window's control id, or the
  // menu of another window.
  virtual BOOL CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                        int y, int width, int height, HWND parent, HMENU menuOrId,
                        LPVOID param = nullptr);
  // Takes edges in rect, where CreateEx takes a width and a height.
  virtual BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect,
                      CWnd* parent, UINT id, CCreateContext* context = nullptr);
  virtual BOOL DestroyWindow();

  // Message handling.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // The return value says whether a handler was found; the handler's own answer goes through
  // result. The two are separate because 0 is a valid answer.
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL PreTranslateMessage(MSG* msg);
  // Empty here. A class whose objects are made with new can override it to delete itself once its
  // window is gone.
  virtual void PostNcDestroy() {}
  virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
  // The default processing of the message being handled now.
  LRESULT Default();
  // The message being handled now (its window may be another).
  static const MSG* GetCurrentMessage();

  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  // Returns before the message is handled, so lParam must not point to a local variable of the
  // caller; SendMessage waits and has no such limit.
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  // Sends to every child window, and with deep to their children too.
  void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0,
                                BOOL deep = TRUE);

  // Window operations used by the programs.
  BOOL ShowWindow(int cmd);
  BOOL IsWindowVisible() const;
  BOOL IsWindowEnabled() const;
  BOOL IsIconic() const;
  BOOL EnableWindow(BOOL enable = TRUE);
  void UpdateWindow();
  // Marks the area and returns; the painting comes with a later WM_PAINT. Follow it with
  // UpdateWindow to paint at once.
  void Invalidate(BOOL erase = TRUE);
  void InvalidateRect(LPCRECT rect, BOOL erase = TRUE);
  void ValidateRect(LPCRECT rect);
  void GetWindowRect(LPRECT rect) const;
  void GetClientRect(LPRECT rect) const;
  void ClientToScreen(LPPOINT point) const;
  void ScreenToClient(LPPOINT point) const;
  void ClientToScreen(LPRECT rect) const;
  void ScreenToClient(LPRECT rect) const;
  void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
  void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
  BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
  void SetWindowText(LPCSTR text);
  int GetWindowText(LPSTR buffer, int size) const;
  void GetWindowText(CString& text) const;
  int GetWindowTextLength() const;
  CWnd* GetParent() const;
  CWnd* GetDlgItem(int id) const;
  int GetDlgCtrlID() const;
  CWnd* SetFocus();
  static CWnd* GetFocus();
  static CWnd* GetActiveWindow();
  CWnd* SetActiveWindow();
  LONG GetStyle() const;
  LONG GetExStyle() const;
  // Style bits removed and added; the frame is redrawn when flags ask.
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
  // With no timerProc the ticks arrive as WM_TIMER, and so at OnTimer when the class maps it.
  UINT SetTimer(UINT id, UINT elapse, void* timerProc = nullptr);
  BOOL KillTimer(UINT id);
  CMenu* GetMenu() const;
  BOOL SetMenu(CMenu* menu);
  CMenu* GetSystemMenu(BOOL revert) const;
  void DrawMenuBar();
  CFrameWnd* GetParentFrame() const;
  void DragAcceptFiles(BOOL accept = TRUE);
  int MessageBox(LPCSTR text, LPCSTR caption = nullptr, UINT type = 0);
  // The application's help call for this window's program.
  void WinHelp(DWORD data, UINT command = 1);

  // Handlers the message maps bind (ON_WM_...); each does the default
  // processing of its message unless a class replaces it.
  int OnCreate(CREATESTRUCT* cs);
  // These handlers are not virtual. A class replaces one by declaring the same name and adding the
  // ON_WM_ entry, which binds its own member at compile time. The declaration alone just hides the
  // base function, and messages do not reach it.
  void OnDestroy();
  void OnNcDestroy();
  void OnPaint();
  void OnClose();
  void OnMove(int x, int y);
  void OnSize(UINT type, int cx, int cy);
  void OnActivate(UINT state, CWnd* other, BOOL minimized);
  void OnGetMinMaxInfo(MINMAXINFO* info);
  void OnSysCommand(UINT id, LPARAM lParam);
  void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
  void OnMenuSelect(UINT item, UINT flags, HMENU menu);
  void OnEnterIdle(UINT reason, CWnd* who);
  void OnPaletteChanged(CWnd* focusWnd);
  BOOL OnQueryNewPalette();
  // Here and in the other OnNc mouse handlers the point is in screen coordinates; use
  // ScreenToClient before comparing it with client positions.
  UINT OnNcHitTest(CPoint point);
  void OnNcLButtonDown(UINT hitTest, CPoint point);
  void OnNcRButtonDown(UINT hitTest, CPoint point);
  // In contrast to the OnNc handlers, client mouse messages carry client coordinates.
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnLButtonDblClk(UINT flags, CPoint point);
  void OnRButtonDown(UINT flags, CPoint point);
  void OnRButtonUp(UINT flags, CPoint point);
  void OnRButtonDblClk(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  void OnChar(UINT ch, UINT repeat, UINT flags);
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  void OnKeyUp(UINT key, UINT repeat, UINT flags);
  void OnTimer(UINT id);
  void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  void OnSetFocus(CWnd* old);
  void OnKillFocus(CWnd* next);
  void OnShowWindow(BOOL show, UINT status);
  BOOL OnEraseBkgnd(CDC* dc);
  // Windows paints with the returned brush after the handler has returned, so it must not belong
  // to a CBrush local to the handler.
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
  void OnDrawItem(int id, DRAWITEMSTRUCT* item);
  void OnMeasureItem(int id, MEASUREITEMSTRUCT* item);
  void OnEnable(BOOL enable);
  UINT OnGetDlgCode();
  void OnNcPaint();
  void OnNcMouseMove(UINT hitTest, CPoint point);
  void OnNcLButtonUp(UINT hitTest, CPoint point);
  void OnNcLButtonDblClk(UINT hitTest, CPoint point);
  void OnSysColorChange();
  void OnCancelMode();
  int OnMouseActivate(CWnd* topParent, UINT hitTest, UINT message);
  BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
  // The handler must end with DragFinish on the handle, which frees the memory of the drop.
  void OnDropFiles(HANDLE drop);

 protected:
  DECLARE_MESSAGE_MAP()

  // Set when the window was subclassed: the procedure it had before.
  DWORD m_pfnSuper = 0;

 private:
  // Stores a placement value for wndTop and its siblings without creating or attaching a window.
  // Private and explicit, so that other code cannot make a CWnd from a bare handle this way.
  explicit CWnd(HWND place) : m_hWnd(place) {}
  friend LRESULT FrameworkWndProc(HWND, UINT, WPARAM, LPARAM);
};

// The window procedure of every window made through the framework.
LRESULT FrameworkWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// A window class registered for the framework's windows; the same
// arguments give the same class.
LPCSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = 0, HBRUSH background = 0,
                           HICON icon = 0);

// ---- Handler crackers for ON_WM_... ------------------------------------------------
namespace fw::detail {

// LOWORD is unsigned; the cast brings back the sign, so 0xFFFE gives -2. Positions left of or
// above the origin depend on it.
inline int16_t Lo(LPARAM l) { return static_cast<int16_t>(LOWORD(l)); }
inline int16_t Hi(LPARAM l) { return static_cast<int16_t>(HIWORD(l)); }
// For example 0x0005FFFE gives the point (-2, 5): x from the low word, y from the high word.
inline CPoint PointOf(LPARAM l) { return CPoint(Lo(l), Hi(l)); }
CWnd* Wnd(HWND hwnd);
CMenu* Menu(HMENU menu);
CDC* Dc(HDC dc);

// Instantiated per handler, so that handlers of different shapes share the one function type a map
// entry holds. Self<Fn> gives the target as the handler's class. Handlers without a result answer
// 0, which tells Windows the message was processed.
template <auto Fn>
LRESULT VoidThunk(CCmdTarget* t, WPARAM, LPARAM, void*) {
  (Self<Fn>(t)->*Fn)();
  return 0;
}
// The result must be passed on: -1 from OnCreate makes Windows give up creating the window.
template <auto Fn>
LRESULT CreateThunk(CCmdTarget* t, WPARAM, LPARAM l, void*) {
  return (Self<Fn>(t)->*Fn)(reinterpret_cast<CREATESTRUCT*>(l));
}
template <auto Fn>
LRESULT MoveThunk(CCmdTarget* t, WPARAM, LPARAM l, void*) {
  (Self<Fn>(t)->*Fn)(Lo(l), Hi(l));
  return 0;
}
template <auto Fn>
LRESULT SizeThunk(CCmdTarget* t, WPARAM w, LPARAM l, void*) {
  (Self<Fn>(t)->*Fn)(w, Lo(l), Hi(l));
  return 0;
}
// Win16 layout: the other window's handle is in the low word and the minimized flag in the high
// word of lParam.
template <auto Fn>
LRESULT ActivateThunk(CCmdTarget* t, WPARAM w, LPARAM l, void*) {
  (Self<Fn>(t)->*Fn)(w, Wnd(LOWORD(l)), HIWORD(l));
  return 0;
}
// Despite its general name it suits just handlers that take a MINMAXINFO pointer. They edit the
// structure in place, so no result is needed.
template <auto Fn>
LRESULT PtrThunk(CCmdTarget* t, WPARAM, LPARAM l, void*) {
  (Self<Fn>(t)->*Fn)(reinterpret_cast<MINMAXINFO*>(l));
  return 0;
}
// The id is passed on unmasked. Windows uses its low four bits itself, so a handler should compare
// id & 0xFFF0 with the SC_ values.
template <auto Fn>
LRESULT SysCommandThunk(CCmdTarget* t, WPARAM w, LPARAM l, void*) {
  (Self<Fn>(t)->*Fn)(w, l);
  return 0;
}
template <auto Fn>
LRESULT InitMenuPopupThunk(CCmdTarget* t, WPARAM w, LPARAM l, void*) {
  (Self<Fn>(t)->*Fn)(Menu(w), LOWORD(l), HIWORD(l));
  return 0;
}
// The item is a command id, or a menu handle when the flags include MF_POPUP; the thunk passes it
// on without telling the two apart.
template <auto Fn>
LRESULT MenuSelectThunk(CCmdTarget* t, WPARAM w, LPARAM l, void*) {
  (Self<Fn>(t)->*Fn)(w, LOWORD(l), HIWORD(l));
  return 0;
}
template <auto Fn>
LRESULT EnterIdleThunk(CCmdTarget* t, WPARAM w, LPARAM l, void*) {
  (Self<Fn>(t)->*Fn)(w, Wnd(LOWORD(l)));
  return 0;
}
template <auto Fn>
LRESULT WndArgThunk(CCmdTarget* t, WPARAM w, LPARAM, void*) {
  (Self<Fn>(t)->*Fn)(Wnd(w));
  return 0;
}
// Returns the handler's value unreduced, which lets it serve OnGetDlgCode too, whose result is a
// set of bits and not a truth value.
template <auto Fn>
LRESULT BoolThunk(CCmdTarget* t, WPARAM, LPARAM, void*) {
  return (Self<Fn>(t)->*Fn)();
}
template <auto Fn>
LRESULT HitTestThunk(CCmdTarget* t, WPARAM, LPARAM l, void*) {
  return (Self<Fn>(t)->*Fn)(PointOf(l));
}
// Also used for non-client mouse messages, where wParam holds the hit-test code instead of key
// flags.
template <auto Fn>
LRESULT FlagsPointThunk(CCmdTarget* t, WPARAM w, LPARAM l, void*) {
  (Self<Fn>(t)->*Fn)(w, PointOf(l));
  return 0;
}
// An lParam of 0x001E0001 gives repeat 1 and flags 0x001E, the flags holding the scan code in
// their low byte.
template <auto Fn>
LRESULT KeyThunk(CCmdTarget* t, WPARAM w, LPARAM l, void*) {
  (Self<Fn>(t)->*Fn)(w, LOWORD(l), HIWORD(l));
  return 0;
}
template <auto Fn>
LRESULT UintThunk(CCmdTarget* t, WPARAM w, LPARAM, void*) {
  (Self<Fn>(t)->*Fn)(w);
  return 0;
}
// Win16 puts the position in the low word and the bar's window in the high word. CScrollBar is
// just declared here, which rules out static_cast; reinterpret_cast leaves the address as it is,
// so CWnd must stay at the very start of CScrollBar.
template <auto Fn>
LRESULT ScrollThunk(CCmdTarget* t, WPARAM w, LPARAM l, void*) {
  (Self<Fn>(t)->*Fn)(w, LOWORD(l), reinterpret_cast<CScrollBar*>(Wnd(HIWORD(l))));
  return 0;
}
template <auto Fn>
LRESULT ShowWindowThunk(CCmdTarget* t, WPARAM w, LPARAM l, void*) {
  (Self<Fn>(t)->*Fn)(static_cast<BOOL>(w), static_cast<UINT>(LOWORD(l)));
  return 0;
}
template <auto Fn>
LRESULT EraseThunk(CCmdTarget* t, WPARAM w, LPARAM, void*) {
  return (Self<Fn>(t)->*Fn)(Dc(w));
}
// Win16 has one message for all control kinds, with the kind in the high word. The brush handle
// goes back as the message result.
template <auto Fn>
LRESULT CtlColorThunk(CCmdTarget* t, WPARAM w, LPARAM l, void*) {
  return (Self<Fn>(t)->*Fn)(Dc(w), Wnd(LOWORD(l)), HIWORD(l));
}
// TRUE reports the item as drawn, whatever the handler did.
template <auto Fn>
LRESULT DrawItemThunk(CCmdTarget* t, WPARAM w, LPARAM l, void*) {
  (Self<Fn>(t)->*Fn)(static_cast<int>(w), reinterpret_cast<DRAWITEMSTRUCT*>(l));
  return TRUE;
}
template <auto Fn>
LRESULT MeasureItemThunk(CCmdTarget* t, WPARAM w, LPARAM l, void*) {
  (Self<Fn>(t)->*Fn)(static_cast<int>(w), reinterpret_cast<MEASUREITEMSTRUCT*>(l));
  return TRUE;
}
template <auto Fn>
LRESULT EnableThunk(CCmdTarget* t, WPARAM w, LPARAM, void*) {
  (Self<Fn>(t)->*Fn)(static_cast<BOOL>(w));
  return 0;
}
// Shared by two messages with the same layout. For WM_SETCURSOR a TRUE result stops further
// processing; for WM_MOUSEACTIVATE the result is an MA_ code, so it has to come back unchanged.
template <auto Fn>
LRESULT SetCursorThunk(CCmdTarget* t, WPARAM w, LPARAM l, void*) {
  return (Self<Fn>(t)->*Fn)(Wnd(w), LOWORD(l), HIWORD(l));
}
template <auto Fn>
LRESULT DropFilesThunk(CCmdTarget* t, WPARAM w, LPARAM, void*) {
  (Self<Fn>(t)->*Fn)(static_cast<HANDLE>(w));
  return 0;
}

}  // namespace fw::detail

// Needs ThisClass to name the class whose map is being defined. The trailing comma makes each use
// a complete table element, so entries follow one another without separators.
#define FW_ON_WM(message, thunk, fn) {(UINT)(message), 0, 0, 0, &::fw::detail::thunk<&ThisClass::fn>},
// The handler's name is fixed by the macro: the class, or one of its bases, must have a member
// called exactly OnCreate that suits CreateThunk. The macros below work alike.
#define ON_WM_CREATE() FW_ON_WM(0x0001, CreateThunk, OnCreate)
#define ON_WM_DESTROY() FW_ON_WM(0x0002, VoidThunk, OnDestroy)
#define ON_WM_MOVE() FW_ON_WM(0x0003, MoveThunk, OnMove)
#define ON_WM_SIZE() FW_ON_WM(0x0005, SizeThunk, OnSize)
#define ON_WM_ACTIVATE() FW_ON_WM(0x0006, ActivateThunk, OnActivate)
#define ON_WM_SETFOCUS() FW_ON_WM(0x0007, WndArgThunk, OnSetFocus)
#define ON_WM_ENABLE() FW_ON_WM(0x000A, EnableThunk, OnEnable)
#define ON_WM_KILLFOCUS() FW_ON_WM(0x0008, WndArgThunk, OnKillFocus)
#define ON_WM_PAINT() FW_ON_WM(0x000F, VoidThunk, OnPaint)
#define ON_WM_CLOSE() FW_ON_WM(0x0010, VoidThunk, OnClose)
#define ON_WM_ERASEBKGND() FW_ON_WM(0x0014, EraseThunk, OnEraseBkgnd)
#define ON_WM_SYSCOLORCHANGE() FW_ON_WM(0x0015, VoidThunk, OnSysColorChange)
#define ON_WM_SHOWWINDOW() FW_ON_WM(0x0018, ShowWindowThunk, OnShowWindow)
#define ON_WM_CTLCOLOR() FW_ON_WM(0x0019, CtlColorThunk, OnCtlColor)
#define ON_WM_CANCELMODE() FW_ON_WM(0x001F, VoidThunk, OnCancelMode)
#define ON_WM_SETCURSOR() FW_ON_WM(0x0020, SetCursorThunk, OnSetCursor)
#define ON_WM_MOUSEACTIVATE() FW_ON_WM(0x0021, SetCursorThunk, OnMouseActivate)
#define ON_WM_GETMINMAXINFO() FW_ON_WM(0x0024, PtrThunk, OnGetMinMaxInfo)
#define ON_WM_DRAWITEM() FW_ON_WM(0x002B, DrawItemThunk, OnDrawItem)
#define ON_WM_MEASUREITEM() FW_ON_WM(0x002C, MeasureItemThunk, OnMeasureItem)
#define ON_WM_NCDESTROY() FW_ON_WM(0x0082, VoidThunk, OnNcDestroy)
#define ON_WM_NCHITTEST() FW_ON_WM(0x0084, HitTestThunk, OnNcHitTest)
#define ON_WM_NCPAINT() FW_ON_WM(0x0085, VoidThunk, OnNcPaint)
#define ON_WM_GETDLGCODE() FW_ON_WM(0x0087, BoolThunk, OnGetDlgCode)
#define ON_WM_NCMOUSEMOVE() FW_ON_WM(0x00A0, FlagsPointThunk, OnNcMouseMove)
#define ON_WM_NCLBUTTONDOWN() FW_ON_WM(0x00A1, FlagsPointThunk, OnNcLButtonDown)
#define ON_WM_NCLBUTTONUP() FW_ON_WM(0x00A2, FlagsPointThunk, OnNcLButtonUp)
#define ON_WM_NCLBUTTONDBLCLK() FW_ON_WM(0x00A3, FlagsPointThunk, OnNcLButtonDblClk)
#define ON_WM_NCRBUTTONDOWN() FW_ON_WM(0x00A4, FlagsPointThunk, OnNcRButtonDown)
#define ON_WM_KEYDOWN() FW_ON_WM(0x0100, KeyThunk, OnKeyDown)
#define ON_WM_KEYUP() FW_ON_WM(0x0101, KeyThunk, OnKeyUp)
#define ON_WM_CHAR() FW_ON_WM(0x0102, KeyThunk, OnChar)
#define ON_WM_SYSCOMMAND() FW_ON_WM(0x0112, SysCommandThunk, OnSysCommand)
#define ON_WM_TIMER() FW_ON_WM(0x0113, UintThunk, OnTimer)
#define ON_WM_HSCROLL() FW_ON_WM(0x0114, ScrollThunk, OnHScroll)
#define ON_WM_VSCROLL() FW_ON_WM(0x0115, ScrollThunk, OnVScroll)
#define ON_WM_INITMENUPOPUP() FW_ON_WM(0x0117, InitMenuPopupThunk, OnInitMenuPopup)
#define ON_WM_MENUSELECT() FW_ON_WM(0x011F, MenuSelectThunk, OnMenuSelect)
#define ON_WM_ENTERIDLE() FW_ON_WM(0x0121, EnterIdleThunk, OnEnterIdle)
#define ON_WM_MOUSEMOVE() FW_ON_WM(0x0200, FlagsPointThunk, OnMouseMove)
#define ON_WM_LBUTTONDOWN() FW_ON_WM(0x0201, FlagsPointThunk, OnLButtonDown)
#define ON_WM_LBUTTONUP() FW_ON_WM(0x0202, FlagsPointThunk, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() FW_ON_WM(0x0203, FlagsPointThunk, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() FW_ON_WM(0x0204, FlagsPointThunk, OnRButtonDown)
#define ON_WM_RBUTTONUP() FW_ON_WM(0x0205, FlagsPointThunk, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() FW_ON_WM(0x0206, FlagsPointThunk, OnRButtonDblClk)
#define ON_WM_DROPFILES() FW_ON_WM(0x0233, DropFilesThunk, OnDropFiles)
#define ON_WM_QUERYNEWPALETTE() FW_ON_WM(0x030F, BoolThunk, OnQueryNewPalette)
// The window passed is the one that caused the change. A handler should do nothing when that is
// its own window, or realizing its palette again could loop.
#define ON_WM_PALETTECHANGED() FW_ON_WM(0x0311, WndArgThunk, OnPaletteChanged)

// Control notifications (the code rides in the high word of lParam).
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(0, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(0x0300, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(1, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(2, id, memberFxn)
// The same code as for a list box; the control id is what keeps the two apart.
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(1, id, memberFxn)
