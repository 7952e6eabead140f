/*
 * Keeps captions, a few strings and a table of bitmap files as one unit that can be emptied,
 * copied, compared and changed in bulk. The table pairs a file on disk with the name a script uses
 * for it, so that a lookup can turn the first into the second. RemoveAll serves the constructor,
 * the destructor and CopyFrom alike. Work on the files on disk swallows its errors, so callers get
 * no word of a failure.
 */
#include "caption_set.h"

#include <framework/file.h>

namespace {

// The position has moved to the next caption before f runs. The cast needs a list that holds
// nothing but CKGCaption objects.
template <class F>
void ForEachCaption(CKGCaptionList& list, F f) {
  for (POSITION p = list.GetHeadPosition(); p;) f(*static_cast<CKGCaption*>(list.GetNext(p)));
}

// Does not move the position; callers advance it themselves with GetNext.
CaptionBitmapFile* EntryAt(const CObList& table, POSITION p) {
  return static_cast<CaptionBitmapFile*>(table.GetAt(p));
}

}  // namespace

// The member initialisers have run by now, so the delete-on-clear flag is 0 and no file is
// touched.
CKGCaptionSet::CKGCaptionSet() { RemoveAll(); }

CKGCaptionSet::~CKGCaptionSet() { RemoveAll(); }

void CKGCaptionSet::RemoveAll() {
  m_bWindowShown = 0;
  m_description.Empty();
  m_scriptPath.Empty();
  m_captions.DeleteAll();
  // Must come before the entries are freed, as they hold the paths to delete.
  if (m_bDeleteFilesOnClear) DeleteBitmapFiles();
  for (POSITION p = m_bitmapFiles.GetHeadPosition(); p;) delete static_cast<CaptionBitmapFile*>(m_bitmapFiles.GetNext(p));
  m_bitmapFiles.RemoveAll();
}

void CKGCaptionSet::CopyFrom(const CKGCaptionSet* source) {
  // Copying from itself would empty the set first and leave nothing to copy.
  if (!source || source == this) return;
  RemoveAll();
  for (POSITION p = source->m_captions.GetHeadPosition(); p;) {
    const CKGCaption* from = static_cast<const CKGCaption*>(source->m_captions.GetNext(p));
    auto* caption = new CKGCaption;
    caption->CopyFrom(from);
    m_captions.AddCaption(caption);
  }
  SetScriptDirectory(source->m_scriptDirectory);
  SetScriptFilePath(source->m_scriptPath);
  SetDescription(source->m_description);
  for (POSITION p = source->m_bitmapFiles.GetHeadPosition(); p;) {
    const CaptionBitmapFile* entry = EntryAt(source->m_bitmapFiles, p);
    source->m_bitmapFiles.GetNext(p);
    // Only the names are copied, not the files, so both sets now refer to the same ones; emptying
    // either with its delete-on-clear flag on removes them for the other too.
    AddBitmapFile(entry->m_path, entry->m_storedName);
  }
}

BOOL CKGCaptionSet::IsDifferent(const CKGCaptionSet* other) const {
  if (!other) return TRUE;
  if (lstrcmp(m_scriptDirectory, other->m_scriptDirectory) != 0) return TRUE;
  if (m_captions.GetCount() != other->m_captions.GetCount()) return TRUE;
  // Order counts: the same captions in another sequence make the sets different. The lengths are
  // equal here, so both lists run out together.
  for (POSITION a = m_captions.GetHeadPosition(), b = other->m_captions.GetHeadPosition(); a && b;) {
    const CKGCaption* mine = static_cast<const CKGCaption*>(m_captions.GetNext(a));
    const CKGCaption* theirs = static_cast<const CKGCaption*>(other->m_captions.GetNext(b));
    if (mine->IsDifferent(theirs)) return TRUE;
  }
  if (m_bitmapFiles.GetCount() != other->m_bitmapFiles.GetCount()) return TRUE;
  for (POSITION a = m_bitmapFiles.GetHeadPosition(), b = other->m_bitmapFiles.GetHeadPosition(); a && b;) {
    const CaptionBitmapFile* mine = EntryAt(m_bitmapFiles, a);
    const CaptionBitmapFile* theirs = EntryAt(other->m_bitmapFiles, b);
    m_bitmapFiles.GetNext(a);
    other->m_bitmapFiles.GetNext(b);
    if (lstrcmp(mine->m_path, theirs->m_path) != 0 || lstrcmp(mine->m_storedName, theirs->m_storedName) != 0)
      return TRUE;
  }
  return FALSE;
}

void CKGCaptionSet::SetScriptDirectory(LPCSTR directory) {
  TRY { m_scriptDirectory = directory; }
  CATCH_ALL(e) {}
  END_CATCH_ALL
}

void CKGCaptionSet::SetScriptFilePath(LPCSTR path) {
  TRY { m_scriptPath = path; }
  CATCH_ALL(e) {}
  END_CATCH_ALL
}

void CKGCaptionSet::SetDescription(LPCSTR description) {
  TRY { m_description = description; }
  CATCH_ALL(e) {}
  END_CATCH_ALL
}

void CKGCaptionSet::SetAllBackgroundFiles(LPCSTR path) {
  // Touches only the captions and leaves the stored-file table as it is.
  ForEachCaption(m_captions, [path](CKGCaption& c) { c.SetBackgroundFile(path); });
}

void CKGCaptionSet::SetAllTransparent(BOOL transparent) {
  ForEachCaption(m_captions, [transparent](CKGCaption& c) { c.SetTransparent(transparent); });
}

void CKGCaptionSet::SetAllJustification(int justification) {
  ForEachCaption(m_captions, [justification](CKGCaption& c) { c.SetJustification(justification); });
}

void CKGCaptionSet::SetAllFonts(CFont* font) {
  ForEachCaption(m_captions, [font](CKGCaption& c) { c.SetFont(font); });
}

void CKGCaptionSet::SetAllTextColors(COLORREF color) {
  ForEachCaption(m_captions, [color](CKGCaption& c) { c.SetTextColor(color); });
}

void CKGCaptionSet::SetAllPositions(int x, int y) {
  ForEachCaption(m_captions, [x, y](CKGCaption& c) { c.SetPosition(x, y); });
}

void CKGCaptionSet::AddBitmapFile(LPCSTR path, LPCSTR storedName) {
  // Holds the new entry until AddTail has taken it, and is null from then on. If a step throws,
  // the delete at the end frees the unfinished entry and the caller is not told.
  CaptionBitmapFile* entry = nullptr;
  TRY {
    entry = new CaptionBitmapFile;
    entry->m_path = path;
    entry->m_path.MakeUpper();
    entry->m_storedName = storedName;
    entry->m_storedName.MakeUpper();
    m_bitmapFiles.AddTail(entry);
    entry = nullptr;
  }
  CATCH_ALL(e) {}
  END_CATCH_ALL
  delete entry;
}

CString CKGCaptionSet::GetStoredName(LPCSTR path) const {
  // AddBitmapFile upper-cased the paths, so c:\tmp\a.tmp finds C:\TMP\A.TMP. An unknown path comes
  // back in its own letter case, which is how an ordinary bitmap keeps its name in a script.
  CString upper(path);
  upper.MakeUpper();
  for (POSITION p = m_bitmapFiles.GetHeadPosition(); p; m_bitmapFiles.GetNext(p)) {
    const CaptionBitmapFile* entry = EntryAt(m_bitmapFiles, p);
    if (lstrcmp(entry->m_path, upper) == 0) return entry->m_storedName;
  }
  return CString(path);
}

void CKGCaptionSet::DeleteBitmapFiles() {
  for (POSITION p = m_bitmapFiles.GetHeadPosition(); p; m_bitmapFiles.GetNext(p)) {
    // The handler sits inside the loop, so one file that cannot be removed does not keep the rest.
    TRY { CFile::Remove(EntryAt(m_bitmapFiles, p)->m_path); }
    CATCH_ALL(e) {}
    END_CATCH_ALL
  }
}

void CKGCaptionSet::SetAttributeOfBitmapFiles(BYTE attribute) {
  for (POSITION p = m_bitmapFiles.GetHeadPosition(); p; m_bitmapFiles.GetNext(p)) {
    TRY {
      LPCSTR path = EntryAt(m_bitmapFiles, p)->m_path;
      CFileStatus status;
      if (CFile::GetStatus(path, status)) {
        // Only the attribute changes; the other fields go back as GetStatus gave them.
        status.m_attribute = attribute;
        CFile::SetStatus(path, status);
      }
    }
    CATCH_ALL(e) {}
    END_CATCH_ALL
  }
}

// Windows refuses to delete a read-only file and DeleteBitmapFiles ignores the refusal, so
// unprotect the files before emptying a set that should delete them.
void CKGCaptionSet::ProtectBitmapFiles() { SetAttributeOfBitmapFiles(CFile::readOnly); }

// Sets normal, not the earlier attribute, of which no record is kept.
void CKGCaptionSet::UnprotectBitmapFiles() { SetAttributeOfBitmapFiles(CFile::normal); }
