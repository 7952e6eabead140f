/*
 * Builds the context-help popup for a control and carries out its two commands. ShowMenu puts the
 * frame in the topmost band; OnContextHelp takes it out again before help opens, since a topmost
 * frame would stay above the help window.
 */
#include "shell/contexthelp.h"

#include <win16.h>

#include <framework/app.h>
#include <foundation/menu.h>

#include "resources/resource.h"
#include "shell/app.h"

namespace {

constexpr UINT kNoMoveNoSize = SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW;

}  // namespace

CString CKGContextHelp::MenuText(LPCSTR itemText, UINT helpNameId) {
  CString name;
  name.LoadString(helpNameId);
  return CString(itemText) + name + "...";
}

BOOL CKGContextHelp::ShowMenu(CWnd* control, CWnd* frame, CPoint screenPoint,
                              BOOL arrowCursor) const {
  if (frame && frame->m_hWnd) frame->SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, kNoMoveNoSize);
  CEMenu menu;
  if (!menu.AppendMenuResource(IDR_CONTEXT_HELP)) return FALSE;
  char text[128] = {};
  menu.GetMenuString(0, text, sizeof text, MF_BYPOSITION);
  // ModifyMenu replaces the item's id along with its text, so the old id is read first and passed
  // back.
  UINT id = menu.GetMenuItemID(0);
  menu.ModifyMenu(0, MF_BYPOSITION | MF_STRING, id, MenuText(text, m_helpNameId));
  if (arrowCursor)
    if (CKGApp* app = GetKGApp()) app->SetAppCursor(1);
  // The choice reaches control as a posted WM_COMMAND, so the menu can be destroyed straight away.
  menu.TrackPopupMenu(TPM_RIGHTBUTTON, screenPoint.x, screenPoint.y, control);
  menu.DestroyMenu();
  return TRUE;
}

void CKGContextHelp::OnContextHelp(CWnd* frame) const {
  if (frame && frame->m_hWnd) frame->SetWindowPos(&CWnd::wndNoTopMost, 0, 0, 0, 0, kNoMoveNoSize);
  if (CWinApp* app = AfxGetApp()) app->WinHelp(m_helpContext, HELP_CONTEXT);
}

void CKGContextHelp::OnContextSearch() {
  if (CKGApp* app = GetKGApp()) app->OnHelpSearch();
}
