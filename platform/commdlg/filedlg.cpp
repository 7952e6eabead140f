// The open and save dialogs: the files of the directory shown that match
// the chosen type, the directory tree down to it and its subdirectories,
// the drives. The DOS current directory follows the directory shown, so a
// name the user picks is relative to it.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "commdlg_ids.h"
#include "commdlg_internal.h"
#include "win16/charset.h"
#include "win16/dos.h"

namespace win16::commdlg {
namespace {

// Runs the open and save dialogs over one record that Run keeps on its stack for as long as the
// dialog is up. Run checks the caller's structure, announces the record through Bound and starts
// the dialog; FileDlgProc then picks the record up at its first message. Init fills the controls,
// OnCommand turns clicks into changes of directory or pattern followed by Refresh, and OnOK tests
// the typed name step by step. Only a name that passes reaches StoreResult, which writes it to the
// caller's structure before the hook has its last say. The lists hold only texts, so dirPaths,
// drives and filters must stay in step with their items.
struct FileDialog {
  OPENFILENAME* ofn = nullptr;
  bool save = false;
  LPOFNHOOKPROC hook;
  std::vector<std::pair<std::string, std::string>> filters;  // description, patterns
  std::string pattern;                                        // "*.kgm" or "*.kgm;*.exe"
  std::vector<std::string> dirPaths;                          // full path of each directory item
  std::vector<char> drives;                                   // letter of each drive item
  UINT msgFileOk = 0, msgSelChange = 0, msgShareViolation = 0, msgHelp = 0;
};

Binding<FileDialog>& Bound() {
  static Binding<FileDialog> binding;
  return binding;
}

std::string ItemText(HWND dialog, int id) {
  char buffer[512] = {};
  GetDlgItemText(dialog, id, buffer, sizeof buffer);
  return buffer;
}

bool IsWild(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// Where the directory part of a typed name ends (after "\" or ":").
size_t NameStart(const std::string& s) {
  // "C:\KGM\A.KGM" gives 7, "C:A.KGM" gives 2 and a bare "A.KGM" gives 0, so substr(0, start) is
  // the directory part and substr(start) the name.
  size_t p = s.find_last_of("\\:");
  return p == std::string::npos ? 0 : p + 1;
}

bool IsDirectory(const std::string& full) {
  BYTE attr = 0;
  // A full path of three characters is a root such as "C:\", so the drive is asked for instead of
  // attributes.
  return full.size() == 3 ? dos::DriveExists(full[0])
                          : dos::GetAttributes(full.c_str(), &attr) == 0 && (attr & dos::kAttrDirectory);
}

std::string CurrentFullDir() {
  char drive = dos::CurrentDrive();
  std::string dir = dos::CurrentDirectory(drive);
  // An empty directory stands for the root and becomes "C:\". Otherwise the directory is taken to
  // begin with its own backslash, since none is added here. Refresh relies on the first three
  // characters being the root.
  return std::string(1, drive) + ":" + (dir.empty() ? "\\" : dir);
}

bool ChangeTo(const std::string& path) {
  std::string full;
  // Nothing is switched until the path is known to be a directory, so a wrong name leaves drive
  // and directory as they were. The drive goes first, then the directory on it.
  if (!dos::FullPath(path, &full) || !IsDirectory(full)) return false;
  if (!dos::SetCurrentDrive(full[0])) return false;
  return dos::SetCurrentDirectory(full);
}

std::vector<std::string> Patterns(const std::string& spec) {
  std::vector<std::string> out;
  size_t start = 0;
  // "*.kgm; *.exe" gives "*.kgm" and "*.exe": each piece runs to the next semicolon and loses its
  // leading spaces. A piece of nothing but spaces is erased whole, because find_first_not_of then
  // returns npos. The last piece sets start to size + 1, which ends the loop.
  while (start <= spec.size()) {
    size_t end = spec.find(';', start);
    if (end == std::string::npos) end = spec.size();
    std::string p = spec.substr(start, end - start);
    p.erase(0, p.find_first_not_of(' '));
    if (!p.empty()) out.push_back(p);
    start = end + 1;
  }
  // An empty specification still has to list something, so callers get at least one pattern.
  if (out.empty()) out.push_back("*.*");
  return out;
}

// Rebuilds all lists from the DOS current directory and s->pattern, so callers change those first
// and then call this. A caller's template may lack a control; its list is then skipped. The file
// name field is left alone, and callers reset it themselves where needed.
void Refresh(HWND dialog, FileDialog* s) {
  std::string current = CurrentFullDir();
  SetDlgItemText(dialog, kCdCurrentDir, charset::AnsiLowerString(current).c_str());

  if (HWND files = GetDlgItem(dialog, kCdFileList)) {
    // The list is emptied once, before the loop, because each LB_DIR adds its matches to those
    // already there.
    SendMessage(files, LB_RESETCONTENT, 0, 0);
    for (const std::string& p : Patterns(s->pattern))
      SendMessage(files, LB_DIR, DDL_READWRITE, reinterpret_cast<LPARAM>(p.c_str()));
  }

  // The tree: the root, each directory down to the current one, then the
  // current one's subdirectories.
  s->dirPaths.clear();
  if (HWND dirs = GetDlgItem(dialog, kCdDirList)) {
    SendMessage(dirs, LB_RESETCONTENT, 0, 0);
    std::vector<std::pair<std::string, std::string>> items;  // text, path
    std::string root = current.substr(0, 3);
    items.emplace_back(charset::AnsiLowerString(root), root);
    std::string path = root;
    size_t pos = 3;
    int depth = 0;
    // For "C:\GAMES\KGM" the root is item 0, "GAMES" becomes item 1 with path "C:\GAMES", and
    // "KGM" item 2 with path "C:\GAMES\KGM". Each level is indented by one more space. At the root
    // itself pos already equals the size, so the loop does not run and depth stays 0.
    while (pos < current.size()) {
      size_t end = current.find('\\', pos);
      if (end == std::string::npos) end = current.size();
      std::string name = current.substr(pos, end - pos);
      // The root already ends in a backslash while deeper paths do not, so the separator is added
      // only where it is missing.
      path += (path.back() == '\\' ? "" : "\\") + name;
      ++depth;
      items.emplace_back(std::string(size_t(depth), ' ') + charset::AnsiLowerString(name), path);
      pos = end + 1;
    }
    std::vector<std::string> subs;
    dos::FindData fd{};
    std::string spec = current + (current.back() == '\\' ? "" : "\\") + "*.*";
    for (WORD e = dos::FindFirst(spec.c_str(), dos::kAttrDirectory, &fd); e == 0; e = dos::FindNext(&fd))
      if (fd.attrib & dos::kAttrDirectory) subs.push_back(fd.name);
    // Only the subdirectories are sorted; the items above them have to keep the order of the path.
    std::sort(subs.begin(), subs.end());
    for (const std::string& sub : subs)
      items.emplace_back(std::string(size_t(depth + 1), ' ') + charset::AnsiLowerString(sub),
                         current + (current.back() == '\\' ? "" : "\\") + sub);
    // The text and its path are added in the same order, since a double click looks up dirPaths by
    // list position. The list box must therefore keep the order of insertion.
    for (auto& [text, full] : items) {
      SendMessage(dirs, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
      s->dirPaths.push_back(full);
    }
    // There is one item for each level, so depth is also the index of the current directory, 2 in
    // a path two levels below the root.
    SendMessage(dirs, LB_SETCURSEL, static_cast<WPARAM>(depth), 0);
  }

  s->drives.clear();
  if (HWND drives = GetDlgItem(dialog, kCdDrives)) {
    SendMessage(drives, CB_RESETCONTENT, 0, 0);
    int selected = -1;
    for (char c = 'A'; c <= 'Z'; ++c) {
      if (!dos::DriveExists(c)) continue;
      std::string text = std::string(1, static_cast<char>(c - 'A' + 'a')) + ":";
      SendMessage(drives, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
      // The size before the push is the index this drive is about to get. With drives A, C and D
      // and C current, selected becomes 1. If none matches it stays -1, which clears the
      // selection.
      if (c == current[0]) selected = static_cast<int>(s->drives.size());
      s->drives.push_back(c);
    }
    SendMessage(drives, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
  }
}

UINT CallHook(FileDialog* s, HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  return s->hook ? s->hook(dialog, msg, wParam, lParam) : 0;
}

void Init(HWND dialog, FileDialog* s) {
  OPENFILENAME* ofn = s->ofn;
  if (ofn->lpstrTitle) SetWindowText(dialog, ofn->lpstrTitle);
  else if (s->save && !(ofn->Flags & OFN_ENABLETEMPLATE)) SetWindowText(dialog, Text(IDS_SAVE_TITLE).c_str());

  // The filter is a run of pairs of strings ended by an empty one: "Games\0*.kgm\0All\0*.*\0\0"
  // gives two pairs. Each step passes a string and its null, so a description must be followed by
  // its patterns even when those are empty.
  for (LPCSTR f = ofn->lpstrFilter; f && *f;) {
    std::string description = f;
    f += description.size() + 1;
    std::string patterns = f;
    f += patterns.size() + 1;
    s->filters.emplace_back(description, patterns);
  }
  HWND types = GetDlgItem(dialog, kCdFileTypes);
  for (auto& [description, patterns] : s->filters)
    if (types) SendMessage(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(description.c_str()));
  // The caller counts filters from 1, so 2 selects index 1. Both 0 and a number past the end fall
  // back to the first filter.
  size_t index = ofn->nFilterIndex ? ofn->nFilterIndex - 1 : 0;
  if (index >= s->filters.size()) index = 0;
  if (!s->filters.empty()) {
    s->pattern = s->filters[index].second;
    if (types) SendMessage(types, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  } else {
    s->pattern = "*.*";
  }

  std::string name = ofn->lpstrFile ? ofn->lpstrFile : "";
  size_t start = NameStart(name);
  // A directory in the initial name wins over lpstrInitialDir. If it cannot be entered, the name
  // stays whole and the initial directory is tried instead.
  if (start > 0 && ChangeTo(name.substr(0, start))) name = name.substr(start);
  else if (ofn->lpstrInitialDir && *ofn->lpstrInitialDir) ChangeTo(ofn->lpstrInitialDir);
  // An initial name with wildcards replaces the pattern of the chosen filter, so this must come
  // after the filter is picked and before Refresh lists the files.
  if (IsWild(name)) s->pattern = name;
  SetDlgItemText(dialog, kCdFileName, name.empty() ? s->pattern.c_str() : name.c_str());

  if (HWND readOnly = GetDlgItem(dialog, kCdReadOnly)) {
    // Hiding the box does not clear it: its check still follows OFN_READONLY, and StoreResult
    // reads it back even when it is hidden.
    if (ofn->Flags & OFN_HIDEREADONLY) ShowWindow(readOnly, SW_HIDE);
    CheckDlgButton(dialog, kCdReadOnly, (ofn->Flags & OFN_READONLY) ? 1 : 0);
  }
  if (HWND help = GetDlgItem(dialog, kCdHelpButton); help && !(ofn->Flags & OFN_SHOWHELP))
    ShowWindow(help, SW_HIDE);
  Refresh(dialog, s);
}

// Fills the caller's record with the chosen file; false when its buffer is
// too small.
bool StoreResult(HWND dialog, FileDialog* s, const std::string& full) {
  OPENFILENAME* ofn = s->ofn;
  // The extra 1 is the terminating null: a path of 15 characters needs nMaxFile of at least 16.
  if (!ofn->lpstrFile || full.size() + 1 > ofn->nMaxFile) {
    SetError(FNERR_BUFFERTOOSMALL);
    // The size needed, with the null, goes into the first two bytes of the buffer in place of a
    // name, provided there is room for those two bytes.
    if (ofn->lpstrFile && ofn->nMaxFile >= 2) {
      WORD needed = static_cast<WORD>(full.size() + 1);
      std::memcpy(ofn->lpstrFile, &needed, 2);
    }
    return false;
  }
  std::memcpy(ofn->lpstrFile, full.c_str(), full.size() + 1);
  // For "C:\KGM\SAVE.KGM" nameAt is 7, the dot is at 11 and nFileExtension is 12. The search for
  // the dot starts at the name, so a dot in a directory is not taken for it. Without an extension
  // the offset points at the terminating null.
  size_t nameAt = full.find_last_of('\\') + 1;
  size_t dot = full.find('.', nameAt);
  ofn->nFileOffset = static_cast<UINT>(nameAt);
  ofn->nFileExtension = static_cast<UINT>(dot == std::string::npos ? full.size() : dot + 1);
  std::string title = full.substr(nameAt);
  // A title that does not fit is skipped without an error, and the caller's buffer keeps what it
  // held.
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > title.size())
    std::memcpy(ofn->lpstrFileTitle, title.c_str(), title.size() + 1);
  if (HWND types = GetDlgItem(dialog, kCdFileTypes); types && !s->filters.empty()) {
    LRESULT sel = SendMessage(types, CB_GETCURSEL, 0, 0);
    // Turned back into the caller's count from 1, the reverse of what Init does.
    if (sel >= 0) ofn->nFilterIndex = static_cast<DWORD>(sel + 1);
  }
  if (GetDlgItem(dialog, kCdReadOnly) && IsDlgButtonChecked(dialog, kCdReadOnly)) ofn->Flags |= OFN_READONLY;
  else ofn->Flags &= ~OFN_READONLY;
  std::string ext = dot == std::string::npos ? "" : full.substr(dot + 1);
  std::string def = ofn->lpstrDefExt ? charset::AnsiUpperString(ofn->lpstrDefExt) : "";
  if (ofn->lpstrDefExt && ext != def) ofn->Flags |= OFN_EXTENSIONDIFFERENT;
  else ofn->Flags &= ~OFN_EXTENSIONDIFFERENT;
  return true;
}

// Works from the cheapest meaning of the text to the final one: pattern, drive or directory, then
// file. Every return before StoreResult leaves the dialog open and the caller's structure
// unchanged.
void OnOK(HWND dialog, FileDialog* s) {
  OPENFILENAME* ofn = s->ofn;
  std::string text = ItemText(dialog, kCdFileName);
  // For a text of only spaces the first erase removes everything; the second then gets npos + 1,
  // which is 0, and is harmless on the empty string.
  text.erase(0, text.find_first_not_of(' '));
  text.erase(text.find_last_not_of(' ') + 1);
  if (text.empty()) {
    MessageBeep(0);
    return;
  }
  size_t start = NameStart(text);

  // A pattern becomes the filter, in its directory.
  if (IsWild(text)) {
    std::string dir = text.substr(0, start);
    if (!dir.empty() && !ChangeTo(dir)) {
      Box(dialog, Format(IDS_PATH_NOT_FOUND, dir), MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    s->pattern = text.substr(start);
    Refresh(dialog, s);
    SetDlgItemText(dialog, kCdFileName, s->pattern.c_str());
    return;
  }

  // A drive or a directory is opened.
  std::string full;
  // A bare drive is tested first, so that a missing one gets the message about drives rather than
  // one about a file name.
  if (text.size() == 2 && text[1] == ':' && !dos::DriveExists(charset::AnsiUpperChar(text[0]))) {
    Box(dialog, Format(IDS_NO_DRIVE, charset::AnsiUpperString(text)), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // The directory test comes before the default extension is added; otherwise typing "GAMES" would
  // look for a file "GAMES.KGM" when lpstrDefExt is "KGM".
  if (dos::FullPath(text, &full) && IsDirectory(full)) {
    ChangeTo(full);
    Refresh(dialog, s);
    SetDlgItemText(dialog, kCdFileName, s->pattern.c_str());
    return;
  }

  std::string name = text.substr(start);
  LPCSTR defExt = ofn->lpstrDefExt;
  // With the default extension "KGM", "SAVE" becomes "SAVE.KGM", while "SAVE.DAT" and even "SAVE."
  // stay as typed. Only the name part is searched, so a dot in the directory does not count.
  if (name.find('.') == std::string::npos && defExt && *defExt) text += std::string(".") + defExt;
  if (!dos::FullPath(text, &full)) {
    Box(dialog, Format(IDS_INVALID_NAME, text), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  std::string dir = full.substr(0, full.find_last_of('\\'));
  // For "C:\A.KGM" the cut leaves "C:", which needs its backslash back for IsDirectory to see a
  // root.
  if (dir.size() == 2) dir += "\\";
  bool pathExists = IsDirectory(dir);
  if (!pathExists && (ofn->Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST))) {
    Box(dialog, Format(IDS_PATH_NOT_FOUND, text), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  BYTE attr = 0;
  bool exists = dos::GetAttributes(full.c_str(), &attr) == 0 && !(attr & dos::kAttrDirectory);
  if (!s->save && !exists && (ofn->Flags & OFN_FILEMUSTEXIST)) {
    Box(dialog, Format(IDS_FILE_NOT_FOUND, text), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // The conditions are evaluated left to right, so the question appears only for an existing file
  // in a save dialog with the flag set. Any answer but yes returns to the dialog.
  if (s->save && exists && (ofn->Flags & OFN_OVERWRITEPROMPT) &&
      Box(dialog, Format(IDS_OVERWRITE_PROMPT, full), MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
    return;
  if (!exists && (ofn->Flags & OFN_CREATEPROMPT) &&
      Box(dialog, Format(IDS_CREATE_PROMPT, full), MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  // The test comes after the prompts, so a refused name never touches the disk. It runs only when
  // no such file was found, because _lcreat empties an existing one, and the trial file is deleted
  // again.
  if (!exists && !(ofn->Flags & OFN_NOTESTFILECREATE)) {
    // The name must be one the disk accepts.
    HFILE f = _lcreat(full.c_str(), 0);
    if (f == HFILE_ERROR) {
      Box(dialog, Format(IDS_CANNOT_CREATE, full), MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    _lclose(f);
    dos::DeleteFile(full.c_str());
  }
  if (exists) {
    HFILE f = _lopen(full.c_str(), OF_READ | OF_SHARE_DENY_NONE);
    if (f != HFILE_ERROR) {
      _lclose(f);
    } else if (dos::LastError() == dos::kErrorSharingViolation) {
      // The hook gets the full path and decides. CallHook gives 0 when the hook pointer is null,
      // and OFN_SHAREWARN is 0 too, so no answer means the warning. Any other answer accepts the
      // file. Errors other than a sharing violation do not stop the choice here.
      UINT answer = CallHook(s, dialog, s->msgShareViolation, 0, reinterpret_cast<LPARAM>(full.c_str()));
      if (answer == OFN_SHAREWARN) {
        Box(dialog, Format(IDS_SHARE_VIOLATION, full), MB_OK | MB_ICONEXCLAMATION);
        return;
      }
    }
  }
  if (!StoreResult(dialog, s, full)) {
    // Closing with IDABORT makes Run return FALSE while the error set by StoreResult remains for
    // the program to read.
    EndDialog(dialog, IDABORT);
    return;
  }
  // The hook sees the filled structure and can refuse it with a nonzero answer. The dialog then
  // stays open, although the structure already holds the refused name.
  if (CallHook(s, dialog, s->msgFileOk, 0, reinterpret_cast<LPARAM>(ofn))) return;
  EndDialog(dialog, IDOK);
}

void OnCommand(HWND dialog, FileDialog* s, WPARAM id, LPARAM lParam) {
  // The control's number comes in wParam; lParam packs the window in its low word and the
  // notification in its high word.
  WORD code = HIWORD(lParam);
  switch (id) {
    case IDOK:
      OnOK(dialog, s);
      return;
    case IDCANCEL:
      EndDialog(dialog, IDCANCEL);
      return;
    case kCdHelpButton:
      if (s->ofn->hwndOwner)
        SendMessage(s->ofn->hwndOwner, s->msgHelp, dialog, reinterpret_cast<LPARAM>(s->ofn));
      return;
    case kCdFileList: {
      if (code != LBN_SELCHANGE && code != LBN_DBLCLK) return;
      LRESULT index = SendDlgItemMessage(dialog, kCdFileList, LB_GETCURSEL, 0, 0);
      if (index < 0) return;
      if (code == LBN_SELCHANGE) {
        char text[260] = {};
        SendDlgItemMessage(dialog, kCdFileList, LB_GETTEXT, static_cast<WPARAM>(index),
                           reinterpret_cast<LPARAM>(text));
        SetDlgItemText(dialog, kCdFileName, text);
        CallHook(s, dialog, s->msgSelChange, kCdFileList, MAKELPARAM(index, CD_LBSELCHANGE));
      } else {
        // A double click is sent as a press of OK, so the hook sees it as well. OnOK reads the
        // name field, which the selection change has filled.
        SendMessage(dialog, WM_COMMAND, IDOK, MAKELPARAM(GetDlgItem(dialog, IDOK), BN_CLICKED));
      }
      return;
    }
    case kCdDirList: {
      if (code != LBN_DBLCLK) return;
      LRESULT index = SendDlgItemMessage(dialog, kCdDirList, LB_GETCURSEL, 0, 0);
      if (index < 0 || static_cast<size_t>(index) >= s->dirPaths.size()) return;
      if (ChangeTo(s->dirPaths[size_t(index)])) Refresh(dialog, s);
      // The field is reset only while it shows a pattern; a file name already typed survives the
      // change of directory.
      if (IsWild(ItemText(dialog, kCdFileName))) SetDlgItemText(dialog, kCdFileName, s->pattern.c_str());
      return;
    }
    case kCdFileTypes: {
      if (code != CBN_SELCHANGE) return;
      LRESULT index = SendDlgItemMessage(dialog, kCdFileTypes, CB_GETCURSEL, 0, 0);
      if (index < 0 || static_cast<size_t>(index) >= s->filters.size()) return;
      s->pattern = s->filters[size_t(index)].second;
      Refresh(dialog, s);
      std::string typed = ItemText(dialog, kCdFileName);
      if (typed.empty() || IsWild(typed)) SetDlgItemText(dialog, kCdFileName, s->pattern.c_str());
      return;
    }
    case kCdDrives: {
      if (code != CBN_SELCHANGE) return;
      LRESULT index = SendDlgItemMessage(dialog, kCdDrives, CB_GETCURSEL, 0, 0);
      if (index < 0 || static_cast<size_t>(index) >= s->drives.size()) return;
      if (!dos::SetCurrentDrive(s->drives[size_t(index)]))
        Box(dialog, Format(IDS_NO_DRIVE, std::string(1, s->drives[size_t(index)]) + ":"),
            MB_OK | MB_ICONEXCLAMATION);
      // Refresh also runs after a failure, which puts the selection back on the drive that is
      // really current.
      Refresh(dialog, s);
      return;
    }
    default:
      return;
  }
}

BOOL FileDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The first message binds the record that Run announced. Messages of a window without one are
  // left to the default handling.
  FileDialog* s = Bound().Of(dialog);
  if (!s) return FALSE;
  if (msg == WM_INITDIALOG) {
    Init(dialog, s);
    if (!s->hook) return TRUE;
    // The hook runs after Init, so it can alter the filled controls, and it receives the
    // OPENFILENAME itself. Its answer decides whether the dialog sets the focus.
    return static_cast<BOOL>(s->hook(dialog, msg, wParam, reinterpret_cast<LPARAM>(s->ofn)));
  }
  if (msg == WM_NCDESTROY) {
    CallHook(s, dialog, msg, wParam, lParam);
    // The record lies on Run's stack and dies soon after, so its binding must go with the window;
    // a reused handle would otherwise find a dead pointer.
    Bound().Forget(dialog);
    return FALSE;
  }
  // A nonzero answer from the hook ends the handling, so it can replace any command of the dialog.
  if (UINT handled = CallHook(s, dialog, msg, wParam, lParam)) return static_cast<BOOL>(handled);
  if (msg == WM_COMMAND) {
    OnCommand(dialog, s, wParam, lParam);
    return TRUE;
  }
  return FALSE;
}

BOOL Run(OPENFILENAME* ofn, bool save) {
  SetError(0);
  if (!ofn) {
    SetError(CDERR_INITIALIZATION);
    return FALSE;
  }
  if (ofn->lStructSize != sizeof(OPENFILENAME)) {
    SetError(CDERR_STRUCTSIZE);
    return FALSE;
  }
  FileDialog s;
  s.ofn = ofn;
  s.save = save;
  if (ofn->Flags & OFN_ENABLEHOOK) {
    if (!ofn->lpfnHook) {
      SetError(CDERR_NOHOOK);
      return FALSE;
    }
    s.hook = ofn->lpfnHook;
  }
  s.msgFileOk = RegisterWindowMessage(FILEOKSTRING);
  s.msgSelChange = RegisterWindowMessage(LBSELCHSTRING);
  s.msgShareViolation = RegisterWindowMessage(SHAREVISTRING);
  s.msgHelp = RegisterWindowMessage(HELPMSGSTRING);
  char drive = dos::CurrentDrive();
  // Taken before the dialog starts, because browsing moves the current drive and directory.
  std::string dir = CurrentFullDir();

  Bound().Expect(&s);
  int result = RunDialog(ofn->hInstance, ofn->lpTemplateName, (ofn->Flags & OFN_ENABLETEMPLATE) != 0,
                         IDD_FILEOPEN, ofn->hwndOwner, &FileDlgProc, reinterpret_cast<LPARAM>(ofn));
  // If the dialog never came up, the record is still pending and would be bound to the next
  // window; this withdraws it.
  Bound().Expect(nullptr);
  // Applies to OK and cancel alike. Without the flag the program is left in the directory last
  // shown, even after a cancel.
  if (ofn->Flags & OFN_NOCHANGEDIR) {
    dos::SetCurrentDrive(drive);
    dos::SetCurrentDirectory(dir);
  }
  return result == IDOK;
}

}  // namespace

BOOL GetOpenFileNameImpl(OPENFILENAME* ofn) { return Run(ofn, false); }
BOOL GetSaveFileNameImpl(OPENFILENAME* ofn) { return Run(ofn, true); }

}  // namespace win16::commdlg
