// The installer's steps: the table of step ids and the dialogs they make,
// the font every step dialog uses, and how a step hands on to the next.
#pragma once

#include <initializer_list>
#include <memory>

#include "foundation/dialog.h"

// Makes the modeless dialog of a step (its window is created at once).
using StepFactory = CEDialog* (*)();

// The dialog of a step id, or null when the id is no step or its dialog
// is not there.
CEDialog* CreateStepDialog(WORD id);
// TRUE for the ids of the step table.
BOOL IsStepId(WORD id);
// Puts a dialog maker into the table (for the steps built elsewhere, and
// for stand-ins in tests); returns the one it replaces.
StepFactory SetStepFactory(WORD id, StepFactory factory);

// The About box, modal; null while there is none.
std::unique_ptr<CEDialog> CreateAboutDialog();
using AboutFactory = std::unique_ptr<CEDialog> (*)();
AboutFactory SetAboutFactory(AboutFactory factory);

// The step font: "MS Sans Serif" of string 8 ("-13") when the caption
// buttons are taller than the dialog's threshold, else of string 6
// ("-11"). The dialog owns it; the controls get it with a redraw.
void ApplyStepFont(CEDialog& dialog, std::initializer_list<int> controls);

// The end of a step: the dialog's OK handling, the next step's id, the
// frame's STEP_NEXT posted, and the dialog's window destroyed.
void FinishStep(CEDialog& dialog, WORD nextStep);
// "Avsluta": ends the dialog and closes the frame, which ends the program.
void QuitFromStep(CEDialog& dialog);
// Something a step after the transfer had to do failed: an installation
// that was complete so far counts as one with a file not installed.
void ReportPartialInstall();
// The frame a step belongs to.
HWND SetupFrameWindow();
