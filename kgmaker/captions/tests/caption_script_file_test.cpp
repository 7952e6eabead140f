// Caption scripts: a script built here record by record from the format's
// tables reads into the expected set and that set writes the same bytes;
// round trips; stored background bitmaps extracted, or not when the named
// file is here unchanged, and named again on the next write; damaged
// scripts refused without a trace.
#include <foundation/kgexception.h>
#include <win16/faults.h>

#include "captions/caption_script_file.h"
#include "captions/caption_set.h"
#include "captions_fixture.h"

using namespace kgtest;

namespace {

// 15 June 2021 14:30:00 in the test's time zone (CEST): a time a DOS file
// stamp holds exactly.
constexpr uint32_t kStoredTime = 1623760200;

// A script assembled record by record: u16 tag, i32 length, data.
struct ScriptBuilder {
  // Appends records in call order, with numbers stored low byte first. I16(15, 10), for example,
  // gives 0F 00, then 02 00 00 00, then 0A 00. Offsets written by Next count from the start of
  // bytes, so a script has to be built from its very beginning in one builder.
  std::string bytes;

  void Record(uint16_t tag, const std::string& data) { Head(tag, static_cast<int32_t>(data.size())), bytes += data; }
  // Writes only the six bytes in front of the data, so a caller can add the data itself or leave
  // it out. Record relies on this running before the data is appended.
  void Head(uint16_t tag, int32_t length) {
    uint8_t head[6];
    win16::bytes::PutU16(head, tag);
    win16::bytes::PutU32(head + 2, static_cast<uint32_t>(length));
    bytes.append(reinterpret_cast<char*>(head), 6);
  }
  void I16(uint16_t tag, int16_t v) {
    uint8_t d[2];
    win16::bytes::PutU16(d, static_cast<uint16_t>(v));
    Record(tag, std::string(reinterpret_cast<char*>(d), 2));
  }
  void U32(uint16_t tag, uint32_t v) {
    uint8_t d[4];
    win16::bytes::PutU32(d, v);
    Record(tag, std::string(reinterpret_cast<char*>(d), 4));
  }
  // The closing NUL is part of the data and of the length: "Hej!" is stored with length 5.
  void Str(uint16_t tag, const std::string& s) { Record(tag, s + '\0'); }
  // An offset to just past this record and the end record after it.
  void Next(uint16_t tag) { U32(tag, static_cast<uint32_t>(bytes.size() + 16)); }
  // The end record is a bare head of six zero bytes. It is included in the 16 that Next adds, 6
  // for its own head, 4 for the offset and 6 for this record, so End must follow Next directly or
  // the offset points to the wrong place.
  void End() { Head(0, 0); }
  uint32_t Size() const { return static_cast<uint32_t>(bytes.size()); }

  void Header(const std::string& description, int16_t a = 0, int16_t b = 9) {
    Str(1, ".Mervo.Kinoglyph.Caption.Script.");
    I16(3, a);
    I16(4, b);
    Str(5, description);
    Next(2);
    End();
  }
  // Takes the counts as given, without checking them against the records that follow; tests use
  // this to declare more captions than they write.
  void Directory(int16_t captions, int16_t files) {
    I16(12, captions);
    I16(7, files);
    Next(6);
    End();
  }
};

// The 50-byte LOGFONT of tag 18: five i16, eight bytes, 32 bytes of face.
std::string FontRecord(int16_t height, int16_t weight, uint8_t italic, uint8_t pitch, const char* face) {
  // Filling with zeros first leaves the unset fields at 0 and ends the face name, which is copied
  // without its NUL. The name therefore has to be shorter than its 32 bytes, which start at offset
  // 18.
  std::string d(50, '\0');
  auto* p = reinterpret_cast<uint8_t*>(d.data());
  win16::bytes::PutU16(p, static_cast<uint16_t>(height));
  win16::bytes::PutU16(p + 8, static_cast<uint16_t>(weight));
  p[10] = italic;
  p[17] = pitch;
  std::memcpy(p + 18, face, std::strlen(face));
  return d;
}

// A caption without a font gives an all-zero LOGFONT. Clearing the structure first also makes a
// comparison of whole structures by memcmp dependable.
LOGFONT FontOf(const CKGCaption& c) {
  LOGFONT lf{};
  if (c.GetFont()) c.GetFont()->GetObject(sizeof lf, &lf);
  return lf;
}

std::vector<CKGCaption*> Captions(CKGCaptionSet& set) {
  std::vector<CKGCaption*> v;
  // GetNext returns the current element and moves p on; p becomes null after the last one, which
  // ends the loop. An empty list yields an empty vector.
  for (POSITION p = set.m_captions.GetHeadPosition(); p;) v.push_back(static_cast<CKGCaption*>(set.m_captions.GetNext(p)));
  return v;
}

// The records of a script written in one run, in file order.
std::vector<std::pair<uint16_t, std::string>> Records(const std::string& bytes) {
  // Steps from record to record by length alone and ignores the stored offsets, which is why the
  // script must have been written without gaps. Fewer than six remaining bytes cannot hold a head
  // and end the walk.
  std::vector<std::pair<uint16_t, std::string>> records;
  size_t at = 0;
  while (at + 6 <= bytes.size()) {
    auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + at);
    uint16_t tag = win16::bytes::GetU16(p);
    uint32_t length = win16::bytes::GetU32(p + 2);
    records.emplace_back(tag, bytes.substr(at + 6, length));
    at += 6 + length;
  }
  return records;
}

int Count(const std::vector<std::pair<uint16_t, std::string>>& records, uint16_t tag) {
  int n = 0;
  for (const auto& r : records) n += r.first == tag;
  return n;
}

class ScriptTest : public CaptionsTest {
 protected:
  void SetUp() override {
    CaptionsTest::SetUp();
    // A small image is enough, because the tests compare its bytes and do not draw it.
    bitmap = SolidBmp(4, 2, 255, 0, 0);
  }
  // Reads the script at path into set; the error code, or -1 for success.
  static int Read(const char* path, CKGCaptionSet& set) {
    CKGCaptionScriptFile file;
    file.SetPath(path, FALSE);
    return ReadFile(file, set);
  }
  static int ReadFile(CKGCaptionScriptFile& file, CKGCaptionSet& set) {
    // Returns -1 for success, the exception's own code for a CKinoglyphException, and 100 for any
    // other CException, such as a file error. The exception is deleted here, so its code has to be
    // fetched first.
    try {
      file.ReadCaptionSet(set);
      return -1;
    } catch (CException* e) {
      int code = e->IsKindOf(RUNTIME_CLASS(CKinoglyphException)) ? static_cast<CKinoglyphException*>(e)->m_code : 100;
      e->Delete();
      return code;
    }
  }
  std::string Write(CKGCaptionSet& set, const char* path = "C:\\OUT.KGS") {
    CKGCaptionScriptFile file;
    file.SetPath(path, FALSE);
    // The file is opened before WriteCaptionSet is called and closed afterwards, so that the bytes
    // read back are complete.
    file.OpenNew(CFile::modeCreate | CFile::modeReadWrite);
    file.WriteCaptionSet(set);
    file.Close();
    return session.ReadFile(path);
  }
  CKGCaption* Add(CKGCaptionSet& set, const char* text, const char* background) {
    auto* c = new CKGCaption;
    c->SetText(text);
    c->SetBackgroundFile(background);
    set.m_captions.AddCaption(c);
    return c;
  }

  // Two captions sharing one stored bitmap, each with its own font, and a
  // description; the bitmap's name does not exist here.
  std::string TwoCaptionFixture() {
    // The order of the records matters, because one test expects the writer to produce exactly
    // these bytes. The tags are not in rising order: the text box takes 21, 22, 25 and 26 before
    // the caption's own size in 23 and 24. The directory announces one file although two captions
    // name it.
    ScriptBuilder s;
    s.Header("Tv\xE5 bildtexter");
    s.Directory(2, 1);
    s.Str(14, "Hej!");
    s.I16(15, 10);
    s.I16(16, 20);
    s.I16(17, 1);
    s.Record(18, FontRecord(-13, 400, 0, 0x22, "Arial"));
    s.Str(19, "C:\\ANNAN\\NOTE.BMP");
    s.I16(27, 0);
    // A COLORREF has blue in its high byte, so this is pure blue and the second caption's
    // 0x000000FF is pure red. A mix-up of the byte order would show.
    s.U32(20, 0x00FF0000);
    s.I16(21, 100);
    s.I16(22, 30);
    s.I16(25, 5);
    s.I16(26, 6);
    s.I16(23, 120);
    s.I16(24, 40);
    s.Next(13);
    s.End();
    s.Str(14, "Rad 1\r\nRad 2");
    // A negative position checks that the value is read as a signed word; taken as unsigned it
    // would be 65533.
    s.I16(15, -3);
    s.I16(16, 400);
    s.I16(17, 2);
    s.Record(18, FontRecord(-16, 700, 1, 0x31, "Courier New"));
    s.Str(19, "C:\\ANNAN\\NOTE.BMP");
    s.I16(27, 1);
    s.U32(20, 0x000000FF);
    s.I16(21, 50);
    s.I16(22, 20);
    s.I16(25, 0);
    s.I16(26, 2);
    s.I16(23, 60);
    s.I16(24, 24);
    s.Next(13);
    s.End();
    s.Str(29, "C:\\ANNAN\\NOTE.BMP");
    s.U32(30, kStoredTime);
    s.Record(31, bitmap);
    s.Next(28);
    s.End();
    return s.bytes;
  }

  std::string bitmap;
};

}  // namespace

TEST_F(ScriptTest, AHandBuiltScriptReadsAndWritesBackByteForByte) {
  // Guards the time zone that the test depends on: the constant is 12:30 UTC, which is 14:30 only
  // with an offset of two hours. With another zone the stamps checked below would mean something
  // else.
  ASSERT_EQ(CTime(2021, 6, 15, 14, 30, 0).GetTime(), static_cast<LONG>(kStoredTime));
  const std::string fixture = TwoCaptionFixture();
  session.WriteFile("C:\\IN.KGS", fixture);
  std::set<std::string> before = TempFiles();

  CKGCaptionSet set;
  set.SetDeleteFilesOnClear(TRUE);
  ASSERT_EQ(Read("C:\\IN.KGS", set), -1);
  EXPECT_EQ(set.GetDescription(), "Tv\xE5 bildtexter");
  std::vector<CKGCaption*> c = Captions(set);
  ASSERT_EQ(c.size(), 2u);

  // The bitmap went into a new temporary file with the stored time.
  std::set<std::string> after = TempFiles();
  // Exactly one new file, although two captions use the bitmap: both share the single extracted
  // copy.
  ASSERT_EQ(after.size(), before.size() + 1);
  ASSERT_EQ(set.m_bitmapFiles.GetCount(), 1);
  auto* entry = static_cast<CaptionBitmapFile*>(set.m_bitmapFiles.GetHead());
  EXPECT_EQ(entry->m_storedName, "C:\\ANNAN\\NOTE.BMP");
  EXPECT_EQ(entry->m_path.Left(12), "C:\\TEMP\\~MKG");
  EXPECT_EQ(session.ReadFile(std::string(entry->m_path)), bitmap);
  CFileStatus status;
  ASSERT_TRUE(CFile::GetStatus(entry->m_path, status));
  EXPECT_EQ(status.m_mtime.GetTime(), static_cast<LONG>(kStoredTime));

  struct Want {
    const char* text;
    int x, y, justification;
    int16_t fontHeight, weight;
    uint8_t italic, pitch;
    const char* face;
    BOOL transparent;
    COLORREF colour;
    int boxWidth, boxHeight, boxLeft, boxTop, width, height;
  } want[] = {
      {"Hej!", 10, 20, 1, -13, 400, 0, 0x22, "Arial", FALSE, 0x00FF0000, 100, 30, 5, 6, 120, 40},
      {"Rad 1\r\nRad 2", -3, 400, 2, -16, 700, 1, 0x31, "Courier New", TRUE, 0x000000FF, 50, 20, 0, 2, 60, 24},
  };
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const Want& w = want[i];
    POINT at;
    c[i]->GetPosition(at);
    EXPECT_EQ(c[i]->GetText(), w.text);
    EXPECT_EQ(at.x, w.x);
    EXPECT_EQ(at.y, w.y);
    EXPECT_EQ(c[i]->GetJustification(), w.justification);
    LOGFONT lf = FontOf(*c[i]);
    EXPECT_EQ(lf.lfHeight, w.fontHeight);
    EXPECT_EQ(lf.lfWeight, w.weight);
    EXPECT_EQ(lf.lfItalic, w.italic);
    EXPECT_EQ(lf.lfPitchAndFamily, w.pitch);
    EXPECT_STREQ(lf.lfFaceName, w.face);
    // The caption names the extracted copy, not the path from the script, which does not exist
    // here. The stored name survives only in the entry of m_bitmapFiles, and the writer needs it
    // for the comparison after this loop.
    EXPECT_EQ(c[i]->GetBackgroundFile(), entry->m_path);
    EXPECT_EQ(c[i]->GetTransparent(), w.transparent);
    EXPECT_EQ(c[i]->GetTextColor(), w.colour);
    EXPECT_EQ(c[i]->GetTextBoxWidth(), w.boxWidth);
    EXPECT_EQ(c[i]->GetTextBoxHeight(), w.boxHeight);
    EXPECT_EQ(c[i]->GetTextBoxLeft(), w.boxLeft);
    EXPECT_EQ(c[i]->GetTextBoxTop(), w.boxTop);
    EXPECT_EQ(c[i]->GetWidth(), w.width);
    EXPECT_EQ(c[i]->GetHeight(), w.height);
  }

  // Written again, the script names the bitmap as it did, not the copy.
  EXPECT_EQ(Write(set), fixture);
  // The path is copied out first, because the entry belongs to the set and RemoveAll clears it.
  // The file goes with it since the set was told to delete its files.
  CString copy = entry->m_path;
  set.RemoveAll();
  EXPECT_FALSE(Exists(std::string(copy)));
}

TEST_F(ScriptTest, AnEmptySetRoundTrips) {
  CKGCaptionSet set;
  set.SetDescription("Tom");
  ScriptBuilder want;
  want.Header("Tom");
  want.Directory(0, 0);
  std::string written = Write(set);
  EXPECT_EQ(written, want.bytes);
  // The first-caption offset lies just past the directory: the file's end.
  auto records = Records(written);
  // The last record is the end record, so the one before it, at size() - 2, carries the offset.
  // With no captions and no files, that offset equals the file's length, and the reader has to
  // accept it.
  EXPECT_EQ(win16::bytes::GetU32(reinterpret_cast<const uint8_t*>(records[records.size() - 2].second.data())),
            written.size());

  CKGCaptionSet back;
  // A caption that is already in the set must be gone after a successful read: reading replaces
  // the contents and does not append to them.
  Add(back, "bort", "C:\\X.BMP");
  ASSERT_EQ(Read("C:\\OUT.KGS", back), -1);
  EXPECT_EQ(back.m_captions.GetCount(), 0);
  EXPECT_EQ(back.GetDescription(), "Tom");

  // A file that starts with an end record is an empty set too.
  ScriptBuilder bare;
  bare.End();
  session.WriteFile("C:\\BARE.KGS", bare.bytes);
  ASSERT_EQ(Read("C:\\BARE.KGS", back), -1);
  EXPECT_EQ(back.m_captions.GetCount(), 0);
}

// The bitmap's records come after all 120 caption records, so the reader has to pass the 20
// surplus ones to find them. A caption without a background or font record takes the values of the
// one before it, which carries the first caption's values through to the hundredth.
TEST_F(ScriptTest, Of120RecordsTheFirst100MakeCaptionsAndLeftOutTagsAreInherited) {
  ScriptBuilder s;
  s.Header("");
  s.Directory(120, 1);
  for (int i = 1; i <= 120; ++i) {
    s.Str(14, std::to_string(i));
    // Only the first record names the background and the font.
    if (i == 1) {
      // Spelled in lower case, while the stored file below is in upper case. The captions still
      // get the extracted copy, so names are matched without regard to case.
      s.Str(19, "c:\\pics\\a.bmp");
      s.Record(18, FontRecord(-20, 400, 0, 0, "Arial"));
    }
    if (i == 2) s.Record(40, std::string(10, 'x'));  // unknown: passed over
    s.Next(13);
    s.End();
  }
  s.Str(29, "C:\\PICS\\A.BMP");
  s.U32(30, kStoredTime);
  s.Record(31, bitmap);
  s.Next(28);
  s.End();
  session.WriteFile("C:\\MANY.KGS", s.bytes);

  CKGCaptionSet set;
  set.SetDeleteFilesOnClear(TRUE);
  ASSERT_EQ(Read("C:\\MANY.KGS", set), -1);
  std::vector<CKGCaption*> c = Captions(set);
  ASSERT_EQ(c.size(), 100u);
  ASSERT_EQ(set.m_bitmapFiles.GetCount(), 1);
  const CString& copy = static_cast<CaptionBitmapFile*>(set.m_bitmapFiles.GetHead())->m_path;
  for (int i = 0; i < 100; ++i) {
    // Record numbers start at 1 and list positions at 0, so caption 0 has the text "1" and caption
    // 99 the text "100".
    EXPECT_EQ(std::string(c[i]->GetText()), std::to_string(i + 1));
    EXPECT_EQ(c[i]->GetBackgroundFile(), copy);
    EXPECT_EQ(FontOf(*c[i]).lfHeight, -20);
    EXPECT_EQ(c[i]->m_index, i);
  }
}

// The first record has nothing to inherit and gets the font of a newly made caption. The third has
// no font of its own and follows the second, not the default, so the inherited font is the most
// recent one.
TEST_F(ScriptTest, ARecordWithoutAFontTakesThePreviousOneOrTheDefault) {
  ScriptBuilder s;
  s.Header("");
  s.Directory(3, 0);
  s.Str(14, "ingen");
  s.Next(13);
  s.End();
  s.Str(14, "egen");
  s.Record(18, FontRecord(-30, 700, 0, 0, "Arial"));
  s.Next(13);
  s.End();
  s.Str(14, "ärvd");
  s.Next(13);
  s.End();
  session.WriteFile("C:\\FONTS.KGS", s.bytes);
  CKGCaptionSet set;
  ASSERT_EQ(Read("C:\\FONTS.KGS", set), -1);
  std::vector<CKGCaption*> c = Captions(set);
  ASSERT_EQ(c.size(), 3u);
  CKGCaption defaults;
  LOGFONT first = FontOf(*c[0]), fresh = FontOf(defaults);
  EXPECT_EQ(std::memcmp(&first, &fresh, sizeof first), 0);
  EXPECT_EQ(FontOf(*c[1]).lfHeight, -30);
  EXPECT_EQ(FontOf(*c[2]).lfHeight, -30);
  EXPECT_STREQ(FontOf(*c[2]).lfFaceName, "Arial");
}

TEST_F(ScriptTest, FormatWordsAndUnknownTagsDoNotMatter) {
  // Builds the same script with two format words of choice and an unknown tag both in the header
  // and inside the caption. The position follows the unknown tag, so it is read correctly only if
  // the reader skips exactly the stated length.
  auto script = [](int16_t a, int16_t b, int32_t unknownLength) {
    ScriptBuilder s;
    s.Str(1, ".Mervo.Kinoglyph.Caption.Script.");
    s.I16(3, a);
    s.I16(4, b);
    s.Str(5, "ord");
    s.Record(40, std::string(static_cast<size_t>(unknownLength), 'h'));
    s.Next(2);
    s.End();
    s.Directory(1, 0);
    s.Str(14, "text");
    s.Head(40, unknownLength);
    s.bytes += std::string(static_cast<size_t>(unknownLength), 'r');
    s.I16(15, 77);
    s.Next(13);
    s.End();
    return s.bytes;
  };
  CKGCaptionSet reference;
  session.WriteFile("C:\\A.KGS", script(0, 9, 10));
  ASSERT_EQ(Read("C:\\A.KGS", reference), -1);
  ASSERT_EQ(reference.m_captions.GetCount(), 1);
  POINT at;
  reference.m_captions.CaptionAt(reference.m_captions.GetHeadPosition())->GetPosition(at);
  EXPECT_EQ(at.x, 77);
  // Zero, negative and very large words must all give a set equal to the reference, and the probe
  // must still find the description and the count.
  for (auto words : {std::pair<int16_t, int16_t>{5, -2}, {0, 0}, {-1, 32767}}) {
    session.WriteFile("C:\\B.KGS", script(words.first, words.second, 10));
    CKGCaptionSet other;
    ASSERT_EQ(Read("C:\\B.KGS", other), -1);
    EXPECT_FALSE(other.IsDifferent(&reference));
    CKGCaptionScriptFile probe;
    probe.SetPath("C:\\B.KGS", FALSE);
    EXPECT_TRUE(probe.Probe());
    EXPECT_EQ(probe.GetDescription(), "ord");
    EXPECT_EQ(probe.GetCaptionCount(), 1);
  }
  // An unknown tag without data is a damaged file.
  session.WriteFile("C:\\C.KGS", script(0, 9, 0));
  CKGCaptionSet bad;
  EXPECT_EQ(Read("C:\\C.KGS", bad), KGERR_BAD_FILE);
}

// The second caption repeats the first one's path and shares its stored file. The third names the
// same file in lower case and gets a second stored copy, because the writer compares names
// exactly. The directory's file count, tag 7, has to agree with the two copies.
TEST_F(ScriptTest, EachBackgroundFileIsStoredOncePerSpelling) {
  session.WriteFile("C:\\PICS\\A.BMP", bitmap);
  CKGCaptionSet set;
  Add(set, "1", "C:\\PICS\\A.BMP");
  Add(set, "2", "C:\\PICS\\A.BMP");
  Add(set, "3", "c:\\pics\\a.bmp");
  auto records = Records(Write(set));
  EXPECT_EQ(Count(records, 29), 2);
  EXPECT_EQ(Count(records, 31), 2);
  for (const auto& r : records)
    if (r.first == 7) {
      EXPECT_EQ(win16::bytes::GetI16(reinterpret_cast<const uint8_t*>(r.second.data())), 2);
    }
}

TEST_F(ScriptTest, AnUnchangedOriginalIsUsedAndAChangedOneLeavesTheCopyNamedAsBefore) {
  session.WriteFile("C:\\PICS\\BILD.BMP", bitmap);
  CFileStatus status;
  ASSERT_TRUE(CFile::GetStatus("C:\\PICS\\BILD.BMP", status));
  // Fixes the file's time to a known value before writing. The script stores it, and the reader
  // later compares it with the time of the file on disk.
  status.m_mtime = CTime(static_cast<LONG>(kStoredTime));
  CFile::SetStatus("C:\\PICS\\BILD.BMP", status);
  CKGCaptionSet source;
  // The stored name's letter case does not matter.
  Add(source, "en", "c:\\pics\\Bild.bmp");
  Add(source, "två", "c:\\pics\\Bild.bmp");
  const std::string script = Write(source, "C:\\S.KGS");
  std::set<std::string> before = TempFiles();

  {
    CKGCaptionSet set;
    set.SetDeleteFilesOnClear(TRUE);
    ASSERT_EQ(Read("C:\\S.KGS", set), -1);
    // No copy is extracted: the file on disk still matches the stored bitmap, so the captions
    // refer to it directly, by its upper-case name.
    EXPECT_EQ(set.m_bitmapFiles.GetCount(), 0);
    for (CKGCaption* c : Captions(set)) EXPECT_EQ(c->GetBackgroundFile(), "C:\\PICS\\BILD.BMP");
    EXPECT_EQ(TempFiles(), before);
  }

  // Each change breaks the match in another way. The first alters the contents, the second
  // restores them but moves the time by 60 seconds, and the third removes the file. They are
  // applied in this order to the same path, so each one starts from what the previous one left.
  struct Change {
    const char* what;
    std::function<void()> apply;
  } changes[] = {
      {"changed", [&] { session.WriteFile("C:\\PICS\\BILD.BMP", SolidBmp(5, 2, 0, 255, 0)); }},
      {"touched", [&] {
         session.WriteFile("C:\\PICS\\BILD.BMP", bitmap);
         CFileStatus s;
         CFile::GetStatus("C:\\PICS\\BILD.BMP", s);
         s.m_mtime = CTime(static_cast<LONG>(kStoredTime + 60));
         CFile::SetStatus("C:\\PICS\\BILD.BMP", s);
       }},
      {"removed", [] { CFile::Remove("C:\\PICS\\BILD.BMP"); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    change.apply();
    CKGCaptionSet set;
    set.SetDeleteFilesOnClear(TRUE);
    ASSERT_EQ(Read("C:\\S.KGS", set), -1);
    ASSERT_EQ(set.m_bitmapFiles.GetCount(), 1);
    auto* entry = static_cast<CaptionBitmapFile*>(set.m_bitmapFiles.GetHead());
    EXPECT_EQ(entry->m_storedName, "C:\\PICS\\BILD.BMP");
    // Both captions point to the same copy, while the entry keeps the stored name for the next
    // write.
    for (CKGCaption* c : Captions(set)) EXPECT_EQ(c->GetBackgroundFile(), entry->m_path);
    EXPECT_EQ(session.ReadFile(std::string(entry->m_path)), bitmap);
    // The next write names the stored file again, with the old bytes and time.
    std::string again = Write(set, "C:\\AGAIN.KGS");
    auto records = Records(again);
    // The temporary path must not appear in the script. The time is the old one as well, since the
    // copy was given the stored time when it was extracted.
    for (const auto& r : records) {
      if (r.first == 19 || r.first == 29) {
        EXPECT_EQ(r.second, std::string("C:\\PICS\\BILD.BMP") + '\0');
      } else if (r.first == 30) {
        EXPECT_EQ(win16::bytes::GetU32(reinterpret_cast<const uint8_t*>(r.second.data())), kStoredTime);
      } else if (r.first == 31) {
        EXPECT_EQ(r.second, bitmap);
      }
    }
    // Emptied before the comparison, because the extracted copy exists until the set is cleared.
    set.RemoveAll();
    EXPECT_EQ(TempFiles(), before);
  }
}

// A refused script must leave nothing behind: the set is empty, no temporary file remains, and the
// file object is as open or closed as before. The special cases each change one property of a
// sound script, and the cuts after them try every shorter length.
TEST_F(ScriptTest, DamagedScriptsFailCleanly) {
  // A small valid script: one caption and one stored bitmap.
  auto valid = [this] {
    ScriptBuilder s;
    s.Header("d");
    s.Directory(1, 1);
    s.Str(14, "t");
    s.I16(15, 1);
    s.Str(19, "C:\\N.BMP");
    s.Next(13);
    s.End();
    s.Str(29, "C:\\N.BMP");
    s.U32(30, kStoredTime);
    s.Record(31, bitmap);
    s.Next(28);
    s.End();
    return s.bytes;
  };
  const std::string good = valid();
  // Offsets in it: header tag 2, directory tag 6, the caption's tag 13.
  const size_t tag2 = good.find(std::string("\x02\x00\x04\x00\x00\x00", 6));
  const size_t tag6 = good.find(std::string("\x06\x00\x04\x00\x00\x00", 6));
  const size_t tag13 = good.find(std::string("\x0D\x00\x04\x00\x00\x00", 6));
  // Found by the tag alone, since its length is that of the bitmap. Starting at tag 13 skips
  // everything before the stored file's records.
  const size_t tag31 = good.find(std::string("\x1F\x00", 2), tag13);
  ASSERT_NE(tag13, std::string::npos);
  auto withU32 = [&](size_t record, uint32_t value) {
    std::string b = good;
    // The value starts six bytes into the record, behind the tag and the length.
    win16::bytes::PutU32(reinterpret_cast<uint8_t*>(&b[record + 6]), value);
    return b;
  };
  const uint32_t captionStart = win16::bytes::GetU32(reinterpret_cast<const uint8_t*>(&good[tag6 + 6]));

  std::vector<std::pair<std::string, std::string>> cases;
  {
    std::string b = good;
    // The text starts at offset 6, so offset 10 is its fifth character.
    b[10] = 'm';
    cases.emplace_back("wrong header text", b);
  }
  {
    ScriptBuilder s;
    // Record adds no NUL, so the length is 32 instead of the 33 that Str would give for the same
    // text.
    s.Record(1, ".Mervo.Kinoglyph.Caption.Script.");
    s.End();
    cases.emplace_back("tag 1 of length 32", s.bytes);
  }
  {
    ScriptBuilder s;
    s.Header("");
    s.Directory(1, 0);
    s.U32(15, 1);
    s.Next(13);
    s.End();
    cases.emplace_back("tag 15 of length 4", s.bytes);
  }
  {
    ScriptBuilder s;
    s.Header("");
    s.Directory(1, 0);
    // One byte more than 32,767, the largest signed 16-bit number.
    s.Record(14, std::string(32768, 'a'));
    s.Next(13);
    s.End();
    cases.emplace_back("a 32,768-byte string", s.bytes);
  }
  cases.emplace_back("directory offset past the end", withU32(tag2, static_cast<uint32_t>(good.size() + 1)));
  // Offsets that lead backwards, here and in the next cases, would make a reader that follows them
  // go round in a circle.
  cases.emplace_back("directory offset back to the start", withU32(tag2, 0));
  cases.emplace_back("caption offset back into the directory", withU32(tag6, static_cast<uint32_t>(tag6)));
  cases.emplace_back("next offset back to its own record", withU32(tag13, captionStart));
  cases.emplace_back("next offset past the end", withU32(tag13, static_cast<uint32_t>(good.size() + 6)));
  {
    std::string b = good;
    // Overwrites the length, two bytes into the record. A bitmap as long as the whole script
    // cannot fit behind its own head.
    win16::bytes::PutU32(reinterpret_cast<uint8_t*>(&b[tag31 + 2]), static_cast<uint32_t>(good.size()));
    cases.emplace_back("bitmap data longer than the script", b);
  }
  {
    ScriptBuilder s;
    s.Header("");
    s.Directory(1, 0);
    s.Record(41, "xy");
    // Drops the last data byte, so the stated length of 2 runs one byte past the end. Skipping an
    // unknown tag therefore has to check the file's size too.
    s.bytes.resize(s.bytes.size() - 1);
    cases.emplace_back("unknown tag past the end", s.bytes);
  }
  {
    // Two records, the second without a next offset of its own.
    ScriptBuilder s;
    s.Header("");
    // Three captions are announced, so the reader needs an offset after the second record and
    // finds none there.
    s.Directory(3, 0);
    s.Str(14, "a");
    s.Next(13);
    s.End();
    s.Str(14, "b");
    s.End();
    cases.emplace_back("a record without its next offset", s.bytes);
  }
  // Starts with the empty file and ends one byte short of the full script, so even a missing final
  // byte has to be noticed.
  for (size_t n = 0; n < good.size(); ++n) cases.emplace_back("cut at " + std::to_string(n), good.substr(0, n));

  const std::set<std::string> before = TempFiles();
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    session.WriteFile("C:\\BAD.KGS", bytes);
    // The open flag also sets whether the set deletes its files. Extracted copies must disappear
    // after a failure in both settings.
    for (bool open : {false, true}) {
      SCOPED_TRACE(open);
      CKGCaptionSet set;
      set.SetDeleteFilesOnClear(open);
      Add(set, "kvar", "C:\\X.BMP");
      CKGCaptionScriptFile file;
      file.SetPath("C:\\BAD.KGS", FALSE);
      if (open) {
        ASSERT_TRUE(file.OpenMode(CFile::modeRead));
        // Position 3 is an arbitrary place that must be restored after the failure. The minimum
        // keeps it within scripts shorter than three bytes.
        file.Seek(std::min<LONG>(3, static_cast<LONG>(bytes.size())), CFile::begin);
      }
      DWORD position = open ? file.GetCurrentPosition() : 0;
      EXPECT_EQ(ReadFile(file, set), KGERR_BAD_FILE);
      EXPECT_EQ(set.m_captions.GetCount(), 0);
      EXPECT_EQ(set.m_bitmapFiles.GetCount(), 0);
      EXPECT_EQ(bool(file.IsOpen()), open);
      if (open) {
        EXPECT_EQ(file.GetCurrentPosition(), position);
      }
      EXPECT_EQ(TempFiles(), before);
    }
  }
}

TEST_F(ScriptTest, ProbingSaysWhatTheScriptHoldsAndLeavesItClosed) {
  session.WriteFile("C:\\IN.KGS", TwoCaptionFixture());
  CKGCaptionScriptFile file;
  file.SetPath("C:\\IN.KGS", FALSE);
  ASSERT_TRUE(file.OpenMode(CFile::modeRead));
  // IsCaptionScript must put the position back to 9 and leave the file open, whereas Probe closes
  // it even though it was open before.
  file.Seek(9, CFile::begin);
  EXPECT_TRUE(file.IsCaptionScript());
  EXPECT_TRUE(file.IsOpen());
  EXPECT_EQ(file.GetCurrentPosition(), 9u);
  EXPECT_TRUE(file.Probe());
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.GetDescription(), "Tv\xE5 bildtexter");
  EXPECT_EQ(file.GetCaptionCount(), 2);

  std::filesystem::create_directories(session.Host("C:\\MAPP.KGS"));
  session.WriteFile("C:\\NOTE.TXT", "Det h\xE4r \xE4r ingen bildtextfil.");
  // A missing file, a directory with the script extension and a text without the header are all
  // answered with FALSE, without an exception, and leave the caption count at 0.
  for (const char* path : {"C:\\SAKNAS.KGS", "C:\\MAPP.KGS", "C:\\NOTE.TXT"}) {
    SCOPED_TRACE(path);
    CKGCaptionScriptFile other;
    other.SetPath(path, FALSE);
    EXPECT_FALSE(other.IsCaptionScript());
    EXPECT_FALSE(other.Probe());
    EXPECT_FALSE(other.IsOpen());
    EXPECT_EQ(other.GetCaptionCount(), 0);
  }
}

TEST_F(ScriptTest, AMissingBackgroundFailsTheWriteAsAFileError) {
  CKGCaptionSet set;
  Add(set, "x", "C:\\SAKNAS.BMP");
  CKGCaptionScriptFile file;
  file.SetPath("C:\\OUT.KGS", FALSE);
  file.OpenNew(CFile::modeCreate | CFile::modeReadWrite);
  bool fileError = false;
  try {
    file.WriteCaptionSet(set);
  } catch (CException* e) {
    fileError = e->IsKindOf(RUNTIME_CLASS(CFileException));
    e->Delete();
  }
  EXPECT_TRUE(fileError);
  EXPECT_TRUE(file.IsOpen());
  // After the failed write the position is back where writing began, and the file stays open for
  // the caller to close.
  EXPECT_EQ(file.GetCurrentPosition(), 0u);
}

TEST_F(ScriptTest, AFullDiskFailsReadsAndWritesAsFileErrorsWithoutACopyLeft) {
  session.WriteFile("C:\\IN.KGS", TwoCaptionFixture());
  const std::set<std::string> before = TempFiles();
  // The extracted copy cannot be written.
  win16::faults::SetWriteLimit(10);
  CKGCaptionSet set;
  // With this flag off the set would keep extracted files when cleared, so the removal of the
  // unfinished copy has to come from the failed read itself.
  set.SetDeleteFilesOnClear(FALSE);
  // The value 100 is the helper's mark for an exception that is not a CKinoglyphException: a full
  // disk is not reported as a damaged script.
  EXPECT_EQ(Read("C:\\IN.KGS", set), 100);
  EXPECT_EQ(set.m_captions.GetCount(), 0);
  EXPECT_EQ(TempFiles(), before);

  Add(set, "x", "C:\\KINO\\CAPTIONS\\1MERVO.BMP");
  // The background exists this time, so the write fails because of the limit and not because of a
  // missing file.
  session.WriteFile("C:\\KINO\\CAPTIONS\\1MERVO.BMP", bitmap);
  CKGCaptionScriptFile file;
  file.SetPath("C:\\OUT.KGS", FALSE);
  file.OpenNew(CFile::modeCreate | CFile::modeReadWrite);
  bool fileError = false;
  try {
    file.WriteCaptionSet(set);
  } catch (CException* e) {
    fileError = e->IsKindOf(RUNTIME_CLASS(CFileException));
    e->Delete();
  }
  // Lifts the limit before the checks, so that it does not stay in force after this test.
  win16::faults::SetWriteLimit(0);
  EXPECT_TRUE(fileError);
  EXPECT_EQ(file.GetCurrentPosition(), 0u);
}
