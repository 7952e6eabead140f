// CKGCaptionTextFile: the texts of a caption set as plain text, for
// writing and translating them in any editor. Each text stands between a
// line ">>>" and a line "<<<"; everything outside them is comment. Reading
// puts the texts into the set's captions in order and appends captions
// for further texts.
#pragma once

#include "text_file.h"

class CKGCaptionSet;

class CKGCaptionTextFile : public CETextFile {
 public:
  CKGCaptionTextFile();
  ~CKGCaptionTextFile() override;

  // Writes a head that says where the captions came from and how the
  // markers work, then every caption's text between markers, at the file's
  // position. File errors are thrown.
  void WriteCaptions(CKGCaptionSet& set);
  // Reads the texts into the set, at most its limit. A file without texts,
  // or a text the user gives up on, has been said in a message box and
  // ends with KGERR_SILENT; the set may have changed by then, so callers
  // pass a copy.
  void ReadCaptions(CKGCaptionSet& set);

  CString m_beginMarker{">>>"};
  CString m_endMarker{"<<<"};

 private:
  // The missing-end question for text number n: TRUE goes on reading.
  BOOL AskToGoOn(int n);
};
