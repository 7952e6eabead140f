/*
 * Lets the user pick or type a group and choose the icons, and stores the answers in the
 * application object, where the group step finds them after the transfer. The reader fills the
 * combo box and ties a heap-allocated path to its items through their item data. OnOK copies the
 * path it needs, and OnDestroy frees them all.
 */
#include "progman_icons_dlg.h"

#include <framework/app.h>
#include <framework/menu.h>

#include "group_file_reader.h"
#include "resources/setup_ids.h"
#include "setup_app.h"
#include "setup_steps.h"

namespace {

// The result can be null for an item that carries no path, so each caller tests it before use.
CString* GroupPathOf(HWND combo, LRESULT index) {
  return CKGGroupFileReader::PathOfItemData(
      static_cast<DWORD>(::SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0)));
}

}  // namespace

BEGIN_MESSAGE_MAP(CKGProgmanIconsDlg, CEDialog)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CKGProgmanIconsDlg::CKGProgmanIconsDlg() : CEDialog(IDD_PROGMAN_ICONS) {
  Create(IDD_PROGMAN_ICONS, AfxGetMainWnd());
}

CKGProgmanIconsDlg::~CKGProgmanIconsDlg() = default;

BOOL CKGProgmanIconsDlg::OnInitDialog() {
  CEDialog::OnInitDialog();
  m_placement.CenterOnParent(m_hWnd);
  ApplyStepFont(*this, {IDC_ICONS_LABEL});
  if (CMenu* system = GetSystemMenu(FALSE)) system->DeleteMenu(SC_CLOSE, MF_BYCOMMAND);
  CKGSetupApp* app = GetSetupApp();
  HWND combo = ::GetDlgItem(m_hWnd, IDC_GROUP_COMBO);
  CKGGroupFileReader reader;
  reader.FillGroupList(app ? app->m_progmanIni : "PROGMAN.INI", app ? app->m_progmanGroups : "Groups",
                       IDS_DEFAULT_GROUP, combo);
  ::SendMessage(combo, CB_LIMITTEXT, kMaxGroupName, 0);
  // OnOK only ever clears these flags, so they have to start at 1, in step with the two boxes
  // checked below.
  if (app) {
    app->SetMainIconFlag(1);
    app->SetPlayerIconFlag(1);
  }
  CheckDlgButton(m_hWnd, IDC_MAIN_ICON, 1);
  CheckDlgButton(m_hWnd, IDC_PLAYER_ICON, 1);
  return TRUE;
}

void CKGProgmanIconsDlg::OnOK() {
  CKGSetupApp* app = GetSetupApp();
  if (!app) return;
  if (!IsDlgButtonChecked(m_hWnd, IDC_MAIN_ICON)) app->SetMainIconFlag(0);
  if (!IsDlgButtonChecked(m_hWnd, IDC_PLAYER_ICON)) app->SetPlayerIconFlag(0);
  // With both boxes cleared, the group name and file are left as they were.
  if (app->GetMainIconFlag() || app->GetPlayerIconFlag()) {
    HWND combo = ::GetDlgItem(m_hWnd, IDC_GROUP_COMBO);
    LRESULT selected = ::SendMessage(combo, CB_GETCURSEL, 0, 0);
    if (selected == CB_ERR) {
      // A typed name takes the file of a listed group of the same name.
      char name[kMaxGroupName + 1] = {};
      ::GetWindowText(combo, name, sizeof name);
      app->SetGroupName(name);
      // The search starts at the top (-1), ignores case and compares whole names, so "games" finds
      // "Games" but not "Games 2". Without a match no file is set here.
      LRESULT match = ::SendMessage(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>(name));
      if (match != CB_ERR) {
        if (CString* path = GroupPathOf(combo, match)) app->SetGroupFile(*path);
      }
    } else {
      // CB_GETLBTEXT is given no buffer length, so this buffer is larger than the one for typed
      // names.
      char name[256] = {};
      ::SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(name));
      app->SetGroupName(name);
      if (CString* path = GroupPathOf(combo, selected)) app->SetGroupFile(*path);
    }
  }
  FinishStep(*this, kStepTransfer);
}

void CKGProgmanIconsDlg::OnCancel() { QuitFromStep(*this); }

void CKGProgmanIconsDlg::OnDestroy() {
  // The combo box can still be asked here, because a parent gets WM_DESTROY before its child
  // windows are destroyed.
  HWND combo = ::GetDlgItem(m_hWnd, IDC_GROUP_COMBO);
  LRESULT count = ::SendMessage(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    DWORD data = static_cast<DWORD>(::SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
    if (CString* path = CKGGroupFileReader::PathOfItemData(data)) {
      // This has to come before the delete, while the pointer still names a live string. Clearing
      // the item data afterwards keeps any item from leading to a freed path.
      win16::kernel::ForgetFarAddress(path);
      delete path;
      ::SendMessage(combo, CB_SETITEMDATA, static_cast<WPARAM>(i), 0);
    }
  }
  CEDialog::OnDestroy();
}
