// Caption text files: the exact bytes of an export, imports into sets
// with and without captions, the markers in every line-end style, the
// questions about a missing end answered through the host's script, the
// limit of 100 texts and the size limit of text files.
#include <foundation/kgexception.h>
#include <win16/faults.h>

#include "captions/caption_set.h"
#include "captions/caption_text_file.h"
#include "captions_fixture.h"

using namespace kgtest;

namespace {

// These strings repeat the module's Swedish texts byte for byte in a one-byte code page, where
// \xE4 is ä, \xE5 is å and \xF6 is ö. The tests compare whole files and whole message boxes with
// them, so one changed blank or line end makes a test fail. A hex escape takes in every hex digit
// after it: where a letter from a to f follows one, the literal has to be split.
const std::string kWarning =
    "VARNING!  Ta inte bort str\xE4ngarna som betecknar b\xF6rjan och slutet av bildtexten (t ex >>>, <<<).\r\n";
const std::string kMarkers =
    "De h\xE4r str\xE4ngarna omger bildtexten. Placera avgr\xE4nsarna i b\xF6rjan av en rad.\r\n\r\n";
const std::string kCheck =
    "\n\nKontrollera textfilen och se till att alla avgr\xE4nsare f\xF6r bildtexter finns med. Om du \xE4r "
    "os\xE4ker, sparar du en bildtext som textfil s\xE5 att du kan se r\xE4tt format.";
// Built at start-up from kCheck, so it must stay below it: strings in one source file are
// initialised in the order they are written.
const std::string kNoBegin = "Kunde inte hitta b\xF6rjan av bildtexten." + kCheck;
// The number counts texts from 1 in the order they stand in the file, so the second text gives
// "bildtexten 2".
std::string NoEnd(int n) {
  return "Kunde inte hitta slutet av bildtexten " + std::to_string(n) + "." + kCheck +
         "\n\nVill du forts\xE4tta l\xE4sa in filen?";
}

std::vector<std::string> Texts(const CKGCaptionSet& set) {
  std::vector<std::string> texts;
  // GetNext returns the caption at p and moves p on, so the loop needs no step of its own and an
  // empty set gives an empty vector.
  for (POSITION p = set.m_captions.GetHeadPosition(); p;)
    texts.emplace_back(static_cast<CKGCaption*>(set.m_captions.GetNext(p))->GetText());
  return texts;
}

class TextFileTest : public CaptionsTest {
 protected:
  // Appends to what the set already holds. The list keeps the pointers made here, and the fixture
  // remembers none of them.
  void Fill(CKGCaptionSet& set, std::initializer_list<const char*> texts) {
    for (const char* t : texts) {
      auto* c = new CKGCaption;
      c->SetText(t);
      set.m_captions.AddCaption(c);
    }
  }
  // Returns the bytes as they are on the disk, not what the writer meant to write. An exception
  // from the export goes through to the caller, which the full disk test depends on.
  std::string Export(CKGCaptionSet& set, const char* path = "C:\\UT.TXT") {
    CKGCaptionTextFile file;
    file.SetPath(path, FALSE);
    // modeCreate empties a file left by an earlier call, so several exports in one test can share
    // the default path.
    file.OpenNew(CFile::modeCreate | CFile::modeReadWrite);
    file.WriteCaptions(set);
    // Closed before the read, so that the bytes compared are those of a finished file.
    file.Close();
    return session.ReadFile(path);
  }
  // Imports bytes; the error code, or -1 for success.
  int Import(const std::string& bytes, CKGCaptionSet& set) {
    session.WriteFile("C:\\IN.TXT", bytes);
    CKGCaptionTextFile file;
    file.SetPath("C:\\IN.TXT", FALSE);
    try {
      file.ReadCaptions(set);
      return -1;
    } catch (CException* e) {
      // The class is checked before the cast because only CKinoglyphException carries m_code. An
      // exception of another class comes back as 100, so it can't pass for success.
      int code = e->IsKindOf(RUNTIME_CLASS(CKinoglyphException)) ? static_cast<CKinoglyphException*>(e)->m_code : 100;
      // The exception is caught by pointer and ends here, so it has to be deleted after its code
      // has been read.
      e->Delete();
      return code;
    }
  }
};

}  // namespace

TEST_F(TextFileTest, AnExportIsTheHeadThenEachTextBetweenMarkers) {
  CKGCaptionSet set;
  Fill(set, {"A", "B"});
  EXPECT_EQ(Export(set), kWarning + kMarkers +
                             "Bildtext 1 av 2\r\n>>>\r\nA\r\n<<<\r\n\r\n"
                             "Bildtext 2 av 2\r\n>>>\r\nB\r\n<<<\r\n\r\n");

  // A path and a description each add a section before the warning, in that order. The set above
  // has neither, and its file starts with the warning at once.
  CKGCaptionSet named;
  named.SetScriptFilePath("C:\\KINO\\CAPTIONS\\DEMO.KGS");
  named.SetDescription("Visning");
  // The line end inside the text must come out unchanged, and the counter must still say 1 av 1:
  // two lines are one text.
  Fill(named, {"Rad 1\r\nRad 2"});
  EXPECT_EQ(Export(named), "Den h\xE4r bildtexten har tagits fr\xE5n bildtextfilen:\r\nC:\\KINO\\CAPTIONS\\DEMO.KGS\r\n\r\n"
                           "Beskrivning av bildtextfilen:\r\nVisning\r\n\r\n" +
                               kWarning + kMarkers + "Bildtext 1 av 1\r\n>>>\r\nRad 1\r\nRad 2\r\n<<<\r\n\r\n");

  // A set without captions still gives the head, but no counter line and no markers.
  CKGCaptionSet empty;
  EXPECT_EQ(Export(empty), kWarning + kMarkers);
}

TEST_F(TextFileTest, ImportReplacesTextsInOrderAndAppendsCopiesOfTheLastLook) {
  CKGCaptionSet source;
  Fill(source, {"A", "B"});
  const std::string file = Export(source);

  CKGCaptionSet five;
  // Two texts go into five captions: the first two are replaced, and 3, 4 and 5 keep theirs
  // because the file has nothing for them.
  Fill(five, {"1", "2", "3", "4", "5"});
  ASSERT_EQ(Import(file, five), -1);
  EXPECT_EQ(Texts(five), (std::vector<std::string>{"A", "B", "3", "4", "5"}));

  CKGCaptionSet empty;
  ASSERT_EQ(Import(file, empty), -1);
  EXPECT_EQ(Texts(empty), (std::vector<std::string>{"A", "B"}));

  // New captions take the look of the caption before them.
  CKGCaptionSet one;
  Fill(one, {"x"});
  CKGCaption* first = one.m_captions.CaptionAt(one.m_captions.GetHeadPosition());
  first->SetTextColor(RGB(0, 0, 255));
  first->SetPosition(40, 50);
  first->SetBackgroundFile("C:\\PICS\\A.BMP");
  // The added block makes three texts for a set of one caption. The first replaces "x" and the
  // other two need new captions. Its counter line, "Bildtext 3" without a total, is passed over
  // like other text outside the markers.
  ASSERT_EQ(Import(Export(source) + "Bildtext 3\r\n>>>\r\nC\r\n<<<\r\n", one), -1);
  EXPECT_EQ(Texts(one), (std::vector<std::string>{"A", "B", "C"}));
  for (POSITION p = one.m_captions.GetHeadPosition(); p;) {
    CKGCaption* c = one.m_captions.CaptionAt(p);
    // Called only to move p on; the caption was fetched on the line before.
    one.m_captions.GetNext(p);
    // A copy of the first caption is given the text of the one under test. The texts are then
    // equal, so a difference that IsDifferent still finds lies in the look.
    CKGCaption look;
    look.CopyFrom(first);
    look.SetText(c->GetText());
    EXPECT_FALSE(look.IsDifferent(c)) << c->GetText();
  }
  // The index counts from 0, so the third caption has 2.
  EXPECT_EQ(one.m_captions.CaptionAt(one.m_captions.GetTailPosition())->m_index, 2);

  // Export, import and export again give the same bytes.
  CKGCaptionSet multi;
  // The three texts cover what a round trip could lose: a line end inside a text, a text with
  // nothing in it, and the last text of the file.
  Fill(multi, {"Rad 1\r\nRad 2", "", "sista"});
  const std::string once = Export(multi);
  CKGCaptionSet back;
  ASSERT_EQ(Import(once, back), -1);
  // A second path keeps the two exports apart on the disk.
  EXPECT_EQ(Export(back, "C:\\IGEN.TXT"), once);
  EXPECT_TRUE(BoxTexts().empty());
}

// The cases give the exact text between the markers. The line end before the end marker belongs to
// the marker: in the blank lines case an empty line, A and another empty line come back as
// "\r\nA\r\n", one line end fewer than the file has there. In the empty text case the last marker
// has no line end after it and still counts.
TEST_F(TextFileTest, MarkersAreFoundAtLineStartsInEveryLineEndStyle) {
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> texts;
  } cases[] = {
      {"LF line ends", "kommentar\n>>>\nA\n<<<\n\n>>>\nB\n<<<\n", {"A", "B"}},
      {"CR line ends", ">>>\rA\r<<<\r>>>\rB\r<<<\r", {"A", "B"}},
      {"lines before the first marker are passed over", "x >>>\r\n\r\n\r\nnot >>> a marker\r\n>>>\r\nA\r\n<<<\r\n", {"A"}},
      {"a marker not at a line start stays in the text", ">>>\r\nA >>> <<<\r\n<<<\r\n", {"A >>> <<<"}},
      {"an empty text", ">>>\r\n<<<\r\n>>>\r\nB\r\n<<<", {"", "B"}},
      {"blank lines inside a text stay", ">>>\r\n\r\nA\r\n\r\n<<<\r\n", {"\r\nA\r\n"}},
      {"counter lines between texts are passed over", ">>>\r\nA\r\n<<<\r\nBildtext 2 av 2\r\n\r\n>>>\r\nB\r\n<<<\r\n", {"A", "B"}},
      {"a marker line with more on it", ">>> b\xF6rjan\r\nA\r\n<<< slut\r\n", {"A"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    CKGCaptionSet set;
    ASSERT_EQ(Import(k.file, set), -1);
    EXPECT_EQ(Texts(set), k.texts);
  }
  // One check after the loop covers all the cases, since the log isn't cleared between them.
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(TextFileTest, AFileWithoutABeginMarkerChangesNothing) {
  CKGCaptionSet set;
  Fill(set, {"kvar"});
  // Queued before the import, because the box comes up while ReadCaptions is still running.
  win16::user::AnswerNextBox(IDOK);
  // Both markers have a blank before them, so neither stands at a line start and the file counts
  // as having no begin marker.
  EXPECT_EQ(Import("Bara text.\r\n <<<\r\n >>>\r\n", set), KGERR_SILENT);
  EXPECT_EQ(Texts(set), (std::vector<std::string>{"kvar"}));
  ASSERT_EQ(win16::user::MessageBoxLog().size(), 1u);
  EXPECT_EQ(win16::user::MessageBoxLog()[0].text, kNoBegin);
  EXPECT_EQ(win16::user::MessageBoxLog()[0].type, UINT(MB_OK));
}

// Yes reads on and takes an inner begin marker as text: in the first case caption 1 becomes
// "A\r\n>>>\r\nB", C goes to caption 2 and "3" stays. No stops the import with KGERR_SILENT. Texts
// finished before the question stay in the set, while the one asked about isn't stored, which is
// why caption 2 still says "2" in the second case.
TEST_F(TextFileTest, AMissingEndIsAskedAboutAndNoIsTheDefault) {
  struct Case {
    const char* what;
    std::string file;
    std::vector<int> answers;
    int result;
    std::vector<std::string> texts;
    std::vector<int> asked;  // text numbers in the questions
  } cases[] = {
      {"a begin marker inside, Yes", ">>>\r\nA\r\n>>>\r\nB\r\n<<<\r\n>>>\r\nC\r\n<<<\r\n", {IDYES}, -1,
       {"A\r\n>>>\r\nB", "C", "3"}, {1}},
      {"a begin marker inside, No", ">>>\r\nA\r\n<<<\r\n>>>\r\nB\r\n>>>\r\nC\r\n<<<\r\n", {IDNO}, KGERR_SILENT,
       {"A", "2", "3"}, {2}},
      {"a begin marker on the first line, Yes", ">>>\r\n>>>\r\nA\r\n<<<\r\n", {IDYES}, -1, {">>>\r\nA", "2", "3"}, {1}},
      {"no end at the end of the file, Yes", ">>>\r\nA\r\n<<<\r\n>>>\r\nB\r\nC", {IDYES}, -1, {"A", "B\r\nC", "3"}, {2}},
      {"no end at the end of the file, No", ">>>\r\nA\r\n<<<\r\n>>>\r\nB", {IDNO}, KGERR_SILENT, {"A", "2", "3"}, {2}},
      {"a begin marker at the very end", ">>>", {IDYES}, -1, {"", "2", "3"}, {1}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The log grows from case to case, so it is emptied before the boxes of this one are counted.
    win16::user::MessageBoxLog().clear();
    for (int answer : k.answers) win16::user::AnswerNextBox(answer);
    CKGCaptionSet set;
    Fill(set, {"1", "2", "3"});
    EXPECT_EQ(Import(k.file, set), k.result);
    EXPECT_EQ(Texts(set), k.texts);
    // An ASSERT, because the loop below indexes the log by the number of expected questions.
    ASSERT_EQ(win16::user::MessageBoxLog().size(), k.asked.size());
    for (size_t i = 0; i < k.asked.size(); ++i) {
      EXPECT_EQ(win16::user::MessageBoxLog()[i].text, NoEnd(k.asked[i]));
      // MB_DEFBUTTON2 makes the second button the default, which is No in a Yes and No box.
      EXPECT_EQ(win16::user::MessageBoxLog()[i].type, UINT(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
    }
  }
}

TEST_F(TextFileTest, AtMost100TextsAreRead) {
  std::string file;
  // Each text is its own number, so the last one read shows where the reading stopped.
  for (int i = 1; i <= 150; ++i) file += ">>>\r\n" + std::to_string(i) + "\r\n<<<\r\n";
  CKGCaptionSet set;
  // The 50 texts past the limit are left out without an error.
  ASSERT_EQ(Import(file, set), -1);
  std::vector<std::string> texts = Texts(set);
  ASSERT_EQ(texts.size(), 100u);
  EXPECT_EQ(texts.front(), "1");
  EXPECT_EQ(texts.back(), "100");
}

TEST_F(TextFileTest, FilesOf32768BytesOrMoreAreRefused) {
  const std::string head = ">>>\r\nA\r\n<<<\r\n";
  // The two sizes on either side of the limit: 32767 bytes is the largest file that is read.
  for (size_t size : {size_t(32767), size_t(32768)}) {
    SCOPED_TRACE(size);
    // The head is 13 bytes, so 32754 or 32755 letters follow it. They come after the end marker
    // and are passed over, which leaves the size as the only reason for a refusal.
    std::string file = head + std::string(size - head.size(), 'x');
    session.WriteFile("C:\\STOR.TXT", file);
    CETextFile text;
    text.SetPath("C:\\STOR.TXT", FALSE);
    bool fits = size < 32768;
    EXPECT_EQ(bool(text.CanRead()), fits);
    EXPECT_EQ(bool(text.CheckReadable()), fits);
    EXPECT_EQ(bool(text.m_bReadable), fits);
    // Neither check may leave the file open, whatever its answer.
    EXPECT_FALSE(text.IsOpen());
    CKGCaptionSet set;
    EXPECT_EQ(Import(file, set), fits ? -1 : KGERR_BAD_FILE);
    if (fits) {
      CString all;
      // Called on a file that isn't open, and must still return all of it.
      text.ReadAll(all);
      EXPECT_EQ(all.GetLength(), 32767);
    }
  }
}

TEST_F(TextFileTest, ReadAllStopsAtAZeroByteAndKeepsTheFilesState) {
  // The length is given because a string made from a plain literal would end at the zero byte. The
  // ten bytes are four letters, the zero and five letters.
  session.WriteFile("C:\\NOLL.TXT", std::string("f\xF6re\0efter", 10));
  CETextFile text;
  text.SetPath("C:\\NOLL.TXT", FALSE);
  ASSERT_TRUE(text.OpenMode(CFile::modeRead));
  // Position 4 is the zero byte itself. ReadAll must still begin at the start of the file, and
  // then put the position back to 4.
  text.Seek(4, CFile::begin);
  CString all;
  text.ReadAll(all);
  EXPECT_EQ(all, "f\xF6re");
  EXPECT_TRUE(text.IsOpen());
  EXPECT_EQ(text.GetCurrentPosition(), 4u);

  // A directory under a text file's name: the path exists, but there is no file to read.
  std::filesystem::create_directories(session.Host("C:\\MAPP.TXT"));
  for (const char* path : {"C:\\SAKNAS.TXT", "C:\\MAPP.TXT"}) {
    SCOPED_TRACE(path);
    CETextFile other;
    other.SetPath(path, FALSE);
    EXPECT_FALSE(other.CanRead());
    EXPECT_FALSE(other.CheckReadable());
  }
  CETextFile missing;
  missing.SetPath("C:\\SAKNAS.TXT", FALSE);
  bool fileError = false;
  try {
    // CanRead only answers no for a missing file, whereas ReadAll throws.
    missing.ReadAll(all);
  } catch (CException* e) {
    fileError = e->IsKindOf(RUNTIME_CLASS(CFileException));
    e->Delete();
  }
  EXPECT_TRUE(fileError);
}

TEST_F(TextFileTest, AFullDiskFailsTheExportAsAFileError) {
  CKGCaptionSet set;
  Fill(set, {"A", "B"});
  // Set after the captions are made, so that only the export runs into it.
  win16::faults::SetWriteLimit(40);
  bool fileError = false;
  try {
    Export(set);
  } catch (CException* e) {
    fileError = e->IsKindOf(RUNTIME_CLASS(CFileException));
    e->Delete();
  }
  // Put back before the check, and reached whether or not the export threw.
  win16::faults::SetWriteLimit(0);
  EXPECT_TRUE(fileError);
}
