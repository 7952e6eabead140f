// The install script: how lines are read and classified, a script built
// by hand from the keyword table, the writer's text read back, and the
// script the build ships.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <framework/resources.h>
#include <win16/module.h>

#include "install_script.h"
#include "session_fixture.h"
#include "install_script_writer.h"

namespace {

// A snapshot of the reader after one ReadNext. The value is whatever GetValue returns then, which
// may stem from an earlier entry.
struct Entry {
  WORD kind;
  std::string value;
  LONG size;
  bool operator==(const Entry&) const = default;
};

// Collects entries up to and including the end entry, so a successful walk is never empty, while a
// text that does not load gives an empty list. The limit of 1000 turns an endless walk into a
// failed comparison instead of a hang.
std::vector<Entry> Walk(const std::string& text) {
  CKGInstallScript script;
  std::vector<Entry> out;
  if (!script.Load(text.data(), static_cast<DWORD>(text.size()))) return out;
  for (int guard = 0; guard < 1000; ++guard) {
    script.ReadNext();
    CString value;
    script.GetValue(value);
    out.push_back({script.GetKind(), static_cast<LPCSTR>(value), script.GetSize()});
    if (script.GetKind() == kScriptEnd) break;
  }
  return out;
}

TEST(InstallScriptTest, ReadsAHandBuiltScript) {
  // Comment, version, label, section, file and size, disk change, end.
  const std::string text =
      "# KGSETUP.DAT\r\nVER\r\n1.00\r\nSECT10\r\nLBL\r\nMervo Kinoglyph\r\n"
      "kgmaker.exe\r\n1234\r\nCD31\r\nDisk 2\r\nSECT00\r\nEF\r\nlater.dll\r\n5\r\n";
  // Section and end entries have no value line, so they still show the last value read: "1.00"
  // after SECT10, "Disk 2" after SECT00 and EF. The size does not linger: it is 1234 for the file
  // and 0 again at the disk change. Nothing after EF is returned.
  std::vector<Entry> expected = {
      {kScriptNothing, "", 0},      {kScriptVersion, "1.00", 0},
      {kScriptSection, "1.00", 0},  {kScriptLabel, "Mervo Kinoglyph", 0},
      {kScriptFile, "kgmaker.exe", 1234}, {kScriptDiskChange, "Disk 2", 0},
      {kScriptSection, "Disk 2", 0}, {kScriptEnd, "Disk 2", 0},
  };
  EXPECT_EQ(Walk(text), expected);
}

// Keywords match in any case but only at their full length: EFX, CD3 and SECT are taken as file
// names. A comment needs its # in the first column, so " #x.dll" is a file.
TEST(InstallScriptTest, ClassifiesKeywordsAndDelimiters) {
  struct Case {
    const char* line;
    WORD kind;
    int section;  // -1: not a delimiter
    int begin;
  };
  // The first digit after SECT tells begin (1) from end (0) and the rest is the section number:
  // SECT110 begins section 10, SECT011 ends section 11, and SECT10 begins section 0.
  const Case cases[] = {
      {"sect10", kScriptSection, 0, 1},   {"SECT10", kScriptSection, 0, 1},
      {"SECT110", kScriptSection, 10, 1}, {"SECT011", kScriptSection, 11, 0},
      {"ef", kScriptEnd, -1, 0},          {"Ver", kScriptVersion, -1, 0},
      {"lbl", kScriptLabel, -1, 0},       {"CDxy", kScriptDiskChange, -1, 0},
      {"EFX", kScriptFile, -1, 0},        {"CD3", kScriptFile, -1, 0},
      {"SECT", kScriptFile, -1, 0},       {" #x.dll", kScriptFile, -1, 0},
      {"#x.dll", kScriptNothing, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    CKGInstallScript script;
    // The second line serves whichever kind comes out: as the value of a keyword that takes one,
    // or as the size of a file.
    std::string text = std::string(c.line) + "\r\n12\r\n";
    ASSERT_TRUE(script.Load(text.data(), static_cast<DWORD>(text.size())));
    script.ReadNext();
    EXPECT_EQ(script.GetKind(), c.kind);
    if (c.section >= 0) {
      EXPECT_EQ(script.GetSection(), c.section);
      EXPECT_EQ(script.IsSectionBegin(), c.begin);
    }
    if (c.kind == kScriptFile) {
      EXPECT_EQ(script.GetSize(), 12);
    }
  }
}

TEST(InstallScriptTest, DiskChangeCarriesMediaDiskAndLabel) {
  CKGInstallScript script;
  std::string text = "CD31\r\nMervo Kinoglyph disk 1\r\n";
  ASSERT_TRUE(script.Load(text.data(), static_cast<DWORD>(text.size())));
  script.ReadNext();
  EXPECT_EQ(script.GetKind(), kScriptDiskChange);
  // Media and disk are the characters after CD, not numbers, so they are compared with '3' and
  // '1'. The label is the next line.
  EXPECT_EQ(script.GetMedia(), '3');
  EXPECT_EQ(script.GetDisk(), '1');
  CString label;
  script.GetValue(label);
  EXPECT_STREQ(label, "Mervo Kinoglyph disk 1");
}

// The 129th character becomes a line of its own and is read as the size: 'a' - '0' is 97 - 48 =
// 49. From there the pairing is shifted: "7" is a file name, EF its size line, and the third entry
// is the end of the text.
TEST(InstallScriptTest, LongLinesAreReadInPiecesOf128) {
  std::string name(129, 'a');
  std::vector<Entry> entries = Walk(name + "\r\n7\r\nEF\r\n");
  ASSERT_EQ(entries.size(), 3u);
  // The first 128 characters are a file whose size line is the 129th.
  EXPECT_EQ(entries[0].value, std::string(128, 'a'));
  EXPECT_EQ(entries[0].size, 'a' - '0');
  // The size line of the first entry is used up, so "7" is the next file.
  EXPECT_EQ(entries[1].value, "7");
}

// Each character adds its distance from '0' after the total is multiplied by ten, with a leading
// minus taken as the sign. "1 " gives 10 + (32 - 48) = -6, so trailing blanks spoil a size.
TEST(InstallScriptTest, SizeLinesTakeEveryCharacterAsADigit) {
  std::vector<Entry> entries = Walk("a.dll\r\n-12\r\nb.dll\r\n1 \r\nEF\r\n");
  ASSERT_GE(entries.size(), 2u);
  EXPECT_EQ(entries[0].size, -12);
  EXPECT_EQ(entries[1].size, 10 + (' ' - '0'));
}

// Any run of CR and LF, in either order, is one line break, so the blank lines after VER do not
// become its value. The last size needs no line break after it.
TEST(InstallScriptTest, EmptyLinesDoNotExistAndTheEndWithoutEfIsTheEnd) {
  std::vector<Entry> entries = Walk("VER\r\n\r\n\r\n2\n\rx.dll\r\r\n3");
  std::vector<Entry> expected = {{kScriptVersion, "2", 0}, {kScriptFile, "x.dll", 3}, {kScriptEnd, "x.dll", 0}};
  EXPECT_EQ(entries, expected);
}

TEST(InstallScriptTest, TextEndsAtItsFirstNulAndEmptyTextsDoNotLoad) {
  CKGInstallScript script;
  const char text[] = "VER\r\n1\0EF\r\n";
  // Subtracting 1 drops only the terminator the compiler adds; the NUL inside the literal stays
  // within the length passed.
  ASSERT_TRUE(script.Load(text, sizeof text - 1));
  script.ReadNext();
  script.ReadNext();
  EXPECT_EQ(script.GetKind(), kScriptEnd);
  // A failed Load also clears what the previous text left: the kind goes from end back to nothing,
  // and media and disk return to '9' and '0'.
  EXPECT_FALSE(script.Load("\0abc", 4));
  EXPECT_EQ(script.GetKind(), kScriptNothing);
  EXPECT_EQ(script.GetMedia(), '9');
  EXPECT_EQ(script.GetDisk(), '0');
}

// Formats two sections and reads them back, including a file of size 0 and one in the millions,
// which must come through unchanged.
TEST(InstallScriptTest, WriterTextReadsBackEntryForEntry) {
  std::vector<setup::ScriptSection> sections = {
      {0, "Mervo Kinoglyph", {{"kgmaker.exe", 100}, {"svcodec.dll", 0}}},
      {11, "Exempel p\xE5 databas", {{"relnotes.wri", 4294967}}},
  };
  std::string text = setup::FormatInstallScript("1.00", sections);
  // The label must be written byte for byte, with E5 as a single byte and not as a UTF-8 pair.
  EXPECT_NE(text.find("Exempel p\xE5 databas\r\n"), std::string::npos);
  CKGInstallScript script;
  ASSERT_TRUE(script.Load(text.data(), static_cast<DWORD>(text.size())));
  std::vector<std::pair<int, std::string>> files;
  std::vector<int> opened, closed;
  std::map<std::string, LONG> sizes;
  for (script.ReadNext(); script.GetKind() != kScriptEnd; script.ReadNext()) {
    CString v;
    script.GetValue(v);
    // Begin and end marks are gathered apart, so a section that is opened but not closed shows up
    // as a difference between the lists.
    if (script.GetKind() == kScriptSection)
      (script.IsSectionBegin() ? opened : closed).push_back(script.GetSection());
    if (script.GetKind() == kScriptFile) sizes[static_cast<LPCSTR>(v)] = script.GetSize();
  }
  EXPECT_EQ(opened, (std::vector<int>{0, 11}));
  EXPECT_EQ(closed, (std::vector<int>{0, 11}));
  EXPECT_EQ(sizes, (std::map<std::string, LONG>{{"kgmaker.exe", 100}, {"svcodec.dll", 0}, {"relnotes.wri", 4294967}}));
}

}  // namespace

namespace {

// Load without arguments takes its text from the module set as the instance handle. That handle is
// global, so it is cleared after the test.
class ScriptResourceTest : public win16::testing::SessionTest {
 protected:
  void TearDown() override { AfxSetInstanceHandle(0); }
};

TEST_F(ScriptResourceTest, LoadsTheProgramsTextResourceUpToItsPadding) {
  // The kernel keeps the modules until the session ends, after this body.
  static const BYTE kText[] = "VER\r\n2\r\nEF\r\n\0\0\0";
  // The size counts the padding and the literal's own terminator, four NULs in all, so the reader
  // has to stop at the first one by itself.
  static const win16::ResourceDef entry{0, "TEXT", 0, "INSTALLDATA", kText, sizeof kText};
  static const win16::ResourceTable with{&entry, 1}, without{nullptr, 0};
  static const win16::ModuleDef a{"SCRIPTA", nullptr, 0, &with, nullptr, nullptr, true};
  static const win16::ModuleDef b{"SCRIPTB", nullptr, 0, &without, nullptr, nullptr, true};
  CKGInstallScript script;
  AfxSetInstanceHandle(win16::kernel::RegisterModule(&a, "C:\\SCRIPTA.EXE"));
  ASSERT_TRUE(script.Load());
  script.ReadNext();
  CString v;
  script.GetValue(v);
  EXPECT_STREQ(v, "2");
  script.ReadNext();
  EXPECT_EQ(script.GetKind(), kScriptEnd);
  script.Free();
  // The second module has an empty resource table, so Load has nothing to find and must return
  // false.
  AfxSetInstanceHandle(win16::kernel::RegisterModule(&b, "C:\\SCRIPTB.EXE"));
  EXPECT_FALSE(script.Load());
}

}  // namespace
