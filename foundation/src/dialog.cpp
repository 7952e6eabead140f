/*
 * Positions dialogs on the screen and opens their help topic. The modal and the modeless class
 * each hand their start-up and their Help command to a DialogPlacement member, so both behave
 * alike. The position has to be in that member before OnInitDialog runs, because Apply is called
 * from there.
 */
#include "foundation/dialog.h"

#include <framework/app.h>

namespace {

struct WindowSize {
  int width, height;
};

WindowSize SizeOf(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return {r.right - r.left, r.bottom - r.top};
}

// The GDI font is deleted before the CFont object that wraps it goes away; an empty pointer is
// left alone.
void DeleteFont(std::unique_ptr<CFont>& font) {
  if (!font) return;
  font->DeleteObject();
  font.reset();
}

}  // namespace

// ---- DialogPlacement ----------------------------------------------------------------

void DialogPlacement::Apply(HWND window) {
  // One negative coordinate is enough to centre the window: x = -1 with y = 100 ignores the 100.
  if (x < 0 || y < 0)
    CenterOnScreen(window);
  else
    MoveOnScreen(window);
}

void DialogPlacement::CenterOnScreen(HWND window) {
  WindowSize s = SizeOf(window);
  // Half of the space left over goes on each side: a 300 wide window on a 640 wide screen starts
  // at 170.
  int left = (GetSystemMetrics(SM_CXSCREEN) - s.width) / 2;
  int top = (GetSystemMetrics(SM_CYSCREEN) - s.height) / 2;
  SetWindowPos(window, 0, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// Without a parent the window stays where it is. With a parent from 100 to 500 and a window 200
// wide, left is 100 + (400 - 200) / 2 = 200.
void DialogPlacement::CenterOnParent(HWND window) {
  HWND parent = GetParent(window);
  if (!parent) return;
  RECT p{};
  GetWindowRect(parent, &p);
  WindowSize s = SizeOf(window);
  int left = p.left + (p.right - p.left - s.width) / 2;
  int top = p.top + (p.bottom - p.top - s.height) / 2;
  SetWindowPos(window, 0, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void DialogPlacement::MoveOnScreen(HWND window) {
  WindowSize s = SizeOf(window);
  // A window that would cross the right edge is moved left by its whole width, so it ends where it
  // would have begun: x = 600, width 200, screen 640 gives 400. The new value is stored in x, and
  // y works the same way.
  if (x + s.width > GetSystemMetrics(SM_CXSCREEN)) x = static_cast<int16_t>(x - s.width);
  if (y + s.height > GetSystemMetrics(SM_CYSCREEN)) y = static_cast<int16_t>(y - s.height);
  SetWindowPos(window, 0, x, y, s.width, s.height, SWP_NOZORDER);
}

void DialogPlacement::ShowHelp(HWND window) {
  // A topmost window would stay in front of the help window, so that state is dropped first,
  // without a move or a change of size.
  SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  if (CWinApp* app = AfxGetApp()) app->WinHelp(MAKELONG(helpContext, 0), HELP_CONTEXT);
}

// ---- CEDialog -----------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CEDialog, CDialog)

BEGIN_MESSAGE_MAP(CEDialog, CDialog)
  ON_COMMAND(IDC_DIALOG_HELP, OnHelp)
END_MESSAGE_MAP()

CEDialog::CEDialog(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

CEDialog::~CEDialog() { DeleteFont(m_pFont); }

BOOL CEDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  m_placement.Apply(m_hWnd);
  return TRUE;
}

void CEDialog::OnHelp() { m_placement.ShowHelp(m_hWnd); }

// ---- CEModelessDialog ---------------------------------------------------------------

IMPLEMENT_DYNAMIC(CEModelessDialog, CDialog)

// The Help button works here as in the modal dialogs.
BEGIN_MESSAGE_MAP(CEModelessDialog, CDialog)
  ON_COMMAND(IDC_DIALOG_HELP, OnHelp)
END_MESSAGE_MAP()

CEModelessDialog::CEModelessDialog(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {
  // The window is created inside the constructor, so OnInitDialog runs before a derived class is
  // constructed, and an override there is not reached.
  Create(templateId, parent);
}

CEModelessDialog::~CEModelessDialog() { DeleteFont(m_pFont); }

BOOL CEModelessDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  m_placement.Apply(m_hWnd);
  return TRUE;
}

void CEModelessDialog::OnHelp() { m_placement.ShowHelp(m_hWnd); }
