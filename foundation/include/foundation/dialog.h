// The bases of every dialog box: modal CEDialog and modeless
// CEModelessDialog. Both place the dialog on the screen when it opens
// (centred, or at a remembered point kept on the screen), route the Help
// button (command 2000) to the dialog's help context, and delete the font
// a derived dialog made for its controls.
#pragma once

#include <memory>

#include <framework/dialog.h>
#include <framework/gdiobjects.h>
#include <win16.h>

#ifndef HELP_CONTEXT
#define HELP_CONTEXT 0x0001
#endif

// The Help button of every dialog.
#define IDC_DIALOG_HELP 2000

struct DialogPlacement {
  DialogPlacement() = default;
  ~DialogPlacement() = default;

  // Centred when x or y is negative, else at (x, y) moved onto the screen.
  void Apply(HWND window);
  void CenterOnScreen(HWND window);
  void CenterOnParent(HWND window);
  // At (x, y), or to the left of (above) it where the dialog would stick
  // out of the screen; the moved point is kept.
  void MoveOnScreen(HWND window);
  // Drops the window's topmost state and opens the help topic.
  void ShowHelp(HWND window);
  void SetHelpContext(WORD context) { helpContext = context; }

  // Dialogs choose their larger font strings when the caption buttons
  // (SM_CYSIZE) are taller than this.
  WORD fontThreshold = 20;
  WORD helpContext = 1000;
  int16_t x = -1;
  int16_t y = -1;
};

class CEDialog : public CDialog {
  DECLARE_DYNAMIC(CEDialog)
 public:
  CEDialog(UINT templateId, CWnd* parent = nullptr);
  ~CEDialog() override;

  BOOL OnInitDialog() override;
  void OnHelp();
  void SetHelpContext(WORD context) { m_placement.SetHelpContext(context); }

  // A font the dialog made for its controls; deleted with the dialog.
  std::unique_ptr<CFont> m_pFont;
  DialogPlacement m_placement;

 protected:
  DECLARE_MESSAGE_MAP()
};

class CEModelessDialog : public CDialog {
  DECLARE_DYNAMIC(CEModelessDialog)
 public:
  // Creates the dialog window at once.
  CEModelessDialog(UINT templateId, CWnd* parent = nullptr);
  ~CEModelessDialog() override;

  BOOL OnInitDialog() override;
  void OnHelp();
  void SetHelpContext(WORD context) { m_placement.SetHelpContext(context); }

  std::unique_ptr<CFont> m_pFont;
  DialogPlacement m_placement;

 protected:
  DECLARE_MESSAGE_MAP()
};
