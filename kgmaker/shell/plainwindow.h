// CEPlainWindow: a top-level window that is no framework window. Its
// messages reach the object through the program's exported window
// procedure DEFAULT, which finds the object by the far address the window
// carries in its properties "1" (high word) and "2" (low word).
#pragma once

#include <win16.h>

// The program's window procedure of the plain windows (exported by name,
// ordinal 1).
LRESULT DEFAULT(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

class CEPlainWindow {
 public:
  // Registers the four plain window classes on the first construction.
  CEPlainWindow();
  virtual ~CEPlainWindow();
  CEPlainWindow(const CEPlainWindow&) = delete;
  CEPlainWindow& operator=(const CEPlainWindow&) = delete;

  // Virtual operations in the order of the class's table.
  // Base: WM_CREATE gives 0, WM_CLOSE destroys the window without asking,
  // everything else goes to the window's previous procedure.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // Base: nothing, 1.
  virtual LRESULT OnPaint();

  // Creates the window, keeps its own DC and subclasses it with DEFAULT.
  BOOL Create(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height,
              HWND parent, HMENU menu, LPVOID param);
  // Points the window's properties at this object and installs an
  // instance of proc as its window procedure.
  void Subclass(WNDPROC proc);
  void Show();

  HWND GetHandle() const { return m_hWnd; }
  HDC GetOwnDC() const { return m_hDC; }

  // Shared by all plain windows; the screen size is taken again at each
  // construction.
  static HINSTANCE GetInstance();
  static int GetScreenWidth();
  static int GetScreenHeight();

  // Registers "Panel", "PlayBack", "CNTRL" and "INDICATOR" in that order.
  static void RegisterClasses();

 protected:
  friend LRESULT DEFAULT(HWND, UINT, WPARAM, LPARAM);

  PAINTSTRUCT m_paint{};
  HWND m_hWnd = 0;
  HDC m_hDC = 0;
  LONG m_previousProc = 0;
  FARPROC m_procInstance;
};
