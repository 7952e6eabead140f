// The module table and the loader: where a module is found, that a module
// found nowhere is never loaded by its bare name, the once-per-entry
// failure box, the error mode around loading, and the deletion of
// extracted copies at exit.
#include <win16/dialogs.h>
#include <win16/dos.h>

#include <cstdio>
#include <memory>

#include "module_loader.h"
#include "program_fixture.h"

namespace kg::movie::testing {
namespace {

using LoadErrorModeProc = win16::Proc<UINT()>;

// Each test gets a new loader, but the module table is reached through free functions and is
// shared by all loaders. Loaded marks and delete marks set in one loader are therefore seen
// outside it.
class ModuleLoaderTest : public ProgramTest {
 protected:
  // Made after SetUp, so that it sees the program's instance.
  CKGModuleLoader& Loader() {
    // Built on first use, so a test can set up files and MERVO.INI before the loader looks at
    // them.
    if (!made) made = std::make_unique<CKGModuleLoader>(program, "KINOGLYPH");
    return *made;
  }
  std::unique_ptr<CKGModuleLoader> made;
};

// The row number is the module number passed to the loader, so the order is part of the check:
// MODULE_SOUND_CODEC, for example, must select SVCODEC.DLL.
TEST(ModuleTableTest, TheNineRowsWithTheirTags) {
  struct Row {
    const char* fileName;
    BOOL packed;
    const char* tag;
  } rows[kModuleCount] = {
      {"KGVIEWER.EXE", TRUE, ""},         {"SVCODEC.DLL", TRUE, "CMP1_DLL"},
      {"KGSOUND1.DLL", TRUE, "SNDDLLok"}, {"KGRENDR1.DLL", TRUE, "TB2RPdll"},
      {"KGCAPTR1.DLL", FALSE, ""},        {"KGAUDB1.DLL", FALSE, "CMP2_DLL"},
      {"KGAUDCC1.DLL", FALSE, "CMP3cDLL"}, {"KGAUDCA1.DLL", FALSE, ""},
      {"KGAUDCB1.DLL", FALSE, "CMP3bDLL"},
  };
  for (int n = 0; n < kModuleCount; ++n) {
    EXPECT_STREQ(GetModuleTableFileName(n), rows[n].fileName) << n;
    EXPECT_EQ(IsModulePacked(n), rows[n].packed) << n;
    EXPECT_STREQ(GetModuleTag(n), rows[n].tag) << n;
    EXPECT_FALSE(IsModuleLoaded(n)) << n;
  }
  // Numbers outside the table, on either side, give an empty name or FALSE.
  EXPECT_STREQ(GetModuleTableFileName(9), "");
  EXPECT_FALSE(IsModulePacked(-1));
}

// The search order is the program's directory, then the one named in MERVO.INI, then the fallback
// directory. A place without a copy is passed over, as when MERVO.INI names C:\MERVO but only
// C:\TEMP\KG has the file. In the last case copies lie only in places outside these three, and the
// result must be empty.
TEST_F(ModuleLoaderTest, WhereAModuleIsFound) {
  struct Case {
    const char* name;
    std::vector<const char*> files;  // where SVCODEC.DLL lies
    const char* mervo;               // the MERVO.INI value, or null
    const char* fallback;            // or null
    const char* directory;
  } cases[] = {
      {"program directory beats MERVO.INI", {"C:\\KINO\\", "C:\\MERVO\\"},
       "C:\\MERVO\\KGMAKER.EXE", nullptr, "C:\\KINO\\"},
      {"MERVO.INI directory alone", {"C:\\MERVO\\"}, "C:\\MERVO\\KGMAKER.EXE", nullptr,
       "C:\\MERVO\\"},
      {"path blank title", {"C:\\MERVO\\"}, "C:\\MERVO\\KGMAKER.EXE Mervo Kinoglyph", nullptr,
       "C:\\MERVO\\"},
      {"MERVO.INI naming no copy", {"C:\\TEMP\\KG\\"}, "C:\\MERVO\\KGMAKER.EXE", "C:\\TEMP\\KG",
       "C:\\TEMP\\KG\\"},
      {"fallback directory", {"C:\\TEMP\\KG\\"}, nullptr, "C:\\TEMP\\KG\\", "C:\\TEMP\\KG\\"},
      {"MERVO.INI beats the fallback", {"C:\\MERVO\\", "C:\\TEMP\\KG\\"},
       "C:\\MERVO\\KGMAKER.EXE", "C:\\TEMP\\KG", "C:\\MERVO\\"},
      {"nowhere", {"C:\\WINDOWS\\SYSTEM\\", "C:\\"}, "KGMAKER.EXE", nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two bytes are enough, since these cases only look for the file and never load it.
    for (const char* dir : c.files) session.WriteFile(std::string(dir) + "SVCODEC.DLL", "MZ");
    if (c.mervo) Mervo(c.mervo);
    // A loader remembers a directory once found, so each case needs its own.
    CKGModuleLoader l(program, "KINOGLYPH");
    if (c.fallback) l.SetFallbackDirectory(c.fallback);
    EXPECT_EQ(l.ResolveDirectory(MODULE_SOUND_CODEC).str(), c.directory);
    // The directory always ends in a backslash, even if the fallback was set without one, so the
    // path is a plain joining of the two. For a module found nowhere it is just the file name.
    EXPECT_EQ(std::string(l.GetModulePath(MODULE_SOUND_CODEC)), std::string(c.directory) + "SVCODEC.DLL");
    EXPECT_EQ(l.IsModuleLocated(MODULE_SOUND_CODEC), *c.directory != 0);
    // Without this the copy in C:\KINO from the first case would win in all later ones. Removing a
    // MERVO.INI that was not written simply fails, which does no harm.
    for (const char* dir : c.files) std::remove(session.Host(std::string(dir) + "SVCODEC.DLL").c_str());
    std::remove(session.Host("C:\\WINDOWS\\MERVO.INI").c_str());
  }
}

TEST_F(ModuleLoaderTest, WithoutAProductKeyMervoIniIsNotRead) {
  session.WriteFile("C:\\MERVO\\SVCODEC.DLL", "MZ");
  Mervo("C:\\MERVO\\KGMAKER.EXE");
  // The same file and value succeed in the table above, so the empty key alone makes the
  // difference.
  CKGModuleLoader l(program, "");
  EXPECT_EQ(l.ResolveDirectory(MODULE_SOUND_CODEC).str(), "");
}

TEST_F(ModuleLoaderTest, AFoundDirectoryIsKeptAndAMissingModuleLookedForAgain) {
  // A miss must not be remembered, or a file that arrives later would stay unseen.
  EXPECT_EQ(Loader().ResolveDirectory(MODULE_SOUND).str(), "");
  session.WriteFile("C:\\KINO\\KGSOUND1.DLL", "MZ");
  EXPECT_EQ(Loader().ResolveDirectory(MODULE_SOUND).str(), "C:\\KINO\\");
  std::remove(session.Host("C:\\KINO\\KGSOUND1.DLL").c_str());
  // The file is gone, so this answer can come only from what the loader remembered.
  EXPECT_EQ(Loader().ResolveDirectory(MODULE_SOUND).str(), "C:\\KINO\\");
}

TEST_F(ModuleLoaderTest, AModuleFoundNowhereIsNotLoadedByItsBareName) {
  // LoadLibrary's own search would find this copy.
  session.InstallModule("SVCODEC.DLL", "C:\\WINDOWS\\SYSTEM");
  win16::user::AnswerNextBox(IDOK);
  EXPECT_EQ(Loader().LoadModule(MODULE_SOUND_CODEC, TRUE), 0);
  EXPECT_EQ(GetModuleHandle("SVCODEC"), 0);
  EXPECT_FALSE(IsModuleLoaded(MODULE_SOUND_CODEC));
  // Asking for a procedure of the missing module gives null and brings up no second box.
  EXPECT_EQ(Loader().GetProcByName(MODULE_SOUND_CODEC, "svConvert"), nullptr);
  // One box per entry and run, naming the file, not a path.
  EXPECT_EQ(Boxes(), std::vector<Box>{LoaderBox("SVCODEC.DLL")});
  // Drops any answer left over, so that the next box uses the one queued here.
  win16::user::ClearDialogAnswers();
  win16::user::AnswerNextBox(IDOK);
  EXPECT_EQ(Loader().LoadModule(MODULE_SOUND, TRUE), 0);
  // The second module owes its own box, whatever was already reported for the first. Boxes() lists
  // all boxes of the test so far.
  EXPECT_EQ(Boxes(), (std::vector<Box>{LoaderBox("SVCODEC.DLL"), LoaderBox("KGSOUND1.DLL")}));
}

TEST_F(ModuleLoaderTest, AFailureIsReportedOnlyWhenAskedAndWithItsTexts) {
  // A silent failure does not use up the single box for this entry, which is still shown at the
  // end of the test.
  EXPECT_EQ(Loader().LoadModule(MODULE_SOUND, FALSE), 0);
  EXPECT_TRUE(Boxes().empty());
  // Without the program's texts nothing is shown, and the box is still owed.
  AfxSetResourceHandle(program);
  EXPECT_EQ(Loader().LoadModule(MODULE_SOUND, TRUE), 0);
  EXPECT_TRUE(Boxes().empty());
  AfxSetResourceHandle(texts);
  EXPECT_EQ(Loader().LoadModule(MODULE_SOUND, TRUE), 0);
  EXPECT_EQ(Boxes(), std::vector<Box>{LoaderBox("KGSOUND1.DLL")});
}

TEST_F(ModuleLoaderTest, ALoadedModuleIsLoadedOnceAndFreed) {
  session.InstallModule("SVCODEC.DLL", "C:\\KINO");
  HINSTANCE h = Loader().LoadModule(MODULE_SOUND_CODEC, TRUE);
  ASSERT_GT(h, 32);
  EXPECT_TRUE(IsModuleLoaded(MODULE_SOUND_CODEC));
  EXPECT_EQ(Loader().LoadModule(MODULE_SOUND_CODEC, TRUE), h);
  // The second LoadModule returned the known handle without loading again. One FreeModule is
  // therefore enough to remove the library.
  EXPECT_EQ(GetModuleUsage(h), 1);
  // The name is found whatever its case, and ordinal 6 leads to the same entry.
  EXPECT_EQ(Loader().GetProcByName(MODULE_SOUND_CODEC, "svConvert"), GetProcAddress(h, "SVCONVERT"));
  EXPECT_EQ(Loader().GetProcByOrdinal(MODULE_SOUND_CODEC, 6), GetProcAddress(h, "SVCONVERT"));
  Loader().FreeModule(MODULE_SOUND_CODEC);
  EXPECT_FALSE(IsModuleLoaded(MODULE_SOUND_CODEC));
  EXPECT_EQ(GetModuleHandle("SVCODEC"), 0);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(ModuleLoaderTest, TheErrorModeIsSetAroundLoadingAndRestored) {
  SetErrorMode(SEM_NOGPFAULTERRORBOX);
  {
    CErrorModeGuard guard;
    // SetErrorMode returns the previous mode, so the mode can be read only by setting it. Setting
    // the expected value keeps the guard's mode in force meanwhile.
    EXPECT_EQ(SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX),
              UINT(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX));
  }
  EXPECT_EQ(SetErrorMode(SEM_NOGPFAULTERRORBOX), UINT(SEM_NOGPFAULTERRORBOX));

  Place("C:\\KINO\\KGSOUND1.DLL", "SNDQUIET.DLL");
  HINSTANCE h = Loader().LoadModule(MODULE_SOUND, TRUE);
  ASSERT_GT(h, 32);
  EXPECT_EQ(LoadErrorModeProc(GetProcAddress(h, "FAKELOADERRORMODE"))(),
            UINT(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX));
  // Reads the restored mode and leaves the default behind for later tests.
  EXPECT_EQ(SetErrorMode(0), UINT(SEM_NOGPFAULTERRORBOX));
}

TEST_F(ModuleLoaderTest, UnloadAllDeletesAReadOnlyExtractedCopyWhereItWasLoaded) {
  Place("C:\\TEMP\\KG\\SVCODEC.DLL", "SVCODEC.DLL");
  Place("C:\\TEMP\\KG\\KGSOUND1.DLL", "SNDQUIET.DLL");
  // DOS refuses to delete a read-only file, so the loader has to clear the attribute before
  // deletion can work.
  ASSERT_EQ(win16::dos::SetAttributes("C:\\TEMP\\KG\\SVCODEC.DLL", win16::dos::kAttrReadOnly), 0);
  Loader().SetFallbackDirectory("C:\\TEMP\\KG");
  ASSERT_GT(Loader().LoadModule(MODULE_SOUND_CODEC, TRUE), 32);
  SetModuleDeleteOnUnload(MODULE_SOUND_CODEC, TRUE);
  // Marked but never loaded: where it would come from is not known.
  SetModuleDeleteOnUnload(MODULE_SOUND, TRUE);
  Loader().UnloadAll();
  EXPECT_FALSE(IsModuleLoaded(MODULE_SOUND_CODEC));
  EXPECT_FALSE(Exists("C:\\TEMP\\KG\\SVCODEC.DLL"));
  // Both files were marked and lie in the same directory, but only the one that was loaded is
  // deleted.
  EXPECT_TRUE(Exists("C:\\TEMP\\KG\\KGSOUND1.DLL"));
}

TEST_F(ModuleLoaderTest, UnloadAllLeavesASameNamedFileInTheCurrentDirectory) {
  // No fallback directory: the old rule would have deleted "SVCODEC.DLL"
  // in the current directory.
  Place("C:\\MERVO\\SVCODEC.DLL", "SVCODEC.DLL");
  Mervo("C:\\MERVO\\KGMAKER.EXE");
  session.WriteFile("C:\\WORK\\SVCODEC.DLL", "someone else's");
  ASSERT_TRUE(win16::dos::SetCurrentDirectory("C:\\WORK"));
  // The module comes from C:\MERVO while the current directory holds another file of the same
  // name. Deletion has to use the full path it was loaded from.
  ASSERT_GT(Loader().LoadModule(MODULE_SOUND_CODEC, TRUE), 32);
  SetModuleDeleteOnUnload(MODULE_SOUND_CODEC, TRUE);
  Loader().UnloadAll();
  EXPECT_EQ(session.ReadFile("C:\\WORK\\SVCODEC.DLL"), "someone else's");
  EXPECT_FALSE(Exists("C:\\MERVO\\SVCODEC.DLL"));
  // A second unload finds nothing more to delete.
  Place("C:\\MERVO\\SVCODEC.DLL", "SVCODEC.DLL");
  // The first unload used up the mark and the remembered path, so a new file placed at the same
  // path must survive.
  Loader().UnloadAll();
  EXPECT_TRUE(Exists("C:\\MERVO\\SVCODEC.DLL"));
}

TEST_F(ModuleLoaderTest, TheDestructorUnloads) {
  session.InstallModule("SVCODEC.DLL", "C:\\KINO");
  {
    // Leaving the block destroys the loader without an explicit UnloadAll. Both the library and
    // the loaded mark in the shared table must be gone afterwards.
    CKGModuleLoader l(program, "KINOGLYPH");
    ASSERT_GT(l.LoadModule(MODULE_SOUND_CODEC, TRUE), 32);
  }
  EXPECT_EQ(GetModuleHandle("SVCODEC"), 0);
  EXPECT_FALSE(IsModuleLoaded(MODULE_SOUND_CODEC));
}

}  // namespace
}  // namespace kg::movie::testing
