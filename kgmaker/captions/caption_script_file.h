// CKGCaptionScriptFile: a caption script (.kgs), a whole caption set in
// one file: its description, every caption with all its properties and a
// copy of each background bitmap, so that a script can go to another
// machine.
//
// The file is a chain of tagged records (u16 tag, i32 length, data; all
// little-endian) in groups that each end with a tag-0 record: the header
// group at offset 0, the directory group, one record per caption and one
// per distinct background file. Groups point at each other by absolute
// offsets, each written as its own record's position plus 16 (where the
// offset record and the tag-0 record after it end). A reader skips tags
// it does not know.
//
// A script is outside input: every offset must lie past the start of the
// group that holds it and within the file, so reading always moves
// forward. A failed read leaves the set empty and no extracted file behind.
#pragma once

#include <foundation/efile.h>
#include <framework/cstring.h>
#include <win16.h>

class CKGCaptionSet;

// What the header group holds.
struct CaptionScriptHeader {
  DWORD directoryOffset = 0;  // tag 2
  SHORT formatA = 0;          // tag 3
  SHORT formatB = 0;          // tag 4
  CString description;        // tag 5
};

// What the directory group holds.
struct CaptionScriptDirectory {
  DWORD firstCaptionOffset = 0;  // tag 6
  SHORT captionCount = 0;        // tag 12
  SHORT bitmapFileCount = 0;     // tag 7
};

// The record tags of the groups.
enum CaptionScriptTag : WORD {
  CST_END = 0,
  CST_HEADER_TEXT = 1,
  CST_DIRECTORY_OFFSET = 2,
  CST_FORMAT_A = 3,
  CST_FORMAT_B = 4,
  CST_DESCRIPTION = 5,
  CST_FIRST_CAPTION_OFFSET = 6,
  CST_BITMAP_FILE_COUNT = 7,
  CST_CAPTION_COUNT = 12,
};

enum CaptionScriptCaptionTag : WORD {
  CSC_NEXT_OFFSET = 13,
  CSC_TEXT = 14,
  CSC_X = 15,
  CSC_Y = 16,
  CSC_JUSTIFICATION = 17,
  CSC_FONT = 18,
  CSC_BACKGROUND_FILE = 19,
  CSC_TEXT_COLOR = 20,
  CSC_TEXT_BOX_WIDTH = 21,
  CSC_TEXT_BOX_HEIGHT = 22,
  CSC_WIDTH = 23,
  CSC_HEIGHT = 24,
  CSC_TEXT_BOX_LEFT = 25,
  CSC_TEXT_BOX_TOP = 26,
  CSC_TRANSPARENT = 27,
};

enum CaptionScriptFileTag : WORD {
  CSF_NEXT_OFFSET = 28,
  CSF_STORED_NAME = 29,
  CSF_TIME = 30,
  CSF_DATA = 31,
};

class CKGCaptionScriptFile : public CEFile {
 public:
  static constexpr char kHeaderText[] = ".Mervo.Kinoglyph.Caption.Script.";
  // Size of the record head (tag and length), of a LOGFONT as stored, and
  // the longest string a record may hold.
  static constexpr DWORD kRecordHeadSize = 6;
  static constexpr LONG kLogFontSize = 50;
  static constexpr LONG kMaxStringLength = 32767;

  CKGCaptionScriptFile();
  ~CKGCaptionScriptFile() override;

  // The file exists, is no directory or volume label, and its header
  // group reads. Leaves the file open or closed, and where it was.
  BOOL IsCaptionScript();
  // IsCaptionScript, then header and directory read into the members; the
  // file is closed afterwards.
  BOOL Probe();
  const CString& GetDescription() const { return m_header.description; }
  SHORT GetCaptionCount() const { return m_directory.captionCount; }

  // Empties the set and reads the script into it, the first 100 captions;
  // background bitmaps that are not on this machine unchanged are
  // extracted into temporary files that the set's table records. Throws
  // KGERR_BAD_FILE for a malformed script, file exceptions as they come;
  // the set is empty after an error.
  void ReadCaptionSet(CKGCaptionSet& set);
  // Writes the set at the current position, with a copy of every distinct
  // background file; extracted files are written under their stored names.
  void WriteCaptionSet(CKGCaptionSet& set);

  SHORT m_formatA = 0;
  SHORT m_formatB = 9;
  CString m_headerText{kHeaderText};
  CaptionScriptHeader m_header;
  CaptionScriptDirectory m_directory;

 private:
  void ReadHeaderGroup(CaptionScriptHeader& header);
  void ReadDirectoryGroup(CaptionScriptDirectory& directory, DWORD offset);
};
