// CKGGroupFileReader: what the installer reads of Program Manager's own
// files. PROGMAN.INI [Groups] lists the group files (any key, the value a
// path); a group file (.GRP) starts with "PMCC", holds the offset of its
// name at 22, the number of item slots at 32 and the slots' offsets from
// 34; an item (24 bytes) holds the offset of its command line at 20. The
// files are another program's, so every offset is checked against the
// file's size before anything is read there.
#pragma once

#include <framework/cstring.h>
#include <win16.h>

class CKGGroupFileReader {
 public:
  CKGGroupFileReader();
  ~CKGGroupFileReader() = default;

  // Fills the combo box with the names of the groups the INI file lists,
  // each item holding a new CString with its group file's path (as a far
  // address; the owner deletes them), adds the default group name (string
  // defaultNameId, or "Mervo Applications" for 0) with an empty path when
  // no group has it, and selects it.
  void FillGroupList(LPCSTR iniFile, LPCSTR section, UINT defaultNameId, HWND combo);
  // TRUE when the group whose INI entry names the group file holds an item
  // whose command line starts the program (its path, then the end or a
  // blank, ignoring case).
  BOOL HasItemForProgram(LPCSTR iniFile, LPCSTR section, LPCSTR programPath, LPCSTR groupFile);

  int GetDefaultIndex() const { return m_defaultIndex; }
  LPCSTR GetDefaultGroupName() const { return m_defaultName; }

  // The name a group file holds; FALSE when it cannot be read or is none.
  static BOOL ReadGroupName(LPCSTR file, CString& name);
  // TRUE when an item of the group file starts the program.
  static BOOL GroupHasProgram(LPCSTR file, LPCSTR programPath);
  // The group file's path of a combo box item's data, or null.
  static CString* PathOfItemData(DWORD data);

 private:
  CString m_magic;
  CString m_builtInDefault;
  int16_t m_defaultIndex = -1;
  CString m_defaultName;
};
