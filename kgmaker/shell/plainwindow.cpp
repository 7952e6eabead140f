/*
 * Gives a window that lies outside the framework an owning C++ object. The constructor takes the
 * program instance, registers the window classes unless that was tried already, and reads the
 * screen size; Create then makes the window, and Subclass stores the object's far address in two
 * window properties before it installs DEFAULT. From then on a message goes from DEFAULT through
 * that address to the virtual WindowProc, and what the base does not handle goes on to the
 * previous procedure. Destroying the window or the object cuts this link.
 */
#include "shell/plainwindow.h"

#include <framework/resources.h>
#include <win16/task.h>

#include "foundation/errorframe.h"
#include "foundation/guardedwindows.h"

namespace {

BOOL classesRegistered = FALSE;
HINSTANCE programInstance = 0;
int screenWidth = 0;
int screenHeight = 0;

constexpr char kObjectHigh[] = "1";
constexpr char kObjectLow[] = "2";
constexpr WORD kProgramIcon = 2;

// Classes belong to the session; a new session registers them again.
void ForgetRegistration() { classesRegistered = FALSE; }

[[maybe_unused]] const bool kResetAtSessionEnd = [] {
  win16::kernel::AddSessionResetHook(&ForgetRegistration);
  return true;
}();

struct ClassRow {
  LPCSTR name;
  UINT style;
  int background;  // stock brush, or -1 for none
  BOOL arrow;
  BOOL icon;
};

constexpr UINT kOwnStyles = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;

const ClassRow kClasses[] = {
    {"Panel", kOwnStyles, LTGRAY_BRUSH, TRUE, TRUE},
    {"PlayBack", kOwnStyles | CS_NOCLOSE, BLACK_BRUSH, FALSE, TRUE},
    {"CNTRL", kOwnStyles, -1, TRUE, FALSE},
    {"INDICATOR", kOwnStyles, WHITE_BRUSH, TRUE, FALSE},
};

}  // namespace

void CEPlainWindow::RegisterClasses() {
  for (const ClassRow& row : kClasses) {
    WNDCLASS wc{};
    wc.style = row.style;
    wc.lpfnWndProc = &DefWindowProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 4;
    wc.hInstance = programInstance;
    wc.hIcon = row.icon ? LoadIcon(programInstance, MAKEINTRESOURCE(kProgramIcon)) : HICON(0);
    wc.hCursor = row.arrow ? LoadCursor(0, IDC_ARROW) : HCURSOR(0);
    wc.hbrBackground = row.background >= 0 ? HBRUSH(GetStockObject(row.background)) : HBRUSH(0);
    wc.lpszClassName = row.name;
    ErrorFrame frame;
    if (CatchFrameError(frame, [&] { CheckedRegisterClass(&wc); })) ReraiseFrameError();
  }
}

CEPlainWindow::CEPlainWindow() {
  // Has to come before RegisterClasses, which puts this handle into each class and loads the icon
  // with it.
  programInstance = AfxGetInstanceHandle();
  if (!classesRegistered) {
    // One attempt per run, whatever its outcome.
    classesRegistered = TRUE;
    RegisterClasses();
  }
  screenWidth = GetSystemMetrics(SM_CXSCREEN);
  screenHeight = GetSystemMetrics(SM_CYSCREEN);
}

CEPlainWindow::~CEPlainWindow() {
  // WM_NCDESTROY arrives inside DestroyWindow, while the object can still be looked up. By now a
  // derived part is gone, so these last messages reach the base WindowProc and not an override.
  if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
  m_hWnd = 0;
  // Messages that still name this object now find nobody.
  win16::kernel::ForgetFarAddress(this);
  if (m_procInstance) FreeProcInstance(m_procInstance);
}

BOOL CEPlainWindow::Create(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width,
                           int height, HWND parent, HMENU menu, LPVOID param) {
  m_hWnd = CheckedCreateWindow(className, title, style, x, y, width, height, parent, menu,
                               programInstance, param);
  m_hDC = GetDC(m_hWnd);
  Subclass(WNDPROC(&DEFAULT));
  return TRUE;
}

void CEPlainWindow::Subclass(WNDPROC proc) {
  // One property holds one word, so the address is split: 0x12345678 is kept as 0x1234 and 0x5678,
  // and DEFAULT joins the halves again.
  DWORD address = win16::kernel::FarAddressOf(this);
  SetProp(m_hWnd, kObjectHigh, HIWORD(address));
  SetProp(m_hWnd, kObjectLow, LOWORD(address));
  m_procInstance = CheckedMakeProcInstance(FARPROC(proc), programInstance);
  // Has to be read before it is replaced. Afterwards it would name the new instance, and
  // CallWindowProc would lead back into DEFAULT without end.
  m_previousProc = GetWindowLong(m_hWnd, GWL_WNDPROC);
  SetWindowLong(m_hWnd, GWL_WNDPROC, m_procInstance);
}

void CEPlainWindow::Show() {
  ShowWindow(m_hWnd, SW_SHOWNORMAL);
  UpdateWindow(m_hWnd);
}

LRESULT CEPlainWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return 0;
    case WM_CLOSE:
      DestroyWindow(m_hWnd);
      return 0;
    default:
      return CallWindowProc(m_previousProc, m_hWnd, message, wParam, lParam);
  }
}

LRESULT CEPlainWindow::OnPaint() { return 1; }

HINSTANCE CEPlainWindow::GetInstance() { return programInstance; }
int CEPlainWindow::GetScreenWidth() { return screenWidth; }
int CEPlainWindow::GetScreenHeight() { return screenHeight; }

LRESULT DEFAULT(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsWindow(hwnd)) return 0;
  DWORD address = MAKELONG(GetProp(hwnd, kObjectLow), GetProp(hwnd, kObjectHigh));
  auto* window = static_cast<CEPlainWindow*>(win16::kernel::PointerFromFarAddress(address));
  // No object is found once the destructor has withdrawn the address; the window then gets default
  // handling.
  if (!window) return DefWindowProc(hwnd, message, wParam, lParam);
  if (message != WM_NCDESTROY) return window->WindowProc(message, wParam, lParam);
  // The window's last message: nothing may find the object through it
  // any more, and the object keeps no handle that could be reused.
  RemoveProp(hwnd, kObjectHigh);
  RemoveProp(hwnd, kObjectLow);
  LRESULT result = window->WindowProc(message, wParam, lParam);
  // An override of WindowProc may delete the object on this message, so the address is looked up
  // again before the member is touched.
  if (win16::kernel::PointerFromFarAddress(address) == window && window->m_hWnd == hwnd)
    window->m_hWnd = 0;
  return result;
}
