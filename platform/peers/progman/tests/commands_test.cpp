// Program Manager's execute texts: quoted and bare arguments, several
// commands in one text, and texts that are not commands.
#include <gtest/gtest.h>

#include "commands.h"

namespace {

namespace pm = win16::progman;

TEST(CommandsTest, ParsesCommandsAndTheirArguments) {
  struct Case {
    const char* text;
    std::vector<std::vector<std::string>> commands;  // name, then the arguments
  };
  // The cases cover blanks around bare arguments, separators inside quotes, an empty argument
  // between commas and "()" without arguments. The escape \xE4 ends before "m", which is no hex
  // digit, so it stands for one byte.
  const Case cases[] = {
      {"[exitprogman(1)]", {{"exitprogman", "1"}}},
      {"[CreateGroup(Spel)]", {{"creategroup", "Spel"}}},
      {"[creategroup( Mervo Till\xE4mpningar , C:\\WINDOWS\\X.GRP )]",
       {{"creategroup", "Mervo Till\xE4mpningar", "C:\\WINDOWS\\X.GRP"}}},
      {"[creategroup(\"A, b) ]c\",\"C:\\W\\A.GRP\")]", {{"creategroup", "A, b) ]c", "C:\\W\\A.GRP"}}},
      {"[additem(\"C:\\W\\write.exe C:\\K\\relnotes.wri\",\"Info\",\"C:\\W\\write.exe\",0)]",
       {{"additem", "C:\\W\\write.exe C:\\K\\relnotes.wri", "Info", "C:\\W\\write.exe", "0"}}},
      {" [reload] [additem(a,,c)] ", {{"reload"}, {"additem", "a", "", "c"}}},
      {"[showgroup()]", {{"showgroup"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<pm::Command> got;
    ASSERT_TRUE(pm::ParseCommands(c.text, &got));
    // Must stop the test on a mismatch, because the loop below indexes the expected list by the
    // parsed count.
    ASSERT_EQ(got.size(), c.commands.size());
    for (size_t i = 0; i < got.size(); ++i) {
      // Joins name and arguments into one list, so a single comparison checks the values and their
      // number.
      std::vector<std::string> flat{got[i].name};
      flat.insert(flat.end(), got[i].args.begin(), got[i].args.end());
      EXPECT_EQ(flat, c.commands[i]);
    }
  }
}

TEST(CommandsTest, RefusesWhatIsNoCommand) {
  // Covers blank texts, missing brackets, a missing name, an unclosed quote, and stray text after
  // "]" or between ")" and "]".
  for (const char* text : {"", "   ", "creategroup(x)", "[creategroup(x)", "[creategroup(x]", "[(x)]",
                           "[creategroup(\"x)]", "[additem(a,b)]junk", "[a(b)c]"}) {
    SCOPED_TRACE(text);
    std::vector<pm::Command> got;
    EXPECT_FALSE(pm::ParseCommands(text, &got));
  }
}

}  // namespace
