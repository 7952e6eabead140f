// The help-file and macro readers, and the routine signatures.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "help_file.h"
#include "macro.h"
#include "routine_call.h"

namespace {

using namespace win16::winhelp;

std::string Fixture(const char* name) {
  // Binary mode keeps the CR LF pairs, without which the byte comparison with the written file
  // could fail. A missing fixture gives an empty string, which the reader then refuses.
  std::ifstream in(std::string(WIN16_TEST_SOURCE_DIR) + "/fixtures/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(HelpFileTest, TheFixtureReadsAsWritten) {
  HelpFile f;
  std::string error;
  ASSERT_TRUE(ReadHelpFile(Fixture("print_list.hlp"), &f, &error)) << error;
  EXPECT_EQ(f.title, "Provhj\xE4lp");
  EXPECT_TRUE(f.hasContents);
  EXPECT_EQ(f.Contents()->context, 1);
  ASSERT_EQ(f.openMacros.size(), 1u);
  EXPECT_EQ(f.openMacros[0], "RegisterRoutine(\"MRVHELPX\", \"PrintContextNums\", \"uSSSII\")");
  ASSERT_EQ(f.buttons.size(), 1u);
  EXPECT_EQ(f.buttons[0].label, "Skriv ut kapitlet");
  // 17 is the length of "PrintContextNums(", so only the start of the macro is compared.
  EXPECT_EQ(f.buttons[0].macro.substr(0, 17), "PrintContextNums(");
  ASSERT_EQ(f.topics.size(), 5u);
  EXPECT_EQ(f.topics[0].showMacros.size(), 1u);
  const HelpTopic* t = f.Find(102);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->title, "Andra avsnittet");
  // The second line has a single dot here because the reader removes the one that marks it as
  // text.
  EXPECT_EQ(t->lines, (std::vector<std::string>{"Text tv\xE5.", ".en rad som b\xF6rjar med en punkt"}));
  EXPECT_EQ(f.Find(104), nullptr);

  // Written back, it is the same bytes.
  EXPECT_EQ(WriteHelpFile(f), Fixture("print_list.hlp"));
}

TEST(HelpFileTest, WithoutAContentsLineTheFirstTopicIsTheContents) {
  HelpFile f;
  // One input for several rules: a blank line may precede the signature, error may be null, the
  // comment leaves no trace, and the blank line before the first topic is dropped.
  ASSERT_TRUE(ReadHelpFile("\n.help 1\n.rem a comment\n\n.topic 7 Sju\nrad\n\n.topic 3\n", &f, nullptr));
  EXPECT_EQ(f.Contents()->context, 7);
  // The blank line between the two topics belongs to the first one, so it is kept as an empty
  // string.
  EXPECT_EQ(f.topics[0].lines, (std::vector<std::string>{"rad", ""}));
  EXPECT_EQ(f.topics[1].title, "");
}

TEST(HelpFileTest, WhatIsNoHelpFileIsRefusedWithItsLine) {
  using namespace std::string_literals;
  struct Case {
    std::string text;
    const char* error;
  } cases[] = {
      {"", "line 0: not a help file"},
      {"HELP 1\n.topic 1 A\n", "line 1: not a help file"},
      {".help 1\n", "line 1: no topics"},
      {".help 1\ntext\n.topic 1 A\n", "line 2: text before the first topic"},
      {".help 1\n.topic 1 A\n.topic 1 B\n", "line 3: a context number used twice"},
      {".help 1\n.topic x A\n", "line 2: a bad context number"},
      {".help 1\n.topic 2147483648 A\n", "line 2: a bad context number"},
      {".help 1\n.contents 5\n.topic 1 A\n", "line 2: the contents topic is missing"},
      {".help 1\n.show Print()\n.topic 1 A\n", "line 2: a topic macro outside a topic"},
      {".help 1\n.button Skriv Print()\n.topic 1 A\n", "line 2: a button needs a quoted label and a macro"},
      {".help 1\n.topic 1 A\n.bogus\n", "line 3: an unknown line .bogus"},
      {".help 1\n.topic 1 A\nx\0y\n"s, "line 3: a NUL byte"},
  };
  for (const Case& c : cases) {
    HelpFile f;
    std::string error;
    EXPECT_FALSE(ReadHelpFile(c.text, &f, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(MacroTest, CallsWithStringsNumbersAndVariables) {
  std::vector<MacroCall> calls;
  std::string error;
  // Mixes what the reader must cope with: blanks before a call, before a semicolon and inside
  // empty parentheses, escaped quotes, a comma within a string, and a missing blank between calls.
  ASSERT_TRUE(ParseMacro(" PrintContextNums(hwndApp, qchPath, \"Ett \\\"kapitel\\\"\", \"101, 102\\n103\", 3, -1) ;"
                         "JumpContext(0x7FFFFFFF);Print( )",
                         &calls, &error))
      << error;
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].name, "PrintContextNums");
  ASSERT_EQ(calls[0].args.size(), 6u);
  EXPECT_EQ(calls[0].args[0].kind, MacroArg::Kind::Variable);
  EXPECT_EQ(calls[0].args[1].text, "qchPath");
  EXPECT_EQ(calls[0].args[2].kind, MacroArg::Kind::String);
  EXPECT_EQ(calls[0].args[2].text, "Ett \"kapitel\"");
  EXPECT_EQ(calls[0].args[3].text, "101, 102\n103");
  EXPECT_EQ(calls[0].args[4].number, 3);
  EXPECT_EQ(calls[0].args[5].number, -1);
  EXPECT_EQ(calls[1].args[0].number, 0x7FFFFFFF);
  EXPECT_TRUE(calls[2].args.empty());
  // An empty text is a valid list, and it replaces the three calls left from the parse above.
  ASSERT_TRUE(ParseMacro("", &calls, &error));
  EXPECT_TRUE(calls.empty());
}

TEST(MacroTest, BrokenMacrosAreRefused) {
  // 4294967296 is one above the largest value accepted and -2147483649 one below the smallest. The
  // others lack a part or, as in "Jump(1 2)", a separator.
  for (const char* text : {"Print", "Print(", "Print() Contents()", "1abc()", "Jump(\"open)", "Jump(\"\\q\")",
                           "Jump(0x)", "Jump(4294967296)", "Jump(-2147483649)", "Jump(1,)", "Jump(,1)",
                           "Jump(1 2)"}) {
    std::vector<MacroCall> calls;
    std::string error;
    EXPECT_FALSE(ParseMacro(text, &calls, &error)) << text;
    // Refusal alone is not enough: a reason must be given as well.
    EXPECT_FALSE(error.empty()) << text;
  }
}

TEST(RoutineCallTest, SignaturesMatchTheirTypeLetters) {
  using win16::SignatureOf;
  // Three strings in a row test the back reference: the arguments are written tPcS_S_ii, with only
  // the first string in full.
  EXPECT_TRUE(SignatureFits(SignatureOf<void(WORD, LPSTR, LPSTR, LPSTR, LONG, LONG)>(), "uSSSII"));
  EXPECT_TRUE(SignatureFits(SignatureOf<BOOL(WORD)>(), "u"));
  EXPECT_TRUE(SignatureFits(SignatureOf<LONG(WORD, LONG, LONG)>(), "uII"));
  EXPECT_TRUE(SignatureFits(SignatureOf<BOOL(LPSTR, DWORD)>(), "SU"));
  // An empty argument list is encoded as v, not as nothing.
  EXPECT_TRUE(SignatureFits(SignatureOf<WORD()>(), ""));
  // The result is already a char*, so the string argument is written S_ although it is the first.
  EXPECT_TRUE(SignatureFits(SignatureOf<LPSTR(LPSTR, SHORT)>(), "Si"));
  // DWORD and LONG have the same size but different codes, so signedness must agree too.
  EXPECT_FALSE(SignatureFits(SignatureOf<BOOL(LPSTR, DWORD)>(), "SI"));
  EXPECT_FALSE(SignatureFits(SignatureOf<BOOL(WORD)>(), "uu"));
  // A pointer to const char has a code of its own and does not count as S.
  EXPECT_FALSE(SignatureFits(SignatureOf<BOOL(LPCSTR)>(), "S"));
  // An empty type string fits only a routine without arguments, so a double is not overlooked.
  EXPECT_FALSE(SignatureFits(SignatureOf<BOOL(double)>(), ""));
  EXPECT_FALSE(SignatureFits(SignatureOf<BOOL(WORD)>(), "x"));
}

}  // namespace
