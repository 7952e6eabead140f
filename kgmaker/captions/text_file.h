// CETextFile: a small text file read whole, for files shorter than 32,768
// bytes; lines written end in "\r\n". Caption text files and the play
// lists named on the command line are read through it.
#pragma once

#include <foundation/efile.h>
#include <framework/cstring.h>
#include <win16.h>

class CETextFile : public CEFile {
 public:
  // Files this long or longer are not read.
  static constexpr LONG kMaxLength = 32768;

  CETextFile();
  ~CETextFile() override;

  // The file's status reads, it is no directory or volume label and it is
  // short enough. Leaves the file open or closed, and where it was.
  BOOL CanRead();
  // CanRead, and the file opens for reading; it is closed afterwards. The
  // result stays in m_bReadable.
  BOOL CheckReadable();
  // The whole file from its start, up to its first zero byte. A file too
  // long is KGERR_BAD_FILE; file errors are thrown.
  void ReadAll(CString& text);

  CString m_lineEnd{"\r\n"};
  char m_cr = 13;
  char m_lf = 10;
  SHORT m_bReadable = 0;
};
