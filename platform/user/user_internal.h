// USER's tables, shared by its files. Everything here runs with the
// session's baton held, so nothing needs a lock of its own.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "win16.h"
#include "win16/task.h"
#include "win16/user.h"

namespace win16::user {

// A set of non-overlapping rectangles: update regions and visible areas.
class Region {
 public:
  Region() = default;
  explicit Region(const RECT& r);
  bool Empty() const { return rects_.empty(); }
  RECT Box() const;
  bool IsRect() const { return rects_.size() == 1; }
  bool Contains(POINT p) const;
  bool Intersects(const RECT& r) const;
  void Clear() { rects_.clear(); }
  void Union(const RECT& r);
  void Union(const Region& r);
  void Subtract(const RECT& r);
  void Subtract(const Region& r);
  void Intersect(const RECT& r);
  void Intersect(const Region& r);
  void Offset(int dx, int dy);
  const std::vector<RECT>& Rects() const { return rects_; }

 private:
  std::vector<RECT> rects_;
};

bool RectEmpty(const RECT& r);
// A GDI region as a rectangle set.
Region RegionFromGdi(HRGN rgn);
RECT Intersection(const RECT& a, const RECT& b);
RECT MakeRect(int l, int t, int r, int b);
bool InRect(const RECT& r, POINT p);

struct WndClass {
  std::string name;  // as registered
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc;
  int clsExtra = 0;
  int wndExtra = 0;
  HINSTANCE instance = 0;
  HICON icon = 0;
  HCURSOR cursor = 0;
  HBRUSH background = 0;
  std::string menuName;
  std::vector<BYTE> extra;
  bool system = false;  // the desktop's and the platform's own classes
  HDC classDC = 0;
  int windows = 0;
};

struct Wnd {
  HWND handle = 0;
  WndClass* cls = nullptr;
  std::string text;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = 0;  // the desktop for top-level windows
  HWND owner = 0;
  HTASK task = 0;
  HINSTANCE instance = 0;
  WORD id = 0;      // child windows
  HMENU menu = 0;   // top-level windows
  RECT rect{};      // window rectangle, screen coordinates
  RECT client{};    // client rectangle, screen coordinates
  RECT normal{};    // restored rectangle (parent client coordinates) while minimised or maximised
  WNDPROC proc;
  std::vector<BYTE> extra;
  std::vector<std::pair<std::string, HANDLE>> props;
  std::vector<HWND> children;  // top of the z-order first
  Region update;               // client coordinates
  bool erase = false;          // the update region wants WM_ERASEBKGND
  bool frameDirty = false;     // WM_NCPAINT pending
  bool internalPaint = false;
  bool active = false;         // caption drawn active
  bool destroying = false;
  HDC ownDC = 0;
  HWND lastActivePopup = 0;
  bool bitsSaved = false;  // CS_SAVEBITS: the screen under it is kept by the display
  // The dialog manager's, a standard control's and the menus' own records.
  std::shared_ptr<void> control;
  std::shared_ptr<void> scrollBars;
  HMENU sysMenu = 0;
};

struct SentMessage {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  HTASK sender;
  LRESULT result = 0;
  bool done = false;
};

struct Queue {
  HTASK task = 0;
  std::deque<MSG> posted;
  std::deque<std::shared_ptr<SentMessage>> sent;  // from other tasks, waiting to run here
  bool quit = false;
  int quitCode = 0;
  DWORD lastTime = 0;
  POINT lastPos{};
  LONG lastExtra = 0;
  int inSendFromOtherTask = 0;
  std::shared_ptr<SentMessage> replyTo;  // the cross-task send being handled now
};

// Raw input from the drivers, before a window is chosen for it.
struct HardwareEvent {
  UINT message;  // WM_MOUSEMOVE, WM_LBUTTONDOWN ..., WM_KEYDOWN, WM_KEYUP
  POINT pt;      // screen position of the mouse at the event
  WPARAM vkey;   // keys
  DWORD keyData; // keys: repeat count, scan code, context bits
  DWORD time;
  LONG extra;
  DWORD serial = 0;  // set as it enters the queue
};

struct State {
  std::map<HWND, std::unique_ptr<Wnd>> windows;
  std::vector<std::unique_ptr<WndClass>> classes;
  HWND desktop = 0;
  HWND active = 0;
  HWND focus = 0;
  HWND capture = 0;
  HWND sysModal = 0;
  HTASK activeTask = 0;
  WORD nextHandle = 0x0400;
  ATOM nextAtom = 0xC000;
  bool menuKeyAlone = false;  // Alt went down and nothing else since
  bool f10Down = false;
  std::deque<HardwareEvent> input;
  std::map<HTASK, std::unique_ptr<Queue>> queues;
};

State& S();
// The screen's size: the display's mode, whatever it was booted with.
int ScreenWidth();
int ScreenHeight();
// The window the handle names, or null.
Wnd* W(HWND hwnd);
Wnd* Desktop();
Queue* QueueOf(HTASK task);  // made on first use
Queue* MyQueue();
bool IsTopLevel(const Wnd* w);
bool IsDesktop(const Wnd* w);
// Visible on the screen: it and every ancestor have WS_VISIBLE.
bool ReallyVisible(const Wnd* w);
// The top-level window that holds w (w itself for a top-level window).
Wnd* TopLevelOf(Wnd* w);
// Parent client origin in screen coordinates.
POINT ParentOrigin(const Wnd* w);
// Every window below w, parents before children, top of z-order first.
void ForEachDescendant(Wnd* w, const std::function<void(Wnd*)>& fn);

// Messages.
LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Runs the window procedure here, with the WH_CALLWNDPROC hooks.
LRESULT CallProc(Wnd* w, UINT msg, WPARAM wParam, LPARAM lParam, bool fromThisTask);
// Handles messages other tasks sent to this one.
void ReceiveSentMessages(Queue* q);
void WakeTask(HTASK task);
void SetQueueTimeAndPos(Queue* q, DWORD time, POINT pt);

// Hooks.
bool HooksInstalled(int id);
LRESULT CallHooks(int id, int code, WPARAM wParam, LPARAM lParam);
void RemoveTaskHooks(HTASK task);

// Timers.
bool TakeTimerMessage(Queue* q, HWND filter, MSG* msg, bool remove);
void KillWindowTimers(HWND hwnd);
void KillTaskTimers(HTASK task);

// Input.
bool TakeInputMessage(Queue* q, HWND filter, UINT first, UINT last, bool remove, MSG* msg);
void PostHardwareEvent(const HardwareEvent& e);
POINT CursorPos();
WORD MouseKeyFlags();
void ResetInput();
void EnableDrivers();

// Focus and activation.
void Activate(Wnd* w, int how);
void ActivateOtherThan(Wnd* w);
void WindowGoing(Wnd* w);  // focus, capture, activation leave a dying or hidden window

// Painting.
bool TakePaintMessage(Queue* q, HWND filter, MSG* msg);
void InvalidateScreenArea(Wnd* scope, const Region& screenArea, Wnd* below);
void InvalidateWindow(Wnd* w, bool frame, bool erase, bool children);
void EraseNow(Wnd* w);
void SendNcPaint(Wnd* w);
void FreeWindowDCs(Wnd* w);
// The visible region of the window (client or whole window) in screen
// coordinates, after z-order and clipping styles.
Region VisibleRegion(Wnd* w, bool client, bool clipChildren, bool clipSiblings);

// Drawing through GDI: DCs, backgrounds, frames.
LRESULT EraseBackground(Wnd* w, HDC hdc);
void DrawTrackFrame(const RECT& screen);
void PaintDesktop();
// Copies screen pixels into dest from where they lie dx, dy back.
void CopyScreenBits(const Region& dest, int dx, int dy);
// A DC for the window: its client (or whole window) origin, the visible
// region limited to clip (screen coordinates) when given.
HDC AcquireDC(Wnd* w, bool window, const Region* clip);
void UpdateOwnDCs();
// A brush for a class background: COLOR_x + 1 means that system colour.
HBRUSH BrushFor(HBRUSH brush, bool* temporary);
// A brush of a system colour that stays while the colour does.
HBRUSH SysColorBrush(int index);

// Exports that callers reach through their patchable entries.
void InvalidateRectImpl(HWND hwnd, LPCRECT rect, BOOL erase);
void EndPaintImpl(HWND hwnd, const PAINTSTRUCT* ps);
int ReleaseDCImpl(HWND hwnd, HDC hdc);
int ExcludeUpdateRgnImpl(HDC hdc, HWND hwnd);
void MessageBeepImpl(UINT type);
void RepaintScreenImpl();

// Non-client area.
void Border(DWORD style, DWORD exStyle, int* bx, int* by);
RECT CalcClientRect(DWORD style, DWORD exStyle, bool menu, const RECT& window);
LRESULT HitTest(Wnd* w, POINT screen);
void TrackMoveSize(Wnd* w, int hit, POINT start);
void DrawNonClient(Wnd* w);

// Windows.
Wnd* NewWindowRecord();
void DestroyWindowRecord(Wnd* w);
void LinkWindow(Wnd* w, Wnd* parent, HWND after);
void UnlinkWindow(Wnd* w);
void MoveDescendants(Wnd* w, int dx, int dy);
WndClass* FindClass(LPCSTR name, HINSTANCE instance);
// The standard control classes and the dialog class, added once a session.
void EnsureControlClasses();
void DestroyTaskWindows(HTASK task);
Wnd* WindowAt(POINT p, const std::vector<HWND>* skip = nullptr);

// Cursors.
HCURSOR ArrowCursor();
void ResetCursors();

}  // namespace win16::user
