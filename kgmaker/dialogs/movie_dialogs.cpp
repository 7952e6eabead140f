/*
 * Runs the movie open, save and read dialogs on top of CEFileDialog. Selecting a file in the open
 * dialog fills the information texts and stores the path from which OnPaint loads the preview. On
 * OK the default extension is set from the type combo, and OnFileNameOK then hands the choice to
 * CheckChoice, which asks its questions and throws to refuse. An accepted choice goes into the
 * stage's file request as the last step, so a refused one leaves the request as it was. Combine
 * sets m_bImport and then takes the same way as a plain open.
 */
#include "dialogs/movie_dialogs.h"

#include <cstdlib>

#include <framework/app.h>
#include <framework/gdiobjects.h>
#include <win16.h>

#include "dialogs/look.h"
#include "dialogs/notices.h"
#include "foundation/kgexception.h"
#include "foundation/stringutil.h"
#include "movie_file.h"
#include "resources/resource.h"
#include "shell/app.h"
#include "stage.h"
#include "wave_file.h"

namespace {

// The controls that take the dialogs' own font.
const int kOpenFontItems[] = {IDC_FILE_DATE,         IDC_FILE_SIZE,         IDC_MOVIE_LENGTH, IDC_MOVIE_CONTENT,
                              IDC_MOVIE_COMPRESSION, IDC_MOVIE_DESCRIPTION, IDC_PREVIEW_NONE};
const int kSaveFontItems[] = {IDC_FILE_DATE, IDC_FILE_SIZE, IDC_MOVIE_LENGTH};

const kgdialogs::FontSpec kPaneFont{IDS_DIALOG_FACE, IDS_DIALOG_HEIGHT, IDS_DIALOG_SMALL_HEIGHT, FW_NORMAL, 0, 0, 0, 0, 0};

CString LoadText(UINT id) {
  CString s;
  s.LoadString(id);
  return s;
}

CString DlgText(HWND dialog, int id) {
  // The buffer holds 599 characters and the terminator; longer text is cut. A description, limited
  // to 512 characters in the save dialog, fits.
  char buffer[600] = {};
  ::GetDlgItemText(dialog, id, buffer, sizeof buffer);
  return CString(buffer);
}

// A refusal that was already explained to the user.
[[noreturn]] void Refuse() { ThrowKinoglyphException(KGERR_SILENT); }

void Say(UINT id, LPCSTR arg = nullptr) {
  // With an argument the string is a template whose %1 takes it; without one the text is shown as
  // it stands.
  CString text;
  if (arg) AfxFormatString1(text, id, arg);
  else text = LoadText(id);
  AfxMessageBox(text, MB_OK);
}

BOOL Ask(const CString& text, UINT icon = MB_ICONQUESTION) {
  // No is the default button, so pressing Enter at once declines.
  return AfxMessageBox(text, MB_YESNO | icon | MB_DEFBUTTON2) == IDYES;
}

// The movie the document has loaded, or null without a document.
CKGMovieFile* CurrentMovie() {
  CKGStage* stage = GetCurrentStage();
  if (!stage) return nullptr;
  // The movie belongs to the stage's session, so callers must not delete it.
  CKGMovieFile* movie = &stage->GetMovieSession().GetMovieFile();
  movie->Load();
  return movie;
}

// The typed name's extension after its last dot, without the dot.
CString TypedExtension(HWND dialog) {
  CString name = DlgText(dialog, kCdFileName);
  // The directory goes first, so that a dot in a folder name is not taken for the start of an
  // extension. FILM.KGM gives KGM, while FILM and FILM. both give an empty text.
  CEStringUtil::RemoveDirectory(name);
  int dot = name.ReverseFind('.');
  return dot < 0 ? CString() : name.Mid(dot + 1);
}

// The combo's entry that names the type: the selected one, or the first
// when "all files" is selected.
CString ComboTypeText(HWND dialog) {
  LRESULT sel = ::SendDlgItemMessage(dialog, kCdFileTypes, CB_GETCURSEL, 0, 0);
  // CB_GETCURSEL is negative when nothing is selected, and that falls back to the first entry as
  // well.
  if (sel < 0 || sel > 2) sel = 0;
  char text[128] = {};
  ::SendDlgItemMessage(dialog, kCdFileTypes, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(text));
  return CString(text);
}

// The case numbers follow the order of the combo's entries, on which ComboFileType and
// ComboTypeText also rely, so a change of that order concerns all three.
LPCSTR DefaultExtension(HWND dialog) {
  switch (::SendDlgItemMessage(dialog, kCdFileTypes, CB_GETCURSEL, 0, 0)) {
    case 1: return "exe";
    case 2: return "wav";
    default: return "kgm";
  }
}

// The last digit is dropped and the rest rounded, halves upwards: 1250 gives 125, then 130 / 10 =
// 13 tenths, while 1249 gives 124, then 129 / 10 = 12.
DWORD RoundedTenths(DWORD milliseconds) { return (milliseconds / 10 + 5) / 10; }

// Shows the file notice with its two texts; FALSE when not confirmed. The
// check box's state goes into hide.
BOOL RunFileNotice(CWnd* parent, UINT first, const CString& second, WORD* hide) {
  CKGFileNoticeDlg notice(parent);
  CString a = LoadText(first);
  notice.SetFirstText(a);
  notice.SetSecondText(second);
  // The answer and the check box are both read from the notice object afterwards; the return value
  // of DoModal plays no part. The check box is passed on even when the user declines.
  notice.DoModal();
  *hide = notice.GetHideMessage();
  return notice.GetConfirmed();
}

void ApplyPaneFont(CEFileDialog* dialog, std::unique_ptr<CFont>& font, WORD threshold, const int* ids, int count) {
  font = kgdialogs::MakeDialogFont(kPaneFont, threshold);
  kgdialogs::SetFontOf(dialog, font.get(), ids, count);
}

void AskForHelpButton(HWND dialog) {
  if (CKGApp* app = GetKGApp()) app->GetDialogsLibrary().SetWindowHelpMessage(dialog, WM_COMMAND, IDC_DIALOG_HELP);
}

}  // namespace

// The index itself serves as the file type, so the first three entries must stand in the order of
// the type constants. Another entry or no selection counts as a movie until CheckChoice finds a
// known typed extension.
WORD ComboFileType(HWND dialog) {
  LRESULT sel = ::SendDlgItemMessage(dialog, kCdFileTypes, CB_GETCURSEL, 0, 0);
  return sel >= 0 && sel <= 2 ? static_cast<WORD>(sel) : kTypeMovie;
}

// ---- CKGMovieOpenDlg ----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKGMovieOpenDlg, CEFileDialog)
  ON_WM_PAINT()
  ON_COMMAND(IDC_COMBINE, OnCombine)
  ON_COMMAND(IDC_FILE_DELETE, OnDeleteFile)
  ON_CONTROL(EN_CHANGE, kCdFileName, OnFileNameChange)
END_MESSAGE_MAP()

CKGMovieOpenDlg::CKGMovieOpenDlg(BOOL openFileDialog, LPCSTR defExt, LPCSTR fileName, DWORD flags,
                                 LPCSTR filter, CWnd* parent)
    : CEFileDialog(openFileDialog, defExt, fileName, flags, filter, parent) {}

BOOL CKGMovieOpenDlg::OnInitDialog() {
  if (kgdialogs::DialogsLibraryBound()) AskForHelpButton(m_hWnd);
  ApplyPaneFont(this, m_pFont, m_placement.fontThreshold, kOpenFontItems, static_cast<int>(std::size(kOpenFontItems)));
  // CheckChoice looks up typed extensions in this list; one that is missing here counts as unknown
  // and brings up a question.
  RemoveAllExtensions();
  AddExtension(IDS_MOVIE_EXTENSION, kTypeMovie);
  AddExtension(IDS_PROGRAM_EXTENSION, kTypeStandalone);
  AddExtension(IDS_WAVE_EXTENSION, kTypeWave);
  return CEFileDialog::OnInitDialog();
}

// Tries the file as a movie, then as a wave file, and otherwise shows a zero length and the text
// for none. The texts are built before the first one is set, so an exception on the way leaves the
// old ones standing.
void CKGMovieOpenDlg::ShowInfo(const CString& path) {
  CKGMovieFile movie(path);
  CString length, content, compression, description;
  if (movie.Load()) {
    // FormatDuration is given hundredths of a second: a movie length of 12340 milliseconds is
    // passed as 1234, and a wave duration of 123 tenths as 1230.
    movie.FormatDuration(static_cast<LONG>(movie.GetLength() / 10), length);
    movie.GetContentText(content);
    movie.FormatCompressionName(movie.GetCompressionType(), compression, FALSE);
    movie.GetDescription(description);
  } else {
    // The movie object failed to load but still serves below to format the duration.
    CKGWaveFile wave;
    if (wave.SetPath(path, FALSE) && wave.IsWaveFile() && wave.ReadFormat()) {
      movie.FormatDuration(wave.GetDuration() * 10, length);
      content = LoadText(IDS_SOUND_ONLY);
      SHORT type = wave.GetCompressionType();
      // Negative types are all passed on as the one value 0xFFFF.
      CKGWaveFile::FormatCompressionName(type < 0 ? 0xFFFF : static_cast<WORD>(type), compression, FALSE);
    } else {
      movie.FormatDuration(0, length);
      content = LoadText(IDS_NONE);
      compression = LoadText(IDS_NONE);
    }
  }
  ::SetDlgItemText(m_hWnd, IDC_MOVIE_LENGTH, length);
  ::SetDlgItemText(m_hWnd, IDC_MOVIE_CONTENT, content);
  ::SetDlgItemText(m_hWnd, IDC_MOVIE_COMPRESSION, compression);
  ::SetDlgItemText(m_hWnd, IDC_MOVIE_DESCRIPTION, description);
}

void CKGMovieOpenDlg::OnLBSelChangedNotify(UINT listId, UINT index, UINT code) {
  CEFileDialog::OnLBSelChangedNotify(listId, index, code);
  // A selection in another list names no file to describe, so the texts and the preview stay.
  if (listId != kCdFileList) return;
  TRY {
    char name[260] = {};
    if (::SendDlgItemMessage(m_hWnd, kCdFileList, LB_GETTEXT, index, reinterpret_cast<LPARAM>(name)) < 0) return;
    m_strPreviewPath = name;
    if (HWND frame = ::GetDlgItem(m_hWnd, IDC_PREVIEW_FRAME)) {
      // OnPaint draws the picture, so here its area is only marked for repainting. The rectangle
      // is shrunk by one pixel on each side to leave the frame's border out.
      RECT r;
      ::GetWindowRect(frame, &r);
      ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&r.left));
      ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&r.right));
      ::InflateRect(&r, -1, -1);
      ::InvalidateRect(m_hWnd, &r, TRUE);
    }
    ShowInfo(m_strPreviewPath);
  }
  // A file whose information cannot be read must not end the dialog, so the exception is dropped
  // and the selection stands.
  CATCH_ALL(e) {}
  END_CATCH_ALL
}

void CKGMovieOpenDlg::OnPaint() {
  CPaintDC dc(this);
  kgdialogs::DrawSunkenFrame(this, dc.m_hDC, IDC_FILE_INFO_FRAME);
  kgdialogs::DrawSunkenFrame(this, dc.m_hDC, IDC_MOVIE_INFO_FRAME);
  kgdialogs::DrawSunkenFrame(this, dc.m_hDC, IDC_PREVIEW_FRAME);
  // DrawSunkenFrame may just have hidden this control, but its rectangle still bounds the picture.
  HWND frame = ::GetDlgItem(m_hWnd, IDC_PREVIEW_FRAME);
  HWND none = ::GetDlgItem(m_hWnd, IDC_PREVIEW_NONE);
  if (!frame) return;
  RECT r;
  ::GetWindowRect(frame, &r);
  ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&r.left));
  ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&r.right));
  // Becomes TRUE only once the picture is drawn. An empty path, a failed load or an exception
  // therefore brings back the control shown in place of a preview, even if it was already hidden.
  BOOL drawn = FALSE;
  TRY {
    if (!m_strPreviewPath.IsEmpty()) {
      CKGMovieFile movie(m_strPreviewPath);
      if (movie.Load() && movie.LoadPreviewPicture()) {
        if (none) ::ShowWindow(none, SW_HIDE);
        ::SaveDC(dc.m_hDC);
        ::IntersectClipRect(dc.m_hDC, r.left, r.top, r.right, r.bottom);
        RECT fit;
        movie.GetPictureImage().FitInRect(r, fit);
        movie.GetPictureImage().StretchDraw(dc.m_hDC, fit.left, fit.top, fit.right - fit.left, fit.bottom - fit.top);
        ::RestoreDC(dc.m_hDC, -1);
        drawn = TRUE;
      }
    }
  }
  CATCH_ALL(e) {}
  END_CATCH_ALL
  if (!drawn && none) ::ShowWindow(none, SW_SHOWNA);
}

void CKGMovieOpenDlg::OnCombine() {
  // The flag must be set before the posted click is handled, since CheckChoice reads it to tell
  // Combine from a plain open. Posting the OK button's own click sends both through the same
  // checks.
  m_bImport = 1;
  ::PostMessage(m_hWnd, WM_COMMAND, IDOK, MAKELPARAM(::GetDlgItem(m_hWnd, IDOK), BN_CLICKED));
}

void CKGMovieOpenDlg::OnDeleteFile() {
  CEFileDialog::OnDeleteFile();
  // A selection still in the list is taken to mean that the file was not deleted, so its
  // information stays. Otherwise the texts and the path are cleared, and the repaint finds no
  // picture to draw.
  if (::SendDlgItemMessage(m_hWnd, kCdFileList, LB_GETCURSEL, 0, 0) >= 0) return;
  for (int id : {IDC_MOVIE_LENGTH, IDC_MOVIE_CONTENT, IDC_MOVIE_COMPRESSION, IDC_MOVIE_DESCRIPTION})
    ::SetDlgItemText(m_hWnd, id, "");
  m_strPreviewPath.Empty();
  if (HWND frame = ::GetDlgItem(m_hWnd, IDC_PREVIEW_FRAME)) {
    RECT r;
    ::GetWindowRect(frame, &r);
    ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&r.left));
    ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&r.right));
    ::InvalidateRect(m_hWnd, &r, TRUE);
  }
}

void CKGMovieOpenDlg::OnFileNameChange() {
  CEFileDialog::OnFileNameChange();
  // Combine can be pressed only while the name field holds text; a missing field counts as empty.
  HWND edit = ::GetDlgItem(m_hWnd, kCdFileName);
  if (HWND combine = ::GetDlgItem(m_hWnd, IDC_COMBINE))
    ::EnableWindow(combine, edit && ::GetWindowTextLength(edit) > 0);
}

// The extension has to be in m_ofn before the base class handles OK, because the common dialog
// adds it to a name typed without one. lpstrDefExt points into m_strDefExt, so that string must
// live as long as the dialog uses it.
void CKGMovieOpenDlg::OnOK() {
  TRY {
    m_strDefExt = DefaultExtension(m_hWnd);
    m_ofn.lpstrDefExt = m_strDefExt;
  }
  CATCH_ALL(e) {}
  END_CATCH_ALL
  CEFileDialog::OnOK();
  // An OK that did not end the dialog was refused somewhere: the next one
  // is a plain open unless Combine is pressed again.
  m_bImport = 0;
}

void CKGMovieOpenDlg::CheckCombinedLength(DWORD currentTenths, DWORD chosenTenths) {
  // The smaller length is taken from the larger because a DWORD cannot go below zero. Lengths of
  // 1200 and 1150 tenths differ by 50, or 5 seconds, and pass; 1200 and 1149 differ by 51, which
  // is shown as 510 hundredths in the question.
  DWORD difference = currentTenths > chosenTenths ? currentTenths - chosenTenths : chosenTenths - currentTenths;
  if (difference <= 50) return;
  CKGMovieFile formatter;
  CString duration, text;
  formatter.FormatDuration(static_cast<LONG>(difference * 10), duration);
  AfxFormatString1(text, currentTenths > chosenTenths ? IDS_COMBINE_LONGER : IDS_COMBINE_SHORTER, duration);
  if (!Ask(text)) Refuse();
}

void CKGMovieOpenDlg::ShowImportNotice() {
  CKGApp* app = GetKGApp();
  // Without an application object, or once the user has hidden the notice, the import goes on as
  // if confirmed.
  if (!app || app->GetHideImportMovieMsg()) return;
  WORD hide = 0;
  BOOL confirmed = RunFileNotice(this, IDS_IMPORT_TITLE, LoadText(IDS_IMPORT_TEXT) + LoadText(IDS_FORMAT_FILE_NOTE), &hide);
  // Stored before the answer is tested, so the check box counts even when the user declines.
  app->SetHideImportMovieMsg(hide);
  if (!confirmed) Refuse();
}

// Returning means the choice is accepted; a refusal leaves by an exception, which OnFileNameOK
// turns into its result.
void CKGMovieOpenDlg::CheckChoice(const CString& path) {
  WORD type = ComboFileType(m_hWnd);
  CString extension = TypedExtension(m_hWnd);
  if (!extension.IsEmpty()) {
    WORD known = 0;
    // A known extension overrules the combo: FILM.WAV is checked as a wave file even when the
    // movie type is selected. With an unknown one, answering Yes keeps the combo's type.
    if (FindExtension(extension, &known)) {
      type = known;
    } else {
      CString text;
      AfxFormatString2(text, IDS_OPEN_UNKNOWN_EXTENSION, extension, ComboTypeText(m_hWnd));
      if (!Ask(text)) Refuse();
    }
  }
  CKGMovieFile* current = CurrentMovie();
  // Zero stands for no document as well as for an empty movie. The Combine branches refuse it
  // first, and only then use current without a null test.
  DWORD currentLength = current ? current->GetLength() : 0;
  if (type != kTypeWave) {
    CKGMovieFile chosen(path);
    BOOL atStart = type == kTypeMovie;
    if (!chosen.IsMovieFile(atStart)) ThrowKinoglyphException(KGERR_BAD_FILE);
    if (!chosen.IsReadableVersion(atStart)) ThrowKinoglyphException(KGERR_NEWER_VERSION);
    if (m_bImport) {
      chosen.Load();
      if (currentLength == 0) {
        Say(IDS_COMBINE_EMPTY);
        Refuse();
      }
      // Combining brings in a single track, so a file with both is refused. The next two tests
      // refuse a track that would replace the only one the current movie has. What remains is
      // adding the missing track, or replacing one of two after a question.
      if (chosen.HasSound() && chosen.HasPicture()) {
        Say(IDS_COMBINE_BOTH_TRACKS);
        Refuse();
      }
      if (!current->HasPicture() && chosen.HasSound()) {
        Say(IDS_CANNOT_REPLACE_SOUND);
        Refuse();
      }
      if (!current->HasSound() && chosen.HasPicture()) {
        Say(IDS_CANNOT_REPLACE_PICTURE);
        Refuse();
      }
      if (current->HasSound() && chosen.HasSound() && !Ask(LoadText(IDS_ASK_REPLACE_SOUND))) Refuse();
      if (current->HasPicture() && chosen.HasPicture() && !Ask(LoadText(IDS_ASK_REPLACE_PICTURE))) Refuse();
      CheckCombinedLength(RoundedTenths(currentLength), RoundedTenths(chosen.GetLength()));
    } else if (type == kTypeStandalone) {
      ShowImportNotice();
    }
  } else {
    CKGWaveFile wave;
    if (!wave.SetPath(path, FALSE) || !wave.IsWaveFile() || !wave.ReadFormat())
      ThrowKinoglyphException(KGERR_BAD_FILE);
    SHORT compression = wave.GetCompressionType();
    // Other compression types end here with a message, whereas an unusual sample format below only
    // brings a question.
    if (compression != 0 && compression != 1) {
      Say(IDS_WAVE_UNKNOWN_COMPRESSION, path);
      Refuse();
    }
    // One difference is enough to ask: 11025 Hz with 8 bits but two channels already does.
    if (wave.GetSampleRate() != 11025 || wave.GetSampleBits() != 8 || wave.GetChannels() != 1) {
      if (!Ask(LoadText(IDS_WAVE_NOT_STANDARD) + LoadText(IDS_WAVE_HARDWARE) + LoadText(IDS_CONTINUE_READING)))
        Refuse();
    }
    if (m_bImport) {
      if (currentLength == 0) {
        Say(IDS_COMBINE_EMPTY);
        Refuse();
      }
      if (!current->HasPicture()) {
        Say(IDS_CANNOT_REPLACE_SOUND);
        Refuse();
      }
      if (current->HasSound() && !Ask(LoadText(IDS_ASK_REPLACE_SOUND))) Refuse();
      // The wave duration is already in tenths, so only the movie's length is rounded.
      CheckCombinedLength(RoundedTenths(currentLength), static_cast<DWORD>(wave.GetDuration()));
    } else {
      ShowImportNotice();
    }
  }
  // Filled only after the last possible refusal. importFlag carries the Combine choice on, because
  // OnOK clears m_bImport afterwards.
  if (CKGStage* stage = GetCurrentStage()) {
    CKGFileRequest& request = stage->GetFileRequest();
    request.openType = type;
    request.importFlag = m_bImport;
    if (m_bImport) stage->SetModifiedFlag(FALSE);
  }
}

BOOL CKGMovieOpenDlg::OnFileNameOK() {
  // The base class checks the name first, so the file is examined only when its name is
  // acceptable.
  if (CEFileDialog::OnFileNameOK()) return TRUE;
  CString path = GetPathName();
  TRY {
    CheckChoice(path);
    return FALSE;
  }
  CATCH(CKinoglyphException, e) {
    // KGERR_NONE stands for no error and lets the choice pass. Another code goes to
    // ReportException and keeps the dialog open, including the silent one from Refuse.
    if (e->m_code == KGERR_NONE) return FALSE;
    if (CKGApp* app = GetKGApp()) app->ReportException(e, path);
  }
  AND_CATCH_ALL(e) {
    if (CKGApp* app = GetKGApp()) app->ReportException(e, path);
  }
  END_CATCH_ALL
  m_bImport = 0;
  return TRUE;
}

// ---- CKGMovieSaveDlg ----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKGMovieSaveDlg, CEFileDialog)
  ON_WM_PAINT()
  ON_COMMAND(IDC_COMPRESS, OnCompress)
END_MESSAGE_MAP()

CKGMovieSaveDlg::CKGMovieSaveDlg(BOOL openFileDialog, LPCSTR defExt, LPCSTR fileName, DWORD flags,
                                 LPCSTR filter, CWnd* parent)
    : CEFileDialog(openFileDialog, defExt, fileName, flags, filter, parent) {}

BOOL CKGMovieSaveDlg::OnInitDialog() {
  CEFileDialog::OnInitDialog();
  if (kgdialogs::DialogsLibraryBound()) AskForHelpButton(m_hWnd);
  ApplyPaneFont(this, m_pFont, m_placement.fontThreshold, kSaveFontItems, static_cast<int>(std::size(kSaveFontItems)));
  ::CheckDlgButton(m_hWnd, IDC_COMPRESS, 0);
  CKGMovieFile* current = CurrentMovie();
  if (current && current->HasSound()) {
    CString size;
    WORD type = current->GetCompressionType();
    // In this dialog the movie length control shows the estimated size, first for the present
    // compression and then, through OnCompress, for the state of the check box.
    current->FormatRecompressedSize(type, size);
    ::SetDlgItemText(m_hWnd, IDC_MOVIE_LENGTH, size);
    if (type == 1) ::CheckDlgButton(m_hWnd, IDC_COMPRESS, 1);
  } else {
    // Without sound there is nothing to compress. The box stays unchecked, so CheckChoice later
    // reads 0 from it.
    for (int id : {IDC_SOUND_GROUP, IDC_COMPRESS, IDC_ESTIMATE_LABEL, IDC_MOVIE_LENGTH})
      if (HWND item = ::GetDlgItem(m_hWnd, id)) ::EnableWindow(item, FALSE);
    ::SetDlgItemText(m_hWnd, IDC_MOVIE_LENGTH, "");
  }
  ::SendDlgItemMessage(m_hWnd, IDC_MOVIE_DESCRIPTION, EM_LIMITTEXT, 512, 0);
  if (CKGStage* stage = GetCurrentStage()) {
    CString description = stage->GetFileRequest().description;
    // EM_LIMITTEXT restricts typing but not text set by the program, so a longer description is
    // cut here.
    if (description.GetLength() > 512) description = description.Left(512);
    ::SetDlgItemText(m_hWnd, IDC_MOVIE_DESCRIPTION, description);
  }
  RemoveAllExtensions();
  AddExtension(IDS_MOVIE_EXTENSION, kTypeMovie);
  AddExtension(IDS_PROGRAM_EXTENSION, kTypeStandalone);
  AddExtension(IDS_WAVE_EXTENSION, kTypeWave);
  return TRUE;
}

void CKGMovieSaveDlg::OnPaint() {
  CPaintDC dc(this);
  kgdialogs::DrawSunkenFrame(this, dc.m_hDC, IDC_FILE_INFO_FRAME);
  kgdialogs::DrawSunkenFrame(this, dc.m_hDC, IDC_ESTIMATE_FRAME);
}

void CKGMovieSaveDlg::OnCompress() {
  CKGMovieFile* current = CurrentMovie();
  if (!current) return;
  CString size;
  // The checked box asks for the size with type 1, the cleared one with type 0; the movie itself
  // is not changed.
  current->FormatRecompressedSize(::IsDlgButtonChecked(m_hWnd, IDC_COMPRESS) ? 1 : 0, size);
  ::SetDlgItemText(m_hWnd, IDC_MOVIE_LENGTH, size);
}

void CKGMovieSaveDlg::OnOK() {
  TRY {
    m_strDefExt = DefaultExtension(m_hWnd);
    m_ofn.lpstrDefExt = m_strDefExt;
  }
  CATCH_ALL(e) {}
  END_CATCH_ALL
  CEFileDialog::OnOK();
}

// Works like the check in the open dialog: it returns to accept and throws to refuse, and the
// typed extension comes before the combo's type.
void CKGMovieSaveDlg::CheckChoice() {
  WORD type = ComboFileType(m_hWnd);
  CString extension = TypedExtension(m_hWnd);
  if (!extension.IsEmpty()) {
    WORD known = 0;
    if (FindExtension(extension, &known)) {
      type = known;
    } else {
      CString text;
      AfxFormatString2(text, IDS_SAVE_UNKNOWN_EXTENSION, extension, ComboTypeText(m_hWnd));
      if (!Ask(text)) Refuse();
    }
  }
  CKGMovieFile* current = CurrentMovie();
  BOOL hasSound = current && current->HasSound();
  // No movie counts as type 0. Of the possible changes only the one from 0 to 1 brings up the
  // question below.
  WORD present = current ? current->GetCompressionType() : 0;
  WORD chosen = ::IsDlgButtonChecked(m_hWnd, IDC_COMPRESS) ? 1 : 0;
  // A wave file holds nothing but sound, so a movie without a sound track cannot be saved as one.
  if (type == kTypeWave && !hasSound) {
    Say(IDS_CANNOT_SAVE_SOUND);
    Refuse();
  }
  // Compressing may lose quality; expanding asks nothing.
  if (chosen != present && present < chosen && !Ask(LoadText(IDS_ASK_COMPRESS), MB_ICONEXCLAMATION)) Refuse();
  CKGApp* app = GetKGApp();
  // The notice concerns only the two foreign formats; saving as a movie goes on without it.
  if ((type == kTypeStandalone || type == kTypeWave) && app && !app->GetHideExportMovieMsg()) {
    CString kind = LoadText(type == kTypeStandalone ? IDS_PROGRAM_EXTENSION : IDS_WAVE_EXTENSION);
    kind.MakeUpper();
    CString second;
    AfxFormatString1(second, IDS_EXPORT_TEXT, kind);
    WORD hide = 0;
    BOOL confirmed = RunFileNotice(this, IDS_EXPORT_TITLE, second + LoadText(IDS_FORMAT_FILE_NOTE), &hide);
    // As with the import notice, the check box is kept whatever the answer.
    app->SetHideExportMovieMsg(hide);
    if (!confirmed) Refuse();
  }
  // The stage learns of the choice only here, when nothing above has refused it. saveType may come
  // from the typed extension and so differ from the combo.
  if (CKGStage* stage = GetCurrentStage()) {
    CKGFileRequest& request = stage->GetFileRequest();
    request.saveCompression = chosen;
    request.description = DlgText(m_hWnd, IDC_MOVIE_DESCRIPTION);
    request.saveType = type;
  }
}

BOOL CKGMovieSaveDlg::OnFileNameOK() {
  if (CEFileDialog::OnFileNameOK()) return TRUE;
  TRY {
    CheckChoice();
    return FALSE;
  }
  CATCH(CKinoglyphException, e) {
    // Only KGERR_NONE lets the save go on from here; after other exceptions the dialog stays open
    // for another choice.
    if (e->m_code == KGERR_NONE) return FALSE;
    if (CKGApp* app = GetKGApp()) app->ReportException(e);
  }
  AND_CATCH_ALL(e) {
    if (CKGApp* app = GetKGApp()) app->ReportException(e);
  }
  END_CATCH_ALL
  return TRUE;
}

// ---- CKGMovieReadDlg ----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKGMovieReadDlg, CKGMovieOpenDlg)
END_MESSAGE_MAP()

CKGMovieReadDlg::CKGMovieReadDlg(BOOL openFileDialog, LPCSTR defExt, LPCSTR fileName, DWORD flags,
                                 LPCSTR filter, CWnd* parent)
    : CKGMovieOpenDlg(openFileDialog, defExt, fileName, flags, filter, parent) {
  // m_ofn holds plain pointers, so the title, directory and filter texts are kept in members that
  // live as long as the dialog.
  m_ofn.hInstance = AfxGetResourceHandle();
  m_ofn.lpTemplateName = MAKEINTRESOURCE(IDD_MOVIE_OPEN);
  m_ofn.Flags |= OFN_ENABLETEMPLATE | OFN_FILEMUSTEXIST;
  m_strTitle.LoadString(IDS_READ_TITLE);
  m_ofn.lpstrTitle = m_strTitle;
  if (CKGApp* app = GetKGApp()) m_strInitialDir = app->GetLastMoviePath();
  // Null leaves the starting directory to the common dialog.
  m_ofn.lpstrInitialDir = m_strInitialDir.IsEmpty() ? nullptr : static_cast<LPCSTR>(m_strInitialDir);
  m_strReadFilter.LoadString(IDS_OPEN_FILTER);
  // The common dialog expects strings separated by NUL characters, with an empty one at the end.
  // The copy takes in the terminator and one more is appended below: A|*.A has five characters and
  // becomes seven.
  m_filter.assign(static_cast<LPCSTR>(m_strReadFilter), static_cast<LPCSTR>(m_strReadFilter) + m_strReadFilter.GetLength() + 1);
  for (char& c : m_filter)
    if (c == '|') c = '\0';
  m_filter.push_back('\0');
  // The pointer is taken after the last append, since growing the buffer could move it.
  m_ofn.lpstrFilter = m_filter.data();
  // Filter indexes count from 1, so this selects the first pair.
  m_ofn.nFilterIndex = 1;
}
