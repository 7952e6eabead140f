// CKGInstallScript: the reader of the install script that KGSETUP carries
// as its resource "INSTALLDATA" (type "TEXT"). The script is a text of
// lines in Windows-1252 with CR LF ends: keywords, file names followed by
// their sizes, labels and numbered section delimiters. Both readers (the
// space count of the program directory step and the file transfer) walk it
// the same way: Rewind, then ReadNext until the end-of-file entry, opening
// and closing the application's sections on the delimiters.
#pragma once

#include <framework/cstring.h>
#include <win16.h>

// What one entry of the script is.
enum ScriptEntryKind : WORD {
  kScriptFile = 0,
  kScriptDiskChange = 1,
  kScriptSection = 2,
  kScriptVersion = 3,
  kScriptEnd = 4,
  kScriptLabel = 5,
  kScriptNothing = 6,
};

class CKGSetupApp;

class CKGInstallScript {
 public:
  // The longest line the reader takes; longer lines are read in pieces.
  static constexpr int kMaxLine = 128;

  CKGInstallScript();
  ~CKGInstallScript();
  CKGInstallScript(const CKGInstallScript&) = delete;
  CKGInstallScript& operator=(const CKGInstallScript&) = delete;

  // Loading: from the program's resource, or from a text (the same rules:
  // the text ends at its first NUL). FALSE when the text is empty.
  BOOL Load();
  BOOL Load(LPCSTR text, DWORD length);
  void Free();
  BOOL IsLoaded() const { return !m_text.IsEmpty(); }
  // The application whose open sections Rewind clears (none in tests of
  // the reader alone).
  void SetOwner(CKGSetupApp* owner) { m_owner = owner; }

  // Reading: position 0 and no open section, then one entry per call.
  void Rewind();
  void ReadNext();

  // The current entry.
  WORD GetKind() const { return m_kind; }
  void GetValue(CString& value) const;
  LONG GetSize() const { return m_size; }
  char GetMedia() const { return m_media; }
  char GetDisk() const { return m_disk; }
  BYTE GetSection() const { return m_section; }
  BYTE IsSectionBegin() const { return m_begin == 1 ? 1 : 0; }

  // The line the reader took last (tests read it).
  const CString& GetLine() const { return m_line; }

 private:
  // One line from the position: up to CR, LF, 128 characters or the end;
  // the run of line ends after it is skipped.
  void ReadLine();
  // The kind of the current line, and the parts a keyword carries.
  void Classify();
  void ResetEntry();

  // Keywords and the resource's name.
  CString m_keyDiskChange;  // "CD"
  CString m_keyVersion;     // "VER"
  CString m_keyLabel;       // "LBL"
  CString m_keyEnd;         // "EF"
  CString m_keySection;     // "SECT"
  CString m_resourceName;   // "INSTALLDATA"
  char m_comment = '#';
  char m_cr = 13;
  char m_lf = 10;

  CKGSetupApp* m_owner = nullptr;
  HGLOBAL m_hResource = 0;
  CString m_text;
  // 32 bits, so a text past 64 KB still reaches its end.
  DWORD m_position = 0;
  CString m_line;
  CString m_value;
  LONG m_size = 0;
  WORD m_kind = kScriptNothing;
  char m_media = '9';
  char m_disk = '0';
  BYTE m_section = '0';
  BYTE m_begin = '0';
};
