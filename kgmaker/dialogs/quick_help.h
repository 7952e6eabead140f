// The quick-help dialogs of the Help menu and the panel's system menu:
// pictures of the panel's controls beside short explanations (playback,
// recording), the player's command-line switches and the terms for
// handing movies on. They show information only; OK closes them.
#pragma once

#include <array>
#include <memory>

#include "foundation/dialog.h"
#include "foundation/image.h"

// Where one picture goes and the frame drawn round it.
struct HelpPicture {
  UINT bitmap;
  int place;
  int frame;
};

class CKGPlaybackHelpDlg : public CEDialog {
 public:
  explicit CKGPlaybackHelpDlg(CWnd* parent);
  ~CKGPlaybackHelpDlg() override;

  BOOL OnInitDialog() override;
  void OnPaint();

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  std::array<CEImage, 8> m_pictures;
};

class CKGRecordingHelpDlg : public CEDialog {
 public:
  explicit CKGRecordingHelpDlg(CWnd* parent);
  ~CKGRecordingHelpDlg() override;

  BOOL OnInitDialog() override;
  void OnPaint();

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  std::unique_ptr<CFont> m_pTextFont;
  std::array<CEImage, 6> m_pictures;
};

class CKGPlayerHelpDlg : public CEDialog {
 public:
  explicit CKGPlayerHelpDlg(CWnd* parent);
  ~CKGPlayerHelpDlg() override;

  BOOL OnInitDialog() override;
  void OnPaint();

 protected:
  DECLARE_MESSAGE_MAP()
};

class CKGDistributionDlg : public CEDialog {
 public:
  explicit CKGDistributionDlg(CWnd* parent);
  ~CKGDistributionDlg() override;

  BOOL OnInitDialog() override;
  void OnPaint();

 protected:
  DECLARE_MESSAGE_MAP()
};
