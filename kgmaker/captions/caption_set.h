// CKGCaptionSet: a list of captions with the script file it came from, its
// description, the table of background bitmaps taken out of a script
// (extracted file and the name the script stores it under) and the state
// of the application's caption window. The application holds one, whose
// captions are shown while recording; the captions dialog works on two
// more.
//
// The extracted bitmap files belong to the set whose delete-on-clear flag
// is on: emptying that set deletes them.
#pragma once

#include <framework/collections.h>
#include <framework/cstring.h>
#include <win16.h>

#include "caption.h"

class CKGCaptionWindow;

// One entry of a set's stored-file table; both paths upper-cased.
class CaptionBitmapFile : public CObject {
 public:
  CString m_path;        // the extracted file on this machine
  CString m_storedName;  // the name the script stores the bitmap under
};

class CKGCaptionSet {
 public:
  static constexpr SHORT kCaptionLimit = 100;

  CKGCaptionSet();
  ~CKGCaptionSet();
  CKGCaptionSet(const CKGCaptionSet&) = delete;
  CKGCaptionSet& operator=(const CKGCaptionSet&) = delete;

  // Empties the captions, the table, the description and the script path;
  // the extracted files go too when the delete-on-clear flag is on. The
  // script directory stays.
  void RemoveAll();
  // This set emptied, then a copy of source's captions, strings and table
  // (not its window state or flags).
  void CopyFrom(const CKGCaptionSet* source);
  // FALSE only for another set with the same script directory, captions
  // and table; script path and description do not count.
  BOOL IsDifferent(const CKGCaptionSet* other) const;

  void SetScriptDirectory(LPCSTR directory);
  const CString& GetScriptDirectory() const { return m_scriptDirectory; }
  void SetScriptFilePath(LPCSTR path);
  const CString& GetScriptFilePath() const { return m_scriptPath; }
  void SetDescription(LPCSTR description);
  const CString& GetDescription() const { return m_description; }
  BOOL IsWindowShown() const { return m_bWindowShown; }
  void SetWindowShown(BOOL shown) { m_bWindowShown = static_cast<SHORT>(shown); }
  BOOL GetDeleteFilesOnClear() const { return m_bDeleteFilesOnClear; }
  void SetDeleteFilesOnClear(BOOL on) { m_bDeleteFilesOnClear = static_cast<SHORT>(on); }

  // One property for every caption.
  void SetAllBackgroundFiles(LPCSTR path);
  void SetAllTransparent(BOOL transparent);
  void SetAllJustification(int justification);
  void SetAllFonts(CFont* font);
  void SetAllTextColors(COLORREF color);
  void SetAllPositions(int x, int y);

  // The stored-file table.
  void AddBitmapFile(LPCSTR path, LPCSTR storedName);
  // The stored name of an extracted file (its path in any letter case), or
  // the path as given when the table does not know it.
  CString GetStoredName(LPCSTR path) const;
  // Delete the extracted files from disk, or make them read-only (so no
  // file dialog deletes them while in use) and writable again. Failures
  // are passed over; the entries stay.
  void DeleteBitmapFiles();
  void ProtectBitmapFiles();
  void UnprotectBitmapFiles();

  CKGCaptionWindow* m_pCaptionWnd = nullptr;  // the application's set only
  CKGCaptionList m_captions;
  CObList m_bitmapFiles{10};  // of CaptionBitmapFile, owned
  SHORT m_limit = kCaptionLimit;  // enforced by the dialog and the readers
  SHORT m_bWindowShown = 0;
  SHORT m_bDeleteFilesOnClear = 0;
  CString m_scriptDirectory;
  CString m_scriptPath;
  CString m_description;

 private:
  void SetAttributeOfBitmapFiles(BYTE attribute);
};
