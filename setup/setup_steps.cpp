/*
 * Maps step ids to dialog makers and hands one step over to the next. CreateStepDialog looks an id
 * up in g_steps and calls its maker, while SetStepFactory swaps makers in place, so a replacement
 * stays until the old one is put back. FinishStep records the next id in the application and posts
 * STEP_NEXT to the frame, whose handler makes the following dialog.
 */
#include "setup_steps.h"

#include <cstdlib>

#include <framework/app.h>
#include <framework/cstring.h>

#include "complete_dlg.h"
#include "file_transfer_dlg.h"
#include "program_dir_dlg.h"
#include "progman_group_dlg.h"
#include "progman_icons_dlg.h"
#include "settings_dlg.h"
#include "setup_about_dlg.h"
#include "user_info_dlg.h"
#include "welcome_dlg.h"
#include "resources/setup_ids.h"
#include "setup_app.h"

namespace {

template <class Dialog>
CEDialog* Make() {
  return new Dialog;
}

struct StepEntry {
  WORD id;
  StepFactory create;
};

std::unique_ptr<CEDialog> MakeAbout() { return std::make_unique<CKGSetupAboutDlg>(); }

// Every step of the sequence.
StepEntry g_steps[] = {
    {kStepWelcome, &Make<CKGWelcomeDlg>},
    {kStepUserInfo, &Make<CKGUserInfoDlg>},
    {kStepProgramDir, &Make<CKGProgramDirDlg>},
    {kStepProgmanIcons, &Make<CKGProgmanIconsDlg>},
    {kStepTransfer, &Make<CKGFileTransferDlg>},
    {kStepSettings, &Make<CKGSetupSettingsDlg>},
    {kStepProgmanGroup, &Make<CKGProgmanGroupDlg>},
    {kStepComplete, &Make<CKGSetupCompleteDlg>},
};

AboutFactory g_about = &MakeAbout;

StepEntry* Find(WORD id) {
  for (StepEntry& e : g_steps)
    if (e.id == id) return &e;
  return nullptr;
}

}  // namespace

CEDialog* CreateStepDialog(WORD id) {
  StepEntry* e = Find(id);
  // An unknown id and an entry whose maker was set to null both give null, on which the frame
  // closes itself.
  return e && e->create ? e->create() : nullptr;
}

BOOL IsStepId(WORD id) { return Find(id) != nullptr; }

StepFactory SetStepFactory(WORD id, StepFactory factory) {
  StepEntry* e = Find(id);
  if (!e) return nullptr;
  StepFactory old = e->create;
  e->create = factory;
  return old;
}

std::unique_ptr<CEDialog> CreateAboutDialog() { return g_about ? g_about() : nullptr; }

AboutFactory SetAboutFactory(AboutFactory factory) {
  AboutFactory old = g_about;
  g_about = factory;
  return old;
}

void ApplyStepFont(CEDialog& dialog, std::initializer_list<int> controls) {
  CString face, height;
  face.LoadString(IDS_STEP_FONT_FACE);
  bool large = GetSystemMetrics(SM_CYSIZE) > dialog.m_placement.fontThreshold;
  height.LoadString(large ? IDS_STEP_FONT_LARGE : IDS_STEP_FONT_SMALL);
  auto font = std::make_unique<CFont>();
  // When the font can't be made, the controls keep the one they have.
  if (!font->CreateFont(std::atoi(height), 0, 0, 0, 400, FALSE, FALSE, FALSE, 1, 3, 2, 2, 2, face))
    return;
  for (int id : controls)
    if (CWnd* c = dialog.GetDlgItem(id)) c->SendMessage(WM_SETFONT, WPARAM(HFONT(*font)), TRUE);
  dialog.m_pFont = std::move(font);
}

HWND SetupFrameWindow() {
  CWnd* frame = AfxGetMainWnd();
  return frame ? frame->m_hWnd : HWND(0);
}

void FinishStep(CEDialog& dialog, WORD nextStep) {
  // The qualified call runs CDialog's own OK handling and passes by any override. The next id is
  // stored before STEP_NEXT is posted, and posting lets this function finish with the dialog
  // before the frame deletes it.
  dialog.CDialog::OnOK();
  if (CKGSetupApp* app = GetSetupApp()) app->SetNextStep(nextStep);
  ::PostMessage(SetupFrameWindow(), WM_COMMAND, STEP_NEXT, 0);
  dialog.DestroyWindow();
}

void ReportPartialInstall() {
  CKGSetupApp* app = GetSetupApp();
  // Only 0 turns into 3; an outcome of 1 or 2 is kept.
  if (app && app->GetTransferOutcome() == 0) app->SetTransferOutcome(3);
}

void QuitFromStep(CEDialog& dialog) {
  dialog.EndDialog(IDCANCEL);
  ::PostMessage(SetupFrameWindow(), WM_CLOSE, 0, 0);
}
