// Runs of KGSETUP in a test session: drive A: holds a distribution, the
// steps that are not the ones under test are stand-ins that pass on to the
// next step, and the steps after the transfer record how it ended.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <framework/app.h>
#include <win16.h>
#include <win16/dialogs.h>
#include <win16/drives.h>
#include <win16/faults.h>
#include <win16/task.h>

#include "program.h"
#include "session_fixture.h"
#include "setup_app.h"
#include "setup_steps.h"

namespace setuptest {

// What the step after the transfer found in the application.
struct Ending {
  WORD step = 0;
  WORD transferOutcome = 0xFFFF;
  WORD programFilesOutcome = 0xFFFF;
  WORD filesDone = 0;
};

struct SetupRun {
  std::vector<WORD> steps;  // the stand-in steps reached, in order
  Ending ending;
  // Called by the welcome stand-in, in the installer's task, before it
  // passes on; tests set up the application here.
  std::function<void(CKGSetupApp&)> prepare;
  WORD after101 = kStepProgramDir;
};
inline SetupRun& Current() {
  static SetupRun run;
  return run;
}

// A step without a window that passes on at once.
class PassStep : public CEDialog {
 public:
  PassStep(WORD self, WORD next) : CEDialog(0) {
    Current().steps.push_back(self);
    CKGSetupApp* app = GetSetupApp();
    if (self == kStepWelcome && Current().prepare) Current().prepare(*app);
    if (self == kStepSettings || self == kStepComplete) {
      Current().ending = {self, app->GetTransferOutcome(), app->GetProgramFilesOutcome(),
                          app->GetFilesDone()};
    }
    app->SetNextStep(next);
    ::PostMessage(SetupFrameWindow(), WM_COMMAND, STEP_NEXT, 0);
  }
};

inline CEDialog* Welcome() { return new PassStep(kStepWelcome, Current().after101); }
inline CEDialog* Icons() { return new PassStep(kStepProgmanIcons, kStepTransfer); }
inline CEDialog* Settings() { return new PassStep(kStepSettings, kStepNone); }
inline CEDialog* Complete() { return new PassStep(kStepComplete, kStepNone); }

class SetupTest : public win16::testing::SessionTest {
 protected:
  void SetUp() override {
    Current() = SetupRun{};
    saved_ = {SetStepFactory(kStepWelcome, &Welcome), SetStepFactory(kStepProgmanIcons, &Icons),
              SetStepFactory(kStepSettings, &Settings), SetStepFactory(kStepComplete, &Complete)};
    setup::RegisterProgram();
  }
  void TearDown() override {
    // An installer still running ends the way "Avsluta" ends it.
    for (int i = 0; i < 10 && GetSetupApp(); ++i) {
      CWnd* frame = AfxGetMainWnd();
      if (frame) ::PostMessage(frame->m_hWnd, WM_CLOSE, 0, 0);
      win16::kernel::RunUntilIdle();
    }
    win16::user::ClearDialogAnswers();
    win16::faults::SetFreeDiskSpace(0);
    win16::faults::SetWriteLimit(0);
    SetStepFactory(kStepWelcome, saved_[0]);
    SetStepFactory(kStepProgmanIcons, saved_[1]);
    SetStepFactory(kStepSettings, saved_[2]);
    SetStepFactory(kStepComplete, saved_[3]);
  }

  // Starts KGSETUP from drive A: and runs until it waits.
  HINSTANCE Start() {
    HINSTANCE h = WinExec("A:\\KGSETUP.EXE", SW_SHOWNORMAL);
    win16::kernel::RunUntilIdle();
    return h;
  }
  // Moves the clock on in timer steps until the transfer has ended.
  bool RunUntilEnded(int maxSteps = 4000) {
    for (int i = 0; i < maxSteps && Current().ending.step == 0; ++i) {
      win16::clock::Advance(250);
      win16::kernel::RunUntilIdle();
    }
    win16::kernel::RunUntilIdle();
    return Current().ending.step != 0;
  }
  template <class Dialog>
  static Dialog* Step() {
    CKGSetupApp* app = GetSetupApp();
    return app ? dynamic_cast<Dialog*>(app->GetCurrentStep()) : nullptr;
  }

 private:
  std::vector<StepFactory> saved_;
};

}  // namespace setuptest
