/*
 * Shows four information dialogs, two of them built from picture tables. For those, OnInitDialog
 * loads one image per table entry and OnPaint walks the same table again, so image i and entry i
 * belong together. The explanations are controls of the templates and only receive a font here,
 * except for the distribution terms, which are pieced together from string resources. None of the
 * dialogs overrides OnOK, and nothing is stored when they close.
 */
#include "quick_help.h"

#include <iterator>

#include "dialogs/look.h"
#include "resources/resource.h"
#include "shell/app.h"

namespace {

// The playback and recording dialogs share the first help context; the player dialog has its own.
constexpr WORD kPanelHelpContext = 1330;
constexpr WORD kPlayerHelpContext = 1495;

// In drawing order.
constexpr HelpPicture kPlaybackPictures[] = {
    {IDB_HELP_PLAYTIME, 1066, 1067}, {IDB_HELP_PLAY, 1069, 1068},     {IDB_HELP_REWIND, 1071, 1070},
    {IDB_HELP_FORWARD, 1073, 1072},  {IDB_HELP_HAND, 1075, 1074},     {IDB_HELP_SOUNDBOX, 1077, 1076},
    {IDB_HELP_SOUND, 1079, 1078},    {IDB_HELP_VOLUME, 1081, 1080},
};
// Each entry gives the bitmap, the control whose place the picture takes and the control that gets
// the frame: IDB_HELP_RECORD is drawn at control 1085, with the frame round control 1083.
constexpr HelpPicture kRecordingPictures[] = {
    {IDB_HELP_RECORD, 1085, 1083}, {IDB_HELP_STOP, 1088, 1087},       {IDB_HELP_ERASE, 1101, 1100},
    {IDB_HELP_MICROPHONE, 1098, 1097}, {IDB_HELP_BOTH, 1096, 1095}, {IDB_HELP_CAMERA, 1092, 1094},
};

void AskForHelpButton(CWnd* dlg) {
  if (CKGApp* app = GetKGApp())
    app->GetDialogsLibrary().SetWindowHelpMessage(dlg->m_hWnd, WM_COMMAND, IDC_DIALOG_HELP, 0);
}

// N is deduced from both the image array and the table, so an entry added to a table without
// enlarging m_pictures in the header fails to compile. Loading happens once, at set-up, and leaves
// painting only the drawing to do.
template <size_t N>
void LoadPictures(std::array<CEImage, N>& images, const HelpPicture (&table)[N]) {
  for (size_t i = 0; i < N; ++i) {
    images[i].LoadResource(table[i].bitmap);
    images[i].SetTransparent(TRUE);
    // The sound box is drawn on cyan, so its white stays the see-through
    // colour.
    if (table[i].bitmap != IDB_HELP_SOUNDBOX) images[i].SetTransparentColor(RGB(0, 255, 255));
  }
}

// Needs the same table that filled the images, because the index alone ties a bitmap to its place.
// Each frame is drawn before its picture, which therefore stays on top.
template <size_t N>
void DrawPictures(CWnd* dlg, HDC dc, std::array<CEImage, N>& images, const HelpPicture (&table)[N]) {
  for (size_t i = 0; i < N; ++i) {
    kgdialogs::DrawSunkenFrame(dlg, dc, table[i].frame);
    POINT p = kgdialogs::PlaceOf(dlg, table[i].place);
    images[i].Draw(dc, p.x, p.y);
  }
}

}  // namespace

// ---- CKGPlaybackHelpDlg -------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKGPlaybackHelpDlg, CEDialog)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CKGPlaybackHelpDlg::CKGPlaybackHelpDlg(CWnd* parent) : CEDialog(IDD_PLAYBACK_HELP, parent) {
  SetHelpContext(kPanelHelpContext);
}

CKGPlaybackHelpDlg::~CKGPlaybackHelpDlg() = default;

BOOL CKGPlaybackHelpDlg::OnInitDialog() {
  LoadPictures(m_pictures, kPlaybackPictures);
  m_pFont = kgdialogs::MakeDialogFont(kgdialogs::kHelpFont, m_placement.fontThreshold);
  static const int kTexts[] = {1007, 1008, 1009, 1010, 1011, 1012, 1013,
                               1014, 1015, 1016, 1017, 1018, 1019, 1020};
  kgdialogs::SetFontOf(this, m_pFont.get(), kTexts, std::size(kTexts));
  AskForHelpButton(this);
  CEDialog::OnInitDialog();
  return TRUE;
}

void CKGPlaybackHelpDlg::OnPaint() {
  CPaintDC dc(this);
  DrawPictures(this, dc.m_hDC, m_pictures, kPlaybackPictures);
}

// ---- CKGRecordingHelpDlg ------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKGRecordingHelpDlg, CEDialog)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CKGRecordingHelpDlg::CKGRecordingHelpDlg(CWnd* parent) : CEDialog(IDD_RECORDING_HELP, parent) {
  SetHelpContext(kPanelHelpContext);
}

// The font lives in this dialog's own m_pTextFont, not in m_pFont as in the other dialogs here.
// The pointer is null if OnInitDialog never ran, hence the test. DeleteObject can still reach the
// CFont because members are destroyed only after this body.
CKGRecordingHelpDlg::~CKGRecordingHelpDlg() {
  if (m_pTextFont) m_pTextFont->DeleteObject();
}

BOOL CKGRecordingHelpDlg::OnInitDialog() {
  LoadPictures(m_pictures, kRecordingPictures);
  m_pTextFont = kgdialogs::MakeDialogFont(kgdialogs::kHelpFont, m_placement.fontThreshold);
  static const int kTexts[] = {1086, 1084, 1089, 1090, 1102, 1103, 1104,
                               1105, 1106, 1107, 1093, 1099};
  kgdialogs::SetFontOf(this, m_pTextFont.get(), kTexts, std::size(kTexts));
  AskForHelpButton(this);
  CEDialog::OnInitDialog();
  return TRUE;
}

void CKGRecordingHelpDlg::OnPaint() {
  CPaintDC dc(this);
  DrawPictures(this, dc.m_hDC, m_pictures, kRecordingPictures);
}

// ---- CKGPlayerHelpDlg ---------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKGPlayerHelpDlg, CEDialog)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CKGPlayerHelpDlg::CKGPlayerHelpDlg(CWnd* parent) : CEDialog(IDD_PLAYER_HELP, parent) {
  SetHelpContext(kPlayerHelpContext);
}

CKGPlayerHelpDlg::~CKGPlayerHelpDlg() = default;

BOOL CKGPlayerHelpDlg::OnInitDialog() {
  m_pFont = kgdialogs::MakeDialogFont(kgdialogs::kHelpFont, m_placement.fontThreshold);
  static const int kTexts[] = {IDC_PLAYER_SWITCHES, IDC_PLAYER_SWITCHES2, IDC_PLAYER_EXAMPLE};
  kgdialogs::SetFontOf(this, m_pFont.get(), kTexts, std::size(kTexts));
  AskForHelpButton(this);
  CEDialog::OnInitDialog();
  return TRUE;
}

// The texts are controls and draw themselves; only the two frames have to be repeated at each
// paint.
void CKGPlayerHelpDlg::OnPaint() {
  CPaintDC dc(this);
  kgdialogs::DrawSunkenFrame(this, dc.m_hDC, IDC_PLAYER_FRAME);
  kgdialogs::DrawSunkenFrame(this, dc.m_hDC, IDC_NOTICE_FRAME);
}

// ---- CKGDistributionDlg -------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKGDistributionDlg, CEDialog)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CKGDistributionDlg::CKGDistributionDlg(CWnd* parent) : CEDialog(IDD_DISTRIBUTION, parent) {}

CKGDistributionDlg::~CKGDistributionDlg() = default;

BOOL CKGDistributionDlg::OnInitDialog() {
  m_pFont = kgdialogs::MakeDialogFont(kgdialogs::kHelpFont, m_placement.fontThreshold);
  static const int kTexts[] = {IDC_DISTRIBUTION_TEXT};
  kgdialogs::SetFontOf(this, m_pFont.get(), kTexts, std::size(kTexts));
  CString terms;
  // The loop relies on the string ids running without a gap from IDS_DISTRIBUTION_1 to
  // IDS_DISTRIBUTION_5, in reading order. The pieces are joined with nothing between them, so a
  // space or line break at a seam has to be part of the strings.
  for (UINT id = IDS_DISTRIBUTION_1; id <= IDS_DISTRIBUTION_5; ++id) {
    CString part;
    part.LoadString(id);
    terms += part;
  }
  SetDlgItemText(m_hWnd, IDC_DISTRIBUTION_TEXT, terms);
  CEDialog::OnInitDialog();
  return TRUE;
}

void CKGDistributionDlg::OnPaint() {
  CPaintDC dc(this);
  kgdialogs::DrawSunkenFrame(this, dc.m_hDC, IDC_DISTRIBUTION_FRAME);
}
