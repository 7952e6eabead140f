/*
 * Turns a caption set into a chain of tagged records and back again. When reading, the header
 * leads to the directory, the directory to the first caption, and each record's next offset to the
 * one after it, with lengths and offsets checked along the way. One image of caption values is
 * carried from record to record and copied into new captions; the bitmap records that follow
 * become temporary files, whose paths replace the stored names in those captions. Writing lays
 * down the same chain in one forward pass. Reader, writer and script object share one file
 * position, so the order of calls matters.
 */
#include "caption_script_file.h"

#include <cstring>
#include <string>
#include <vector>

#include <foundation/kgexception.h>
#include <framework/gdiobjects.h>
#include <win16/bytes.h>

#include "caption_set.h"

namespace {

[[noreturn]] void Bad() { ThrowKinoglyphException(KGERR_BAD_FILE); }

// The 16-bit LOGFONT as a script stores it.
void PutLogFont(uint8_t* p, const LOGFONT& font) {
  using namespace win16::bytes;
  // The cast keeps the low 16 bits with the sign: a height of -12 goes out as 0xFFF4, and GetI16
  // in GetLogFont makes it -12 again.
  PutU16(p + 0, static_cast<uint16_t>(font.lfHeight));
  PutU16(p + 2, static_cast<uint16_t>(font.lfWidth));
  PutU16(p + 4, static_cast<uint16_t>(font.lfEscapement));
  PutU16(p + 6, static_cast<uint16_t>(font.lfOrientation));
  PutU16(p + 8, static_cast<uint16_t>(font.lfWeight));
  p[10] = font.lfItalic;
  p[11] = font.lfUnderline;
  p[12] = font.lfStrikeOut;
  p[13] = font.lfCharSet;
  p[14] = font.lfOutPrecision;
  p[15] = font.lfClipPrecision;
  p[16] = font.lfQuality;
  p[17] = font.lfPitchAndFamily;
  // 18 bytes of fields and the 32 of the face name make the 50 of kLogFontSize, so p must have
  // room for that many.
  std::memcpy(p + 18, font.lfFaceName, LF_FACESIZE);
}

// Mirrors the byte offsets of PutLogFont; a change to one needs the same change in the other, or
// scripts already written would read wrongly.
void GetLogFont(const uint8_t* p, LOGFONT& font) {
  using namespace win16::bytes;
  font.lfHeight = GetI16(p + 0);
  font.lfWidth = GetI16(p + 2);
  font.lfEscapement = GetI16(p + 4);
  font.lfOrientation = GetI16(p + 6);
  font.lfWeight = GetI16(p + 8);
  font.lfItalic = p[10];
  font.lfUnderline = p[11];
  font.lfStrikeOut = p[12];
  font.lfCharSet = p[13];
  font.lfOutPrecision = p[14];
  font.lfClipPrecision = p[15];
  font.lfQuality = p[16];
  font.lfPitchAndFamily = p[17];
  std::memcpy(font.lfFaceName, p + 18, LF_FACESIZE);
  // The stored face need not end in a zero.
  font.lfFaceName[LF_FACESIZE - 1] = '\0';
}

// Reads the records of a script. Every value must lie wholly in the file;
// anything short or malformed is KGERR_BAD_FILE.
class RecordReader {
 public:
  // The length is taken once and every bounds check is made against it. The reader keeps no
  // position of its own, so several readers can work on one file in turn.
  explicit RecordReader(CFile& file) : file_(file), fileLength_(file.GetLength()) {}

  DWORD Position() { return static_cast<DWORD>(file_.Seek(0, CFile::current)); }
  DWORD FileLength() const { return fileLength_; }
  void SeekTo(DWORD offset) { file_.Seek(static_cast<LONG>(offset), CFile::begin); }

  // Leaves the file at the record's data, which the caller must read or pass over in full before
  // the next Head. The length is signed and unchecked here, so it can be negative or huge until
  // one of the methods below has judged it.
  void Head(WORD& tag, LONG& length) {
    uint8_t head[CKGCaptionScriptFile::kRecordHeadSize];
    Read(head, sizeof head);
    tag = win16::bytes::GetU16(head);
    length = win16::bytes::GetI32(head + 2);
  }
  // Fixed-size values demand their exact length, so a wrong one fails before any data is taken: 2
  // here, 4 in U32, 50 in Font.
  SHORT I16(LONG length) {
    uint8_t value[2];
    Expect(length, sizeof value);
    Read(value, sizeof value);
    return win16::bytes::GetI16(value);
  }
  DWORD U32(LONG length) {
    uint8_t value[4];
    Expect(length, sizeof value);
    Read(value, sizeof value);
    return win16::bytes::GetU32(value);
  }
  // An offset must lead past the start of the group or record holding it
  // and stay within the file.
  DWORD Offset(LONG length, DWORD holderStart) {
    DWORD offset = U32(length);
    CheckOffset(offset, holderStart);
    return offset;
  }
  void CheckOffset(DWORD offset, DWORD holderStart) const {
    // An offset equal to the holder's start would read the same group again. One equal to the file
    // length passes, since the last record's next offset points there: with a holder at 100 in a
    // 400-byte file, 101 to 400 are accepted.
    if (offset <= holderStart || offset > fileLength_) Bad();
  }
  CString String(LONG length) {
    // The length counts the closing zero that RecordWriter::String stores, so AB comes as 3. It is
    // bounded before the buffer is made, as a damaged head could ask for almost 2 GB.
    if (length < 0 || length > CKGCaptionScriptFile::kMaxStringLength) Bad();
    // The extra zeroed byte ends the text even when the stored data has no zero.
    std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
    Read(text.data(), static_cast<UINT>(length));
    return CString(text.data());
  }
  void Font(LONG length, LOGFONT& font) {
    uint8_t value[CKGCaptionScriptFile::kLogFontSize];
    Expect(length, sizeof value);
    Read(value, sizeof value);
    GetLogFont(value, font);
  }
  // The data of a record: it must be there in full.
  void CheckData(LONG length) {
    // Compares with what is left instead of adding to the position, which could wrap around. At
    // position 900 of 1000 bytes, a length of 100 passes and 101 does not. Zero passes too,
    // because an empty bitmap file is written that way.
    if (length < 0 || static_cast<DWORD>(length) > fileLength_ - Position()) Bad();
  }
  // A tag the group does not know.
  void Skip(LONG length) {
    // Unlike CheckData this refuses zero. The check has to come before the seek, since seeking
    // past the end of a file need not fail.
    if (length <= 0 || static_cast<DWORD>(length) > fileLength_ - Position()) Bad();
    file_.Seek(length, CFile::current);
  }

 private:
  static void Expect(LONG length, size_t size) {
    if (length != static_cast<LONG>(size)) Bad();
  }
  void Read(void* buffer, UINT count) {
    // A short read means that the file ended inside a value.
    if (count && file_.Read(buffer, count) != count) Bad();
  }

  CFile& file_;
  DWORD fileLength_;
};

// Writes the records of a script at the file's position.
class RecordWriter {
 public:
  explicit RecordWriter(CFile& file) : file_(file) {}

  // The caller must follow with exactly length bytes, or the reader would take data for the next
  // head.
  void Head(WORD tag, LONG length) {
    uint8_t head[CKGCaptionScriptFile::kRecordHeadSize];
    win16::bytes::PutU16(head, tag);
    win16::bytes::PutU32(head + 2, static_cast<uint32_t>(length));
    file_.Write(head, sizeof head);
  }
  // The end mark is a full head of six bytes, because the reader fetches a whole head before it
  // looks at the tag.
  void End() { Head(0, 0); }
  void I16(WORD tag, SHORT value) {
    uint8_t data[2];
    win16::bytes::PutU16(data, static_cast<uint16_t>(value));
    Record(tag, data, sizeof data);
  }
  void U32(WORD tag, DWORD value) {
    uint8_t data[4];
    win16::bytes::PutU32(data, value);
    Record(tag, data, sizeof data);
  }
  // The offset of what follows this record and the tag-0 record after it.
  void NextOffset(WORD tag) {
    // End must follow directly, as the sum counts on it: 6 bytes of head, 4 of offset and 6 of end
    // record, so a record starting at 100 stores 116.
    DWORD position = static_cast<DWORD>(file_.Seek(0, CFile::current));
    U32(tag, position + 2 * CKGCaptionScriptFile::kRecordHeadSize + 4);
  }
  // The length includes the closing zero, so an empty string takes 1 byte; ReadHeaderGroup relies
  // on this when it compares with GetLength() + 1.
  void String(WORD tag, LPCSTR text) { Record(tag, text, static_cast<UINT>(std::strlen(text)) + 1); }
  void Font(WORD tag, const LOGFONT& font) {
    uint8_t data[CKGCaptionScriptFile::kLogFontSize];
    PutLogFont(data, font);
    Record(tag, data, sizeof data);
  }

 private:
  void Record(WORD tag, const void* data, UINT size) {
    Head(tag, static_cast<LONG>(size));
    file_.Write(data, size);
  }
  CFile& file_;
};

// Everything a caption record says. A record that leaves a tag out keeps
// the value of the record before it.
struct CaptionImage {
  CString text;
  SHORT x = 0, y = 0;
  SHORT justification = 0;
  LOGFONT font{};
  CString backgroundFile;
  SHORT transparent = 0;
  COLORREF textColor = 0;
  SHORT textBoxWidth = 0, textBoxHeight = 0, textBoxLeft = 0, textBoxTop = 0;
  SHORT width = 0, height = 0;

  // ReadCaptionSet calls this on a newly made caption, so a tag missing from the first record
  // falls back to a fresh caption's value.
  void Take(const CKGCaption& c) {
    text = c.m_text;
    x = c.m_position.x;
    y = c.m_position.y;
    justification = c.m_justification;
    if (c.GetFont()) c.GetFont()->GetObject(sizeof font, &font);
    backgroundFile = c.m_backgroundFile;
    transparent = c.m_transparent;
    textColor = c.m_textColor;
    textBoxWidth = c.m_textBoxWidth;
    textBoxHeight = c.m_textBoxHeight;
    textBoxLeft = c.m_textBoxLeft;
    textBoxTop = c.m_textBoxTop;
    width = c.m_width;
    height = c.m_height;
  }
  // Leaves the image unchanged, which lets the next record build on it.
  void GiveTo(CKGCaption& c) const {
    c.SetText(text);
    c.SetPosition(x, y);
    c.SetJustification(justification);
    c.SetBackgroundFile(backgroundFile);
    c.SetTransparent(transparent);
    c.SetTextColor(textColor);
    c.SetTextBoxWidth(textBoxWidth);
    c.SetTextBoxHeight(textBoxHeight);
    c.SetTextBoxLeft(textBoxLeft);
    c.SetTextBoxTop(textBoxTop);
    c.SetWidth(width);
    c.SetHeight(height);
    CFont made;
    // If the font cannot be created, the caption keeps the one it had and the read goes on.
    if (made.CreateFontIndirect(&font)) c.SetFont(&made);
  }
};

// Background names and stored names both pass through here when read, because lstrcmp later
// compares them with regard to case.
CString Upper(CString text) {
  text.MakeUpper();
  return text;
}

// For cleanup, where a file that cannot be removed must not replace the error being handled or
// stop the remaining removals.
void RemoveQuietly(LPCSTR path) {
  TRY { CFile::Remove(path); }
  CATCH_ALL(e) {}
  END_CATCH_ALL
}

}  // namespace

CKGCaptionScriptFile::CKGCaptionScriptFile() = default;

CKGCaptionScriptFile::~CKGCaptionScriptFile() = default;

// ---- Groups -------------------------------------------------------------

void CKGCaptionScriptFile::ReadHeaderGroup(CaptionScriptHeader& header) {
  RecordReader in(*this);
  // Starts at the beginning of the file whatever position the caller left. Tags may come in any
  // order, and a repeated one overwrites the earlier value.
  in.SeekTo(0);
  for (;;) {
    WORD tag;
    LONG length;
    in.Head(tag, length);
    switch (tag) {
      case CST_END: return;
      case CST_HEADER_TEXT:
        // The length is compared first, so the string is read only when its size is right.
        if (length != m_headerText.GetLength() + 1 || lstrcmp(in.String(length), m_headerText) != 0) Bad();
        break;
      case CST_DIRECTORY_OFFSET: header.directoryOffset = in.Offset(length, 0); break;
      case CST_FORMAT_A: header.formatA = in.I16(length); break;
      case CST_FORMAT_B: header.formatB = in.I16(length); break;
      case CST_DESCRIPTION: header.description = in.String(length); break;
      default: in.Skip(length); break;
    }
  }
}

// Needs the header group read first, as offset comes from there. The first caption must lie past
// the start of this group.
void CKGCaptionScriptFile::ReadDirectoryGroup(CaptionScriptDirectory& directory, DWORD offset) {
  RecordReader in(*this);
  in.SeekTo(offset);
  for (;;) {
    WORD tag;
    LONG length;
    in.Head(tag, length);
    switch (tag) {
      case CST_END: return;
      case CST_FIRST_CAPTION_OFFSET: directory.firstCaptionOffset = in.Offset(length, offset); break;
      case CST_BITMAP_FILE_COUNT: directory.bitmapFileCount = in.I16(length); break;
      // Counts are taken as stored; a negative one makes its loop in ReadCaptionSet run no times.
      case CST_CAPTION_COUNT: directory.captionCount = in.I16(length); break;
      default: in.Skip(length); break;
    }
  }
}

// ---- Probing --------------------------------------------------------------

BOOL CKGCaptionScriptFile::IsCaptionScript() {
  CFileStatus status;
  if (GetPath().IsEmpty() || !GetStatus(status)) return FALSE;
  if (status.m_attribute == CFile::directory || status.m_attribute == CFile::volume) return FALSE;
  BOOL ok = FALSE;
  TRY {
    FileAccessState state = BeginAccess(FALSE);
    try {
      // Read into a local, so m_header keeps its values; that is why Probe reads the header again.
      CaptionScriptHeader header;
      ReadHeaderGroup(header);
      ok = TRUE;
    } catch (...) {
      // The access must be ended on the failure path too; the rethrow then leaves the result to
      // the outer handler.
      EndAccess(state, state.oldPosition);
      throw;
    }
    EndAccess(state, state.oldPosition);
  }
  CATCH_ALL(e) { ok = FALSE; }
  END_CATCH_ALL
  return ok;
}

BOOL CKGCaptionScriptFile::Probe() {
  // Cleared first, so a failed probe does not show an earlier script's values. If the directory
  // fails after the header was read, m_header stays filled, so callers must go by the result.
  m_header = CaptionScriptHeader();
  m_directory = CaptionScriptDirectory();
  BOOL ok = FALSE;
  TRY {
    if (IsCaptionScript() && OpenMode(CFile::modeRead)) {
      ReadHeaderGroup(m_header);
      ReadDirectoryGroup(m_directory, m_header.directoryOffset);
      ok = TRUE;
    }
  }
  CATCH_ALL(e) { ok = FALSE; }
  END_CATCH_ALL
  TRY { Close(); }
  CATCH_ALL(e) {}
  END_CATCH_ALL
  return ok;
}

// ---- Reading --------------------------------------------------------------

void CKGCaptionScriptFile::ReadCaptionSet(CKGCaptionSet& set) {
  // Comes before the file is touched, so the old contents are gone even if the script cannot be
  // read. With the delete-on-clear flag on, the earlier bitmap files go too.
  set.RemoveAll();
  // Every file this read makes, so that a failure leaves none behind.
  std::vector<CString> extracted;
  FileAccessState state{};
  // Tells the handler whether BeginAccess got through; if it threw, there is no access to end.
  BOOL begun = FALSE;
  try {
    state = BeginAccess(FALSE);
    begun = TRUE;
    m_header = CaptionScriptHeader();
    m_directory = CaptionScriptDirectory();
    ReadHeaderGroup(m_header);
    set.SetDescription(m_header.description);
    ReadDirectoryGroup(m_directory, m_header.directoryOffset);

    RecordReader in(*this);
    CaptionImage image;
    {
      CKGCaption defaults;
      image.Take(defaults);
    }
    // Where the next record is, and the start of what said so.
    DWORD next = m_directory.firstCaptionOffset;
    DWORD holder = m_header.directoryOffset;

    for (int i = 0; i < m_directory.captionCount; ++i) {
      // Also catches a missing link. A record at 200 that gives no next offset leaves next at 200,
      // and holder is 200 by the following turn, so the check fails. A directory without a first
      // offset leaves next at 0, which fails as well. The walk can therefore only move forward.
      in.CheckOffset(next, holder);
      DWORD start = next;
      in.SeekTo(start);
      for (;;) {
        WORD tag;
        LONG length;
        in.Head(tag, length);
        if (tag == CST_END) break;
        switch (tag) {
          case CSC_NEXT_OFFSET: next = in.Offset(length, start); break;
          case CSC_TEXT: image.text = in.String(length); break;
          case CSC_X: image.x = in.I16(length); break;
          case CSC_Y: image.y = in.I16(length); break;
          case CSC_JUSTIFICATION: image.justification = in.I16(length); break;
          case CSC_FONT: in.Font(length, image.font); break;
          case CSC_BACKGROUND_FILE: image.backgroundFile = Upper(in.String(length)); break;
          case CSC_TEXT_COLOR: image.textColor = in.U32(length); break;
          case CSC_TEXT_BOX_WIDTH: image.textBoxWidth = in.I16(length); break;
          case CSC_TEXT_BOX_HEIGHT: image.textBoxHeight = in.I16(length); break;
          case CSC_WIDTH: image.width = in.I16(length); break;
          case CSC_HEIGHT: image.height = in.I16(length); break;
          case CSC_TEXT_BOX_LEFT: image.textBoxLeft = in.I16(length); break;
          case CSC_TEXT_BOX_TOP: image.textBoxTop = in.I16(length); break;
          case CSC_TRANSPARENT: image.transparent = in.I16(length); break;
          default: in.Skip(length); break;
        }
      }
      holder = start;
      // Captions past the limit are still parsed, because the last one leads to the first bitmap
      // record. With 120 captions and a limit of 100, the final 20 are read but not added.
      if (i < set.m_limit) {
        auto* caption = new CKGCaption;
        // Added before it is filled, so that RemoveAll in the handler can free it if a setter
        // throws.
        set.m_captions.AddCaption(caption);
        image.GiveTo(*caption);
      }
    }

    // Bitmap records continue the same chain: next and holder carry over from the caption loop.
    for (int i = 0; i < m_directory.bitmapFileCount; ++i) {
      in.CheckOffset(next, holder);
      DWORD start = next;
      in.SeekTo(start);
      CString storedName;
      DWORD storedTime = 0;
      LONG storedLength = 0;
      CString copyPath;
      for (;;) {
        WORD tag;
        LONG length;
        in.Head(tag, length);
        if (tag == CST_END) break;
        switch (tag) {
          case CSF_NEXT_OFFSET: next = in.Offset(length, start); break;
          case CSF_STORED_NAME: storedName = Upper(in.String(length)); break;
          case CSF_TIME: storedTime = in.U32(length); break;
          case CSF_DATA: {
            // The data must be there in full before a file is made for it.
            in.CheckData(length);
            // A second copy in one record replaces the first.
            if (!copyPath.IsEmpty()) RemoveQuietly(copyPath);
            CEFile copy;
            copy.MakeTempName();
            copyPath = copy.GetPath();
            if (copyPath.IsEmpty()) AfxThrowFileException(CFileException::generic);
            // Noted before the copy is opened and filled, so a failure in either step still finds
            // it in the cleanup.
            extracted.push_back(copyPath);
            // Not temporary: the copy outlives the file object.
            copy.SetPath(copyPath, FALSE);
            copy.OpenNew(CFile::modeCreate | CFile::modeReadWrite);
            if (length > 0) copy.CopyFrom(*this, static_cast<DWORD>(length), 0, TRUE);
            copy.Close();
            // Counts on CopyFrom having left this file at the start of the data; the next Head
            // needs the position just past it.
            Seek(length, CFile::current);
            storedLength = length;
            break;
          }
          default: in.Skip(length); break;
        }
      }
      holder = start;
      // A record without data brings no file, and the captions that name it keep the stored name.
      if (copyPath.IsEmpty()) continue;

      CFileStatus status;
      if (CFile::GetStatus(copyPath, status)) {
        // WriteCaptionSet takes the time from the file, so the copy must carry the stored one for
        // it to pass into the next script.
        status.m_mtime = CTime(static_cast<LONG>(storedTime));
        CFile::SetStatus(copyPath, status);
      }
      CFileStatus original;
      // Size and modification time decide whether the named file counts as the same; the contents
      // are not compared.
      if (!storedName.IsEmpty() && CFile::GetStatus(storedName, original) &&
          original.m_size == storedLength && static_cast<DWORD>(original.m_mtime.GetTime()) == storedTime) {
        // The file the script names is here unchanged: the captions use it.
        CFile::Remove(copyPath);
        // This record's copy was pushed last, so it is the entry to drop.
        extracted.pop_back();
        continue;
      }
      // The table entry lets WriteCaptionSet store the copy under its original name instead of the
      // temporary path.
      set.AddBitmapFile(copyPath, storedName);
      // One bitmap can serve several captions, so the loop goes through the whole list.
      for (POSITION p = set.m_captions.GetHeadPosition(); p;) {
        auto* caption = static_cast<CKGCaption*>(set.m_captions.GetNext(p));
        if (lstrcmp(caption->GetBackgroundFile(), storedName) == 0) caption->SetBackgroundFile(copyPath);
      }
    }
  } catch (...) {
    if (begun) EndAccess(state, state.oldPosition);
    set.RemoveAll();
    // Some of these may be gone already, as replaced copies or through the set's delete-on-clear
    // flag; RemoveQuietly passes over them.
    for (const CString& path : extracted) RemoveQuietly(path);
    // GetCaptionCount then answers 0 for a script that failed to load.
    m_directory = CaptionScriptDirectory();
    throw;
  }
  EndAccess(state, state.oldPosition);
}

// ---- Writing --------------------------------------------------------------

void CKGCaptionScriptFile::WriteCaptionSet(CKGCaptionSet& set) {
  FileAccessState state = BeginAccess(TRUE);
  try {
    RecordWriter out(*this);
    // No offset is filled in afterwards: each group closes with its offset record, when the place
    // of the next group is known.
    out.String(CST_HEADER_TEXT, m_headerText);
    out.I16(CST_FORMAT_A, m_formatA);
    out.I16(CST_FORMAT_B, m_formatB);
    out.String(CST_DESCRIPTION, set.GetDescription());
    out.NextOffset(CST_DIRECTORY_OFFSET);
    out.End();

    // Each background file once, in the order the captions first use it.
    std::vector<CString> files;
    for (POSITION p = set.m_captions.GetHeadPosition(); p;) {
      // The list keeps paths on this machine, since the data is opened by them; names written out
      // go through GetStoredName.
      const CString& file = static_cast<CKGCaption*>(set.m_captions.GetNext(p))->GetBackgroundFile();
      BOOL known = FALSE;
      for (const CString& f : files) known = known || lstrcmp(f, file) == 0;
      if (!known) files.push_back(file);
    }

    // Both counts must match the loops below, because the reader runs by them and the chain has no
    // other end mark.
    out.I16(CST_CAPTION_COUNT, static_cast<SHORT>(set.m_captions.GetCount()));
    out.I16(CST_BITMAP_FILE_COUNT, static_cast<SHORT>(files.size()));
    out.NextOffset(CST_FIRST_CAPTION_OFFSET);
    out.End();

    for (POSITION p = set.m_captions.GetHeadPosition(); p;) {
      const CKGCaption& c = *static_cast<CKGCaption*>(set.m_captions.GetNext(p));
      // Zeroed, so a caption without a font stores 50 zero bytes.
      LOGFONT font{};
      if (c.GetFont()) c.GetFont()->GetObject(sizeof font, &font);
      // Every property is written for every caption, although the reader would fill gaps from the
      // record before.
      out.String(CSC_TEXT, c.GetText());
      out.I16(CSC_X, c.m_position.x);
      out.I16(CSC_Y, c.m_position.y);
      out.I16(CSC_JUSTIFICATION, c.m_justification);
      out.Font(CSC_FONT, font);
      // Must be the same name as in CSF_STORED_NAME below, which is all that joins a caption to
      // its bitmap.
      out.String(CSC_BACKGROUND_FILE, set.GetStoredName(c.GetBackgroundFile()));
      out.I16(CSC_TRANSPARENT, c.m_transparent);
      out.U32(CSC_TEXT_COLOR, c.m_textColor);
      out.I16(CSC_TEXT_BOX_WIDTH, c.m_textBoxWidth);
      out.I16(CSC_TEXT_BOX_HEIGHT, c.m_textBoxHeight);
      out.I16(CSC_TEXT_BOX_LEFT, c.m_textBoxLeft);
      out.I16(CSC_TEXT_BOX_TOP, c.m_textBoxTop);
      out.I16(CSC_WIDTH, c.m_width);
      out.I16(CSC_HEIGHT, c.m_height);
      out.NextOffset(CSC_NEXT_OFFSET);
      out.End();
    }

    for (const CString& file : files) {
      out.String(CSF_STORED_NAME, set.GetStoredName(file));
      CFileStatus status;
      if (!CFile::GetStatus(file, status)) AfxThrowFileException(CFileException::fileNotFound);
      out.U32(CSF_TIME, static_cast<DWORD>(status.m_mtime.GetTime()));
      out.Head(CSF_DATA, status.m_size);
      if (status.m_size > 0) {
        CEFile source(file, FALSE);
        // The position must end up just past the copied bytes, since NextOffset works out the next
        // link from it.
        CopyFrom(source, static_cast<DWORD>(status.m_size), 1, FALSE);
      }
      out.NextOffset(CSF_NEXT_OFFSET);
      out.End();
    }
  } catch (...) {
    EndAccess(state, state.oldPosition);
    throw;
  }
  EndAccess(state, state.oldPosition);
}
