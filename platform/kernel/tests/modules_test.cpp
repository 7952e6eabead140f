// Libraries loaded from their files by DOS path and called through exports.
#include <gtest/gtest.h>

#include "session_fixture.h"
#include "win16.h"
#include "win16/dos.h"

namespace {

using AddFn = win16::Proc<LONG(int, int)>;
using CountFn = win16::Proc<int()>;
using SetCounterFn = win16::Proc<void(int*)>;

// Installs a small test library into the session's C: drive, loads it by path or bare name and
// calls its exports through typed procedure wrappers. The library counts its own calls, which lets
// the tests see when it starts, shares its data and shuts down. A load result above 32 is a module
// handle; smaller values are error codes.
class ModulesTest : public win16::testing::SessionTest {
 protected:
  // Initialised after the base class, so the session already exists when the library is installed.
  std::string path = session.InstallModule("TESTDLL.DLL", "C:\\KINOGLYPH");
};

TEST_F(ModulesTest, LoadByDosPathAndCallByNameInAnyCaseAndByOrdinal) {
  HINSTANCE h = LoadLibrary("c:\\kinoglyph\\testdll.dll");
  ASSERT_GT(h, 32);
  AddFn byName(GetProcAddress(h, "AddNumbers"));
  AddFn byUpper(GetProcAddress(h, "ADDNUMBERS"));
  // MAKEINTRESOURCE passes an ordinal where a name is expected, and ordinal 1 must lead to the
  // same address as the name.
  AddFn byOrdinal(GetProcAddress(h, MAKEINTRESOURCE(1)));
  ASSERT_TRUE(byName);
  EXPECT_EQ(byName.Address(), byUpper.Address());
  EXPECT_EQ(byName.Address(), byOrdinal.Address());
  EXPECT_EQ(byOrdinal(40, 2), 42);
  EXPECT_FALSE(GetProcAddress(h, "NOSUCHENTRY"));
  EXPECT_FALSE(GetProcAddress(h, MAKEINTRESOURCE(99)));
  FreeLibrary(h);
}

TEST_F(ModulesTest, SecondLoadSharesTheModuleAndWepRunsOnceAtTheLastFree) {
  int weps = 0;
  HINSTANCE a = LoadLibrary(path.c_str());
  HINSTANCE b = LoadLibrary("TESTDLL");  // a bare name finds the loaded module
  ASSERT_GT(a, 32);
  EXPECT_EQ(a, b);
  EXPECT_EQ(GetModuleUsage(a), 2);
  // The library keeps this address and writes to it while being unloaded, so the counter must
  // outlive the last FreeLibrary.
  SetCounterFn(GetProcAddress(a, "SETWEPCOUNTER"))(&weps);
  CountFn count(GetProcAddress(a, "COUNTCALLS"));
  EXPECT_EQ(count(), 1);
  EXPECT_EQ(count(), 2);  // one data segment for every user
  // Two loads ran the library's start-up once; the second merely raised the usage count.
  EXPECT_EQ(CountFn(GetProcAddress(a, "LIBMAINCALLS"))(), 1);

  FreeLibrary(a);
  EXPECT_EQ(weps, 0);
  EXPECT_NE(GetModuleHandle("TESTDLL"), 0);
  FreeLibrary(b);
  EXPECT_EQ(weps, 1);
  EXPECT_EQ(GetModuleHandle("testdll.dll"), 0);
}

TEST_F(ModulesTest, ModuleFileNameIsTheFullDosPath) {
  HINSTANCE h = LoadLibrary("C:\\KINOGLYPH\\TESTDLL.DLL");
  char name[128];
  // 12 characters of folder, a backslash and 11 of file name make 24, without the NUL.
  EXPECT_EQ(GetModuleFileName(h, name, sizeof name), 24);
  EXPECT_STREQ(name, "C:\\KINOGLYPH\\TESTDLL.DLL");
  char small[8];
  GetModuleFileName(h, small, sizeof small);
  // Eight bytes hold seven characters and the NUL.
  EXPECT_STREQ(small, "C:\\KINO");
  FreeLibrary(h);
}

TEST_F(ModulesTest, FailuresGiveWin16ErrorValues) {
  // 2 means file not found; 11, below, means the file is not a valid module.
  EXPECT_EQ(LoadLibrary("C:\\KINOGLYPH\\MISSING.DLL"), 2);
  EXPECT_EQ(LoadLibrary("NOWHERE.DLL"), 2);
  EXPECT_LE(LoadLibrary("Q:\\NODRIVE\\X.DLL"), 32);
  session.WriteFile("C:\\KINOGLYPH\\JUNK.DLL", "not a module");
  EXPECT_EQ(LoadLibrary("C:\\KINOGLYPH\\JUNK.DLL"), 11);
}

TEST_F(ModulesTest, SystemModulesAreThereFromTheStart) {
  EXPECT_NE(GetModuleHandle("KERNEL"), 0);
  // The file name leads to the module already known as KERNEL, and freeing it afterwards doesn't
  // unload it.
  HINSTANCE k = LoadLibrary("KRNL386.EXE");
  EXPECT_EQ(k, GetModuleHandle("KERNEL"));
  EXPECT_TRUE(GetProcAddress(k, "GetVersion"));
  FreeLibrary(k);
  EXPECT_NE(GetModuleHandle("KERNEL"), 0);
}

TEST_F(ModulesTest, LibrariesATaskLeftLoadedAreFreedWhenItEnds) {
  HINSTANCE loaded = 0;
  win16::kernel::StartTask("LOADER", 0, [&] {
    loaded = LoadLibrary(path.c_str());
    return 0;
  });
  // The task ends without freeing the library. The handle value it stored remains, but the module
  // is gone.
  win16::kernel::RunUntilIdle();
  EXPECT_GT(loaded, 32);
  EXPECT_EQ(GetModuleHandle("TESTDLL"), 0);
}

}  // namespace

namespace {

TEST_F(ModulesTest, BareNamesAreFoundThroughPathAfterTheWindowsDirectories) {
  // Shows first that the folder isn't searched by default, so the later success must come from
  // PATH.
  EXPECT_LE(LoadLibrary("TESTDLL.DLL"), 32);
  // The entry for a missing folder is passed over, and the spaces around the second are trimmed.
  win16::dos::SetEnvironmentVariable("PATH", "C:\\NOWHERE; C:\\KINOGLYPH ");
  HINSTANCE h = LoadLibrary("TESTDLL.DLL");
  ASSERT_GT(h, 32);
  char name[128];
  GetModuleFileName(h, name, sizeof name);
  EXPECT_STREQ(name, "C:\\KINOGLYPH\\TESTDLL.DLL");
  OFSTRUCT ofs{};
  EXPECT_NE(OpenFile("TESTDLL.DLL", &ofs, OF_EXIST), HFILE_ERROR);
  EXPECT_STREQ(ofs.szPathName, "C:\\KINOGLYPH\\TESTDLL.DLL");
  FreeLibrary(h);
}

TEST(StackSwitchTest, SwitchesAreRecordedAndBalanced) {
  win16::testing::TempSession session;
  SwitchStackTo(0x1234, 13310, 0x40);
  // The log is a snapshot, so it has to be fetched again after switching back.
  win16::kernel::StackSwitchLog log = win16::kernel::GetStackSwitchLog();
  EXPECT_EQ(log.switches, 1u);
  EXPECT_EQ(log.depth, 1);
  EXPECT_EQ(log.segment, 0x1234u);
  EXPECT_EQ(log.pointer, 13310u);
  EXPECT_EQ(log.limit, 0x40u);
  SwitchStackBack();
  log = win16::kernel::GetStackSwitchLog();
  EXPECT_EQ(log.switchesBack, 1u);
  EXPECT_EQ(log.depth, 0);
}

}  // namespace
