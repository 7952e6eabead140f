// The resource compiler as the build runs it: scripts in, C++ and a
// depfile out, and a clear error for a bad script.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Runs the resource compiler as a separate process on small scripts and checks its exit status,
// messages and output text. Every test gets its own temporary directory, made in SetUp and deleted
// in TearDown. Write puts input files there, Compile writes test.rc and runs the tool on it, and
// Read fetches what came out, so headers and data files must be written before Compile is called.
class RcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "win16rc-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so it needs the string's own writable buffer, and dir_
    // is taken from the string afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  std::string Read(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Runs the compiler on a script; the exit status, with its messages in *errors.
  int Compile(const std::string& script, std::string* errors = nullptr) {
    Write("test.rc", script);
    std::string cmd = std::string(WIN16RC) + " --module TEST --output '" + (dir_ / "out.cpp").string() +
                      "' --depfile '" + (dir_ / "out.d").string() + "' '" + (dir_ / "test.rc").string() +
                      "' 2>'" + (dir_ / "err.txt").string() + "'";
    int status = std::system(cmd.c_str());
    if (errors) *errors = Read("err.txt");
    // A command that did not exit normally gives -1, which matches neither the 0 nor the 1 the
    // tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path dir_;
};

// ID_TEXT is 100 + 5 = 105. Strings are stored in blocks of 16, and 105 / 16 + 1 = 7 is the block
// number expected below, with 6 as the string table's type. BASE > 50 defines BIG, which lets the
// BLOB resource in, so the table holds 2 entries.
TEST_F(RcTest, DefinesConditionsAndIncludesDecideIds) {
  Write("ids.h",
        "#pragma once\n#define BASE 100\n#define ID_TEXT (BASE + 5) /* block 7 */\n"
        "#if defined(BASE) && BASE > 50\n#define BIG 1\n#endif\n");
  Write("data.bin", "xyz");
  ASSERT_EQ(Compile("#include \"ids.h\"\n"
                    "#ifdef NOT_DEFINED\n#error not this way\n#else\n"
                    "STRINGTABLE BEGIN ID_TEXT \"text\" END\n#endif\n"
                    "#if BIG\nDATA BLOB \"data.bin\"\n#endif\n"),
            0);
  std::string out = Read("out.cpp");
  EXPECT_NE(out.find("{6, nullptr, 7, nullptr, kData"), std::string::npos) << out;
  // A type or name given as text has 0 in its number field and the text beside it; a numeric one
  // has nullptr there instead.
  EXPECT_NE(out.find("{0, \"BLOB\", 0, \"DATA\", kData"), std::string::npos) << out;
  EXPECT_NE(out.find("win16_resources_TEST{kResources, 2}"), std::string::npos) << out;
  std::string deps = Read("out.d");
  // The depfile must name the header and the data file too, or the build would miss a change to
  // them.
  for (const char* f : {"test.rc", "ids.h", "data.bin"})
    EXPECT_NE(deps.find((dir_ / f).string()), std::string::npos) << f << " missing in " << deps;
}

TEST_F(RcTest, BadScriptsFailWithTheirPlace) {
  struct Case {
    const char* script;
    const char* message;
  } cases[] = {
      {"STRINGTABLE BEGIN\n UNKNOWN_ID \"x\"\nEND\n", "test.rc:2: unknown name UNKNOWN_ID"},
      {"STRINGTABLE BEGIN 1 \"sn\xE2\x98\x83\" END\n", "not in Windows-1252"},
      {"1 RCDATA BEGIN 1 END\n1 RCDATA BEGIN 2 END\n", "test.rc:2: resource defined twice"},
      {"STRINGTABLE BEGIN 1 \"a\" 1 \"b\" END\n", "string 1 defined twice"},
      {"STRINGTABLE BEGIN 1 \"\\q\" END\n", "unknown escape"},
      {"1 MENU BEGIN MENUITEM \"x\", 5\n", "missing END"},
      {"1 DIALOGEX 0, 0, 1, 1 BEGIN END\n", "not a Windows 3.1 resource"},
      {"1 BITMAP \"missing.bmp\"\n", "cannot read"},
      {"#include \"missing.h\"\n", "cannot find missing.h"},
      {"#if 1\n", "#if without #endif"},
      {"1 ACCELERATORS BEGIN \"^1\", 5 END\n", "^ needs a letter"},
  };
  for (const Case& c : cases) {
    std::string errors;
    EXPECT_EQ(Compile(c.script, &errors), 1) << c.script;
    EXPECT_NE(errors.find(c.message), std::string::npos) << c.script << " gave: " << errors;
  }
  std::string errors;
  // 256 characters are one more than a string may hold.
  EXPECT_EQ(Compile(std::string("STRINGTABLE BEGIN 1 \"") + std::string(256, 'x') + "\" END\n", &errors), 1);
  EXPECT_NE(errors.find("longer than 255"), std::string::npos);
}

TEST_F(RcTest, WithoutAScriptTheTableIsEmpty) {
  std::string cmd = std::string(WIN16RC) + " --module EMPTY --output '" + (dir_ / "e.cpp").string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_NE(Read("e.cpp").find("win16_resources_EMPTY{nullptr, 0}"), std::string::npos);
}

}  // namespace
