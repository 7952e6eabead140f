// Notices and hints: small modal dialogs that tell the user something at
// the moment it matters (before a recording, an import or an export, when
// the caption editor opens, when a background turns transparent, after a
// week without use, when hot keys collide). Most carry check box 1158,
// whose state on OK becomes one of the application's Hide*Msg flags.
#pragma once

#include <framework/cstring.h>

#include "foundation/dialog.h"
#include "foundation/image.h"

// Shown before a recording with the stop button.
class CKGRecordNoticeDlg : public CEDialog {
 public:
  explicit CKGRecordNoticeDlg(CWnd* parent);
  ~CKGRecordNoticeDlg() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnPaint();

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  CEImage m_picture;
};

// Shown before a recording without the stop button: the long form 1554
// or the short form 1565, naming the Stop hot key.
class CKGRecordHotkeyNoticeDlg : public CEDialog {
 public:
  CKGRecordHotkeyNoticeDlg(UINT templateId, CWnd* parent);
  ~CKGRecordHotkeyNoticeDlg() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnPaint();

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  WORD m_templateId;
  CEImage m_picture;
};

// How captions get into movies, shown when the caption editor opens.
class CKGCaptionHintDlg : public CEDialog {
 public:
  explicit CKGCaptionHintDlg(CWnd* parent);
  ~CKGCaptionHintDlg() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnPaint();

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  CEImage m_editing;
  CEImage m_mouse;
};

// What a transparent caption background does.
class CKGTransparencyHintDlg : public CEDialog {
 public:
  explicit CKGTransparencyHintDlg(CWnd* parent);
  ~CKGTransparencyHintDlg() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnPaint();

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  CEImage m_opaque;
  CEImage m_transparent;
};

// The notice before a movie or captions are imported or exported. Its
// users store GetHideMessage into their flag whatever the outcome and give
// up when GetConfirmed is 0.
class CKGFileNoticeDlg : public CEDialog {
 public:
  explicit CKGFileNoticeDlg(CWnd* parent);
  ~CKGFileNoticeDlg() override;

  void SetFirstText(LPCSTR text) { m_firstText = text; }
  void SetSecondText(LPCSTR text) { m_secondText = text; }
  WORD GetHideMessage() const { return m_hideMessage; }
  WORD GetConfirmed() const { return m_confirmed; }

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnPaint();

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  CString m_firstText;
  CString m_secondText;
  WORD m_hideMessage = 0;
  WORD m_confirmed = 0;
};

// Shown at start-up when the program was not used for a week.
class CKGWelcomeDlg : public CEDialog {
 public:
  explicit CKGWelcomeDlg(CWnd* parent);
  ~CKGWelcomeDlg() override;

  BOOL OnInitDialog() override;

 protected:
  DECLARE_MESSAGE_MAP()
};

// Every hot key, with a colliding pair marked in the template's heavier
// font. Keys: 0 Record, 1 Stop, 2 Logo, 3 Play, 4 Pause, 5 Next caption,
// 6 Clear caption, 7 Previous caption.
class CKGHotkeySummaryDlg : public CEDialog {
 public:
  explicit CKGHotkeySummaryDlg(CWnd* parent);
  ~CKGHotkeySummaryDlg() override;

  void SetConflict(WORD first, WORD second) {
    m_first = first;
    m_second = second;
  }
  void SetMessage(LPCSTR text) { m_message = text; }

  BOOL OnInitDialog() override;
  void OnPaint();

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  WORD m_first = 0;
  WORD m_second = 0;
  CString m_message;
};
