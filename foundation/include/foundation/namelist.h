// CENameList: upper-cased names, each tagged with a small kind number, at
// most one item for each pair of name and kind. The application keeps the
// files in use in one; the file dialogs keep known extensions in another.
#pragma once

#include <framework/collections.h>
#include <framework/cstring.h>

// The kinds of the files-in-use list.
enum FileInUseKind : WORD {
  kFileMovie = 0,
  kFileLogoBitmap = 2,
  kFileCaptionBackground = 3,
  kFileCaptionScript = 4,
  kFileObjectPicture = 5,
  kFileDefaultCaptionBackground = 6,
};

class CENameItem : public CObject {
 public:
  CENameItem(LPCSTR name, WORD kind);
  CString m_name;  // upper case
  WORD m_kind;
};

class CENameList : public CObList {
 public:
  // RemoveKind of this kind removes every item.
  static constexpr WORD kAnyKind = 7;

  CENameList() : CObList(10) {}
  ~CENameList() override;

  // Out of memory leaves the list as it was.
  void AddUnique(LPCSTR name, WORD kind);
  void RemoveKind(WORD kind);
  // The item of that name (compared upper-cased) and kind, or null.
  CENameItem* Find(LPCSTR name, WORD kind) const;
};
