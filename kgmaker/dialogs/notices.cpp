/*
 * Puts up the program's small notice dialogs, from set-up through painting to the answer.
 * OnInitDialog loads what OnPaint will draw, then OpenNotice gives the listed text controls their
 * font, clears the hide box and sets the help route; the base OnInitDialog comes last. OnOK reads
 * the hide box through HideBox before the base class ends the dialog: the recording, caption and
 * transparency notices store the answer in the application object, while the file notice keeps it
 * for its caller. The hot key summary does its own set-up, since it chooses the font line by line.
 */
#include "notices.h"

#include <iterator>

#include "dialogs/look.h"
#include "resources/resource.h"
#include "shell/app.h"

namespace {

using kgdialogs::SetFontOf;

// The shared opening of every notice: the owned font on the explanatory
// texts, the hide box unchecked, the help route, the placement.
void OpenNotice(CEDialog* dlg, const int* texts, int count, int threshold) {
  // The dialog has to own the font: a Windows control only borrows the handle it is given, so a
  // font local to this function would be gone while the texts still use it.
  dlg->m_pFont = kgdialogs::MakeDialogFont(kgdialogs::kNoticeFont, threshold);
  SetFontOf(dlg, dlg->m_pFont.get(), texts, count);
  // The test lets templates without the box share this function. Starting from 0 means the user
  // has to tick the box anew each time the notice appears.
  if (::GetDlgItem(dlg->m_hWnd, IDC_HIDE_MESSAGE)) CheckDlgButton(dlg->m_hWnd, IDC_HIDE_MESSAGE, 0);
  if (CKGApp* app = GetKGApp())
    app->GetDialogsLibrary().SetWindowHelpMessage(dlg->m_hWnd, WM_COMMAND, IDC_DIALOG_HELP, 0);
}

// Reduces the button state to 0 or 1: the indeterminate state 2 counts as checked, and a template
// without the box gives 0. The controls must still exist, so the OnOK handlers call this before
// CEDialog::OnOK.
WORD HideBox(CWnd* dlg) {
  return static_cast<WORD>(IsDlgButtonChecked(dlg->m_hWnd, IDC_HIDE_MESSAGE) ? 1 : 0);
}

// The control placeId supplies the top left corner, so the template decides where the picture goes
// and no coordinates are kept here.
void DrawPicture(CWnd* dlg, HDC dc, CEImage& picture, int placeId) {
  POINT p = kgdialogs::PlaceOf(dlg, placeId);
  picture.Draw(dc, p.x, p.y);
}

void MakeTransparent(CEImage& picture, COLORREF color) {
  picture.SetTransparent(TRUE);
  picture.SetTransparentColor(color);
}

// Key colours of the bitmaps: cyan for the crossed stop button, magenta for the two background
// samples. They must match the colour used in the bitmap resources, or the area meant to be
// see-through is drawn as well.
constexpr COLORREF kCyan = RGB(0, 255, 255);
constexpr COLORREF kMagenta = RGB(255, 0, 255);

}  // namespace

// ---- CKGRecordNoticeDlg -------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKGRecordNoticeDlg, CEDialog)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CKGRecordNoticeDlg::CKGRecordNoticeDlg(CWnd* parent) : CEDialog(IDD_RECORD_NOTICE, parent) {}

CKGRecordNoticeDlg::~CKGRecordNoticeDlg() = default;

BOOL CKGRecordNoticeDlg::OnInitDialog() {
  m_picture.LoadResource(IDB_STOP_BUTTON);
  static const int kTexts[] = {1267, 1268, 1269};
  // std::size ties the count to the list, so a control added to kTexts gets the font without a
  // second change.
  OpenNotice(this, kTexts, std::size(kTexts), m_placement.fontThreshold);
  CEDialog::OnInitDialog();
  return TRUE;
}

// Only OK stores the answer; leaving the notice another way keeps the old flag.
// CKGRecordHotkeyNoticeDlg writes the same flag, so the two recording notices share one setting.
void CKGRecordNoticeDlg::OnOK() {
  if (CKGApp* app = GetKGApp()) app->SetHideRecordMsg(HideBox(this));
  CEDialog::OnOK();
}

void CKGRecordNoticeDlg::OnPaint() {
  CPaintDC dc(this);
  // The frame goes first so that the picture lies on top where the two meet.
  kgdialogs::DrawSunkenFrame(this, dc.m_hDC, IDC_NOTICE_FRAME);
  DrawPicture(this, dc.m_hDC, m_picture, IDC_STOP_PICTURE);
}

// ---- CKGRecordHotkeyNoticeDlg -------------------------------------------------------

BEGIN_MESSAGE_MAP(CKGRecordHotkeyNoticeDlg, CEDialog)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CKGRecordHotkeyNoticeDlg::CKGRecordHotkeyNoticeDlg(UINT templateId, CWnd* parent)
    : CEDialog(templateId, parent), m_templateId(static_cast<WORD>(templateId)) {}

CKGRecordHotkeyNoticeDlg::~CKGRecordHotkeyNoticeDlg() = default;

BOOL CKGRecordHotkeyNoticeDlg::OnInitDialog() {
  m_picture.LoadResource(IDB_STOP_CROSSED);
  MakeTransparent(m_picture, kCyan);
  static const int kLong[] = {1267, 1268, 1269};
  static const int kShort[] = {1267};
  // The short template gets the font on control 1267 alone; any other template id is treated as
  // the long form.
  if (m_templateId == IDD_RECORD_HOTKEY_NOTICE_SHORT)
    OpenNotice(this, kShort, std::size(kShort), m_placement.fontThreshold);
  else
    OpenNotice(this, kLong, std::size(kLong), m_placement.fontThreshold);
  // The key's name replaces %1 in the string resource, so the text follows the Stop key as it is
  // currently set. Without an application object the name stays empty.
  CString key, text;
  if (CKGApp* app = GetKGApp()) app->m_stopHotkey.GetDisplayName(key);
  AfxFormatString1(text, IDS_STOP_KEY_TEXT, key);
  SetDlgItemText(m_hWnd, IDC_STOP_KEY_TEXT, text);
  CEDialog::OnInitDialog();
  return TRUE;
}

void CKGRecordHotkeyNoticeDlg::OnOK() {
  if (CKGApp* app = GetKGApp()) app->SetHideRecordMsg(HideBox(this));
  CEDialog::OnOK();
}

void CKGRecordHotkeyNoticeDlg::OnPaint() {
  CPaintDC dc(this);
  kgdialogs::DrawSunkenFrame(this, dc.m_hDC, IDC_NOTICE_FRAME);
  DrawPicture(this, dc.m_hDC, m_picture, IDC_STOP_CROSSED_PICTURE);
}

// ---- CKGCaptionHintDlg --------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKGCaptionHintDlg, CEDialog)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CKGCaptionHintDlg::CKGCaptionHintDlg(CWnd* parent) : CEDialog(IDD_CAPTION_HINT, parent) {}

CKGCaptionHintDlg::~CKGCaptionHintDlg() = default;

BOOL CKGCaptionHintDlg::OnInitDialog() {
  m_editing.LoadResource(IDB_CAPTION_EDITING);
  m_mouse.LoadResource(IDB_CAPTION_MOUSE);
  static const int kTexts[] = {1310, 1311, 1312, 1313, 1314, 1262, 1263, 1264, 1265, 1266};
  OpenNotice(this, kTexts, std::size(kTexts), m_placement.fontThreshold);
  CEDialog::OnInitDialog();
  return TRUE;
}

void CKGCaptionHintDlg::OnOK() {
  if (CKGApp* app = GetKGApp()) app->SetHideCaptionMsg(HideBox(this));
  CEDialog::OnOK();
}

void CKGCaptionHintDlg::OnPaint() {
  CPaintDC dc(this);
  DrawPicture(this, dc.m_hDC, m_editing, IDC_CAPTION_PICTURE1);
  DrawPicture(this, dc.m_hDC, m_mouse, IDC_CAPTION_PICTURE2);
}

// ---- CKGTransparencyHintDlg ---------------------------------------------------------

BEGIN_MESSAGE_MAP(CKGTransparencyHintDlg, CEDialog)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CKGTransparencyHintDlg::CKGTransparencyHintDlg(CWnd* parent)
    : CEDialog(IDD_TRANSPARENCY_HINT, parent) {}

CKGTransparencyHintDlg::~CKGTransparencyHintDlg() = default;

BOOL CKGTransparencyHintDlg::OnInitDialog() {
  m_opaque.LoadResource(IDB_BACKGROUND_OPAQUE);
  m_transparent.LoadResource(IDB_BACKGROUND_TRANSPARENT);
  MakeTransparent(m_opaque, kMagenta);
  MakeTransparent(m_transparent, kMagenta);
  static const int kTexts[] = {1308, 1309};
  OpenNotice(this, kTexts, std::size(kTexts), m_placement.fontThreshold);
  CEDialog::OnInitDialog();
  return TRUE;
}

void CKGTransparencyHintDlg::OnOK() {
  if (CKGApp* app = GetKGApp()) app->SetHideBackgroundMsg(HideBox(this));
  CEDialog::OnOK();
}

void CKGTransparencyHintDlg::OnPaint() {
  CPaintDC dc(this);
  DrawPicture(this, dc.m_hDC, m_opaque, IDC_BACKGROUND_PICTURE1);
  DrawPicture(this, dc.m_hDC, m_transparent, IDC_BACKGROUND_PICTURE2);
}

// ---- CKGFileNoticeDlg ---------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKGFileNoticeDlg, CEDialog)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CKGFileNoticeDlg::CKGFileNoticeDlg(CWnd* parent) : CEDialog(IDD_FILE_NOTICE, parent) {}

CKGFileNoticeDlg::~CKGFileNoticeDlg() = default;

BOOL CKGFileNoticeDlg::OnInitDialog() {
  // This one notice chooses its larger font only above 32 pixels.
  static const int kTexts[] = {IDC_FILE_NOTICE_SECOND};
  OpenNotice(this, kTexts, std::size(kTexts), 32);
  // The caller has to set both texts before the dialog opens, since they reach the controls only
  // here. A text left unset is an empty string and blanks its control.
  SetDlgItemText(m_hWnd, IDC_FILE_NOTICE_FIRST, m_firstText);
  SetDlgItemText(m_hWnd, IDC_FILE_NOTICE_SECOND, m_secondText);
  CEDialog::OnInitDialog();
  return TRUE;
}

// Sets the two results that the caller reads after the dialog has closed. On Cancel neither is
// touched, so in a fresh object both stay 0.
void CKGFileNoticeDlg::OnOK() {
  m_hideMessage = HideBox(this);
  m_confirmed = 1;
  CEDialog::OnOK();
}

void CKGFileNoticeDlg::OnPaint() {
  CPaintDC dc(this);
  kgdialogs::DrawSunkenFrame(this, dc.m_hDC, IDC_NOTICE_FRAME);
}

// ---- CKGWelcomeDlg ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKGWelcomeDlg, CEDialog)
END_MESSAGE_MAP()

CKGWelcomeDlg::CKGWelcomeDlg(CWnd* parent) : CEDialog(IDD_WELCOME, parent) {}

CKGWelcomeDlg::~CKGWelcomeDlg() = default;

// This notice has no OnOK of its own and stores no answer; it uses OpenNotice for the font and the
// help route.
BOOL CKGWelcomeDlg::OnInitDialog() {
  static const int kTexts[] = {1270, 1271, 1272, 1273};
  OpenNotice(this, kTexts, std::size(kTexts), m_placement.fontThreshold);
  CEDialog::OnInitDialog();
  return TRUE;
}

// ---- CKGHotkeySummaryDlg ------------------------------------------------------------

namespace {

// The two controls that make up one line of the summary. An entry's index in kKeyLines is its key
// number.
struct KeyLine {
  int label;
  int value;
};

// In key-number order: Record, Stop, Logo, Play, Pause, Next, Clear, Previous.
constexpr KeyLine kKeyLines[] = {{1130, 1317}, {165, 1318},  {166, 1319}, {1131, 1323},
                                 {1132, 1324}, {174, 221},   {167, 1320}, {168, 1321}};

// The order here must match kKeyLines, or names would appear beside the wrong labels; number must
// lie from 0 to 7. The array is local, but its pointers lead to members of app, so the result
// lives as long as app does.
const CKGHotkey* KeyOf(CKGApp& app, int number) {
  const CKGHotkey* keys[] = {&app.m_recordHotkey, &app.m_stopHotkey,  &app.m_logoHotkey,
                             &app.m_playHotkey,   &app.m_pauseHotkey, &app.m_nextHotkey,
                             &app.m_clearHotkey,  &app.m_prevHotkey};
  return keys[number];
}

}  // namespace

BEGIN_MESSAGE_MAP(CKGHotkeySummaryDlg, CEDialog)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CKGHotkeySummaryDlg::CKGHotkeySummaryDlg(CWnd* parent) : CEDialog(IDD_HOTKEY_SUMMARY, parent) {}

CKGHotkeySummaryDlg::~CKGHotkeySummaryDlg() = default;

BOOL CKGHotkeySummaryDlg::OnInitDialog() {
  m_pFont = kgdialogs::MakeDialogFont(kgdialogs::kNoticeFont, m_placement.fontThreshold);
  CKGApp* app = GetKGApp();
  for (int n = 0; n < static_cast<int>(std::size(kKeyLines)); ++n) {
    // Key 0 has no number of its own to compare: a mark of 0 may mean
    // Record or no mark, so it is plain only when both marks are set.
    bool marked = n == 0 ? (m_first == 0 || m_second == 0) : (m_first == n || m_second == n);
    // Marking works by leaving a line alone. After SetConflict(3, 5) the Play and Next lines keep
    // the template's font and the six others get the notice font; after SetConflict(0, 4) Record
    // and Pause keep it.
    if (!marked) {
      const int ids[] = {kKeyLines[n].label, kKeyLines[n].value};
      SetFontOf(this, m_pFont.get(), ids, 2);
    }
    // Without an application object the fonts are still set, but the template's texts stay as they
    // are.
    if (!app) continue;
    char buffer[64] = {};
    // The template's text in the value control serves as a prefix, and the key's name is appended
    // to it. The buffer takes at most 63 characters of it plus the terminating zero.
    GetDlgItemText(m_hWnd, kKeyLines[n].value, buffer, sizeof buffer);
    CString text = buffer, name;
    KeyOf(*app, n)->GetDisplayName(name);
    text += name;
    SetDlgItemText(m_hWnd, kKeyLines[n].value, text);
  }
  SetDlgItemText(m_hWnd, IDC_SUMMARY_MESSAGE, m_message);
  if (app) app->GetDialogsLibrary().SetWindowHelpMessage(m_hWnd, WM_COMMAND, IDC_DIALOG_HELP, 0);
  CEDialog::OnInitDialog();
  return TRUE;
}

void CKGHotkeySummaryDlg::OnPaint() {
  CPaintDC dc(this);
  // This is a shared system icon, so it must not be destroyed after drawing.
  if (HICON icon = ::LoadIcon(0, IDI_EXCLAMATION)) {
    POINT p = kgdialogs::PlaceOf(this, IDC_SUMMARY_ICON);
    DrawIcon(dc.m_hDC, p.x, p.y, icon);
  }
}
