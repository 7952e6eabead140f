// MRVQLOAD and MRVQINIT in a session: Zubra's directory from the profiles,
// the directory switch, the loadability probe, and the per-task table.
#include <algorithm>
#include <cstring>
#include <filesystem>

#include <win16/dos.h>
#include <win16/drives.h>
#include <win16/faults.h>
#include <win16/task.h>

#include "service_fixture.h"

namespace {

using namespace usernames;
using namespace usernames::testing;

// Calls MRVQLOAD and MRVQINIT directly, without the broker. The fixtures build on each other:
// LoaderTest binds the loader's entries, InitialiserTest adds the runtime and MRVQINIT, and the
// version 1 fixture changes only which runtime is installed. The table-driven tests set their
// profiles, files or drives again for every row, so no row rests on the one before.
class LoaderTest : public win16::testing::SessionTest {
 protected:
  void SetUp() override {
    InstallService(session);
    loader = LoadService("MRVQLOAD.DLL");
    ASSERT_GT(loader, 32);
    getPath = Entry<GetPathFn>(loader, kOrdGetPath);
    setPath = Entry<SetPathFn>(loader, kOrdSetPath);
    isLoadable = Entry<IsZubraLoadableFn>(loader, kOrdIsZubraLoadable);
    isV2 = Entry<IsZubraV2Fn>(loader, kOrdIsZubraV2);
    ASSERT_TRUE(getPath && setPath && isLoadable && isV2);
  }
  HINSTANCE loader = 0;
  win16::Proc<GetPathFn> getPath;
  win16::Proc<SetPathFn> setPath;
  win16::Proc<IsZubraLoadableFn> isLoadable;
  win16::Proc<IsZubraV2Fn> isV2;
};

TEST_F(LoaderTest, ExportsCarryTheirNamesAndOrdinals) {
  // In ordinal order, so ordinal 1 is compared with names[0].
  const char* names[] = {"WEP", "GETPATH", "SETPATH", "ISZUBRALOADABLE", "ISZUBRAV2"};
  for (WORD ordinal = 1; ordinal <= 5; ++ordinal)
    EXPECT_EQ(GetProcAddress(loader, names[ordinal - 1]), GetProcAddress(loader, MAKEINTRESOURCE(ordinal)))
        << names[ordinal - 1];
}

// Rows three to five reach MERVO.INI by different ways: Zubra named without a program, another
// product named, and nothing named. In row four WIN.INI's program must be ignored, since it
// belongs to the other product.
TEST_F(LoaderTest, ProductDirectoryComesFromWinIniOrMervoIni) {
  struct Case {
    const char* application;
    const char* program;
    const char* mervoZubra;
    const char* product;
    WORD result;
  } cases[] = {
      {"zubra", "D:\\ZUBRA\\ZUBRA.EXE", nullptr, "D:\\ZUBRA", 0},
      {"Zubra", "D:\\ZUBRA.EXE", nullptr, "D:\\", 0},
      {"Zubra", nullptr, "E:\\APPS\\QR\\ZUBRA.EXE", "E:\\APPS\\QR", 0},
      {"PostrixWin", "D:\\ZUBRA\\ZUBRA.EXE", "C:\\Q\\ZUBRA.EXE", "C:\\Q", 0},
      {nullptr, nullptr, "C:\\Q\\ZUBRA.EXE", "C:\\Q", 0},
      {"Zubra", "ZUBRA.EXE", nullptr, "", 6},
      {nullptr, nullptr, "ZUBRA.EXE", "", 6},
      {"Zubra", "\\ZUBRA\\ZUBRA.EXE", nullptr, "\\ZUBRA\\", 0},
      {nullptr, nullptr, nullptr, "", 6},
  };
  for (const Case& c : cases) {
    // A null value deletes the entry, which also clears what the previous row wrote.
    WriteProfileString("MervoMail", "Application", c.application);
    WriteProfileString("MervoMail", "Program", c.program);
    WritePrivateProfileString("MERVO APPLICATIONS", "ZUBRA", c.mervoZubra, "mervo.ini");
    char product[kPathSize];
    // Filled so that an empty result has to be written by the call.
    std::memset(product, 'x', sizeof product);
    EXPECT_EQ(getPath(product, nullptr), c.result) << c.product;
    EXPECT_STREQ(product, c.product);
  }
}

TEST_F(LoaderTest, CurrentDirectoryIsTheDriveAndItsDirectory) {
  session.WriteFile("C:\\WORK\\SUB\\X", "");
  WriteProfileString("MervoMail", "Application", "Zubra");
  WriteProfileString("MervoMail", "Program", "D:\\ZUBRA\\ZUBRA.EXE");
  char product[kPathSize], current[kPathSize];
  // The product directory is not asked for, so its absence could not turn this into result 6.
  EXPECT_EQ(getPath(nullptr, current), 0);
  EXPECT_STREQ(current, "C:\\");
  ASSERT_TRUE(win16::dos::SetCurrentDirectory("C:\\WORK\\SUB"));
  EXPECT_EQ(getPath(product, current), 0);
  EXPECT_STREQ(current, "C:\\WORK\\SUB");
  EXPECT_STREQ(product, "D:\\ZUBRA");
  // Both asked for and no product: the current directory still comes back.
  WriteProfileString("MervoMail", "Program", nullptr);
  EXPECT_EQ(getPath(product, current), 6);
  EXPECT_STREQ(current, "C:\\WORK\\SUB");

  // A directory too long for the buffer is an error, not a longer write.
  std::string deep = "C:";
  while (deep.size() < 140) deep += "\\ABCDEFGH";
  // Sixteen steps of nine characters bring the path from 2 to 146, the first length of at least
  // 140.
  session.WriteFile(deep + "\\X", "");
  ASSERT_TRUE(win16::dos::SetCurrentDirectory(deep));
  // The eight bytes past kPathSize must still be x after the call.
  char guarded[kPathSize + 8];
  std::memset(guarded, 'x', sizeof guarded);
  EXPECT_EQ(getPath(nullptr, guarded), 2);
  EXPECT_EQ(std::string(guarded + kPathSize, 8), std::string(8, 'x'));
}

// Result 5 is for a drive that cannot be selected or an empty path, 3 for a directory that cannot.
// The rows also cover a lower-case drive letter and a closing backslash, which is dropped from
// "C:\ZUBRA\" but kept on "C:\".
TEST_F(LoaderTest, SetPathSelectsTheDriveAndDirectory) {
  session.WriteFile("C:\\ZUBRA\\X", "");
  std::string d = session.Root() + "/d";
  std::filesystem::create_directories(d + "/QR");
  // D: exists only through this mapping; Q: has none, so selecting it must fail and leave C:
  // current.
  win16::dos::MapDrive('D', d);
  struct Case {
    const char* path;
    WORD result;
    char drive;
    const char* directory;
  } cases[] = {
      {"d:\\QR", 0, 'D', "\\QR"},
      {"C:\\ZUBRA\\", 0, 'C', "\\ZUBRA"},
      {"D:\\", 0, 'D', "\\"},
      {"C:\\", 0, 'C', "\\"},
      {"C:\\NOWHERE", 3, 'C', "\\"},
      {"Q:\\ZUBRA", 5, 'C', "\\"},
      {"", 5, 'C', "\\"},
  };
  for (const Case& c : cases) {
    // DOS keeps a current directory for each drive, so both are set back to their roots, with C:
    // as the current drive.
    win16::dos::SetCurrentDrive('C');
    win16::dos::SetCurrentDirectory("C:\\");
    win16::dos::SetCurrentDirectory("D:\\");
    EXPECT_EQ(setPath(c.path), c.result) << c.path;
    EXPECT_EQ(win16::dos::CurrentDrive(), c.drive) << c.path;
    EXPECT_EQ(win16::dos::CurrentDirectory(c.drive), c.directory) << c.path;
  }
}

// Version 2 is loadable whatever the other columns say. Version 1 needs MERVO.INI, because its
// first byte is what gets locked in the probe, and a system where locking works.
TEST_F(LoaderTest, LoadabilityFollowsTheMarkerAndFileSharing) {
  struct Case {
    bool marker;
    bool mervoIni;
    bool sharingAbsent;
    WORD v2;
    WORD loadable;
  } cases[] = {
      {false, true, false, 1, 1},
      {false, true, true, 1, 1},  // version 2 does without file sharing
      {true, true, false, 0, 1},
      {true, true, true, 0, 0},
      {true, false, false, 0, 0},
  };
  for (const Case& c : cases) {
    WriteProfileString("MervoMail", "Application", "Zubra");
    WriteProfileString("MervoMail", "Program", "C:\\ZUBRA\\ZUBRA.EXE");
    session.WriteFile("C:\\ZUBRA\\ZUBRA.EXE", "");
    // The marker file alone decides the version that ISZUBRAV2 reports.
    if (c.marker) session.WriteFile("C:\\ZUBRA\\_DBZUBRA.DLL", "");
    else win16::dos::DeleteFile("C:\\ZUBRA\\_DBZUBRA.DLL");
    if (c.mervoIni) WritePrivateProfileString("X", "Y", "Z", "mervo.ini");
    else win16::dos::DeleteFile("C:\\WINDOWS\\MERVO.INI");
    win16::faults::SetFileSharingAbsent(c.sharingAbsent);
    EXPECT_EQ(isV2(), c.v2) << c.marker;
    EXPECT_EQ(isLoadable(), c.loadable) << c.marker << c.mervoIni << c.sharingAbsent;
  }
  win16::faults::SetFileSharingAbsent(false);
}

// The probe's own lock fails here, but with a conflict and not with "invalid function", so file
// sharing must be there.
TEST_F(LoaderTest, ALockHeldElsewhereStillMeansLoadable) {
  WriteProfileString("MervoMail", "Application", "Zubra");
  WriteProfileString("MervoMail", "Program", "C:\\ZUBRA\\ZUBRA.EXE");
  session.WriteFile("C:\\ZUBRA\\_DBZUBRA.DLL", "");
  WritePrivateProfileString("X", "Y", "Z", "mervo.ini");
  HFILE held = _lopen("C:\\WINDOWS\\MERVO.INI", OF_READ);
  ASSERT_NE(held, HFILE_ERROR);
  // Covers the same single byte that the probe tries to lock.
  ASSERT_EQ(win16::dos::LockRegion(held, 0, 1), 0);
  EXPECT_EQ(isLoadable(), 1);
  _lclose(held);
}

// MRVQINIT with the runtime stand-in installed.
class InitialiserTest : public LoaderTest {
 protected:
  void SetUp() override {
    LoaderTest::SetUp();
    zubra::testing::ZubraSetup setup;
    // Read from the member, so a derived fixture must set version before it calls this SetUp.
    setup.version = version;
    ASSERT_NE(zubra::testing::InstallZubra(session, setup), 0);
    // Loaded after the runtime is installed: MRVQINIT binds QRCORE and QRSECURE at load and
    // refuses to load without them.
    initialiser = LoadService("MRVQINIT.DLL");
    ASSERT_GT(initialiser, 32);
    init = Entry<AppZubraInitFn>(initialiser, kOrdAppZubraInit);
    term = Entry<AppZubraTermFn>(initialiser, kOrdAppZubraTerm);
    ASSERT_TRUE(init && term);
  }
  int version = 2;
  HINSTANCE initialiser = 0;
  win16::Proc<AppZubraInitFn> init;
  win16::Proc<AppZubraTermFn> term;
};

// The count goes 1, 2, 1, 0. The runtime starts at the first step and ends at the last, and a term
// without a slot gives 4.
TEST_F(InitialiserTest, CountsPerTaskAndStartsTheRuntimeOnce) {
  EXPECT_EQ(term(), 4);  // no slot yet
  EXPECT_EQ(init(), 0);
  EXPECT_EQ(zubra::InitialisedTasks(), 1);
  EXPECT_NE(zubra::RegisteredCodeSegment(), 0);
  // What is registered is the code segment that holds APPZUBRAINIT itself.
  EXPECT_EQ(zubra::RegisteredCodeSegment(),
            GetCodeHandle(GetProcAddress(initialiser, MAKEINTRESOURCE(kOrdAppZubraInit))));
  // MRVQINIT already has this module loaded, so this gives the same module and the two addresses
  // can be compared.
  HINSTANCE secure = LoadLibrary("QRSECURE.DLL");
  EXPECT_EQ(zubra::RegisteredCallback(), GetProcAddress(secure, MAKEINTRESOURCE(20)));
  EXPECT_EQ(init(), 0);
  EXPECT_EQ(term(), 0);
  EXPECT_EQ(zubra::InitialisedTasks(), 1);
  EXPECT_EQ(term(), 0);
  EXPECT_EQ(zubra::InitialisedTasks(), 0);
  EXPECT_EQ(term(), 4);
}

// The slot is taken before the runtime starts and must be cleared when that fails. Otherwise the
// next init would only raise its count and never start the runtime.
TEST_F(InitialiserTest, AFailedStartFreesTheSlot) {
  zubra::SetInitTaskStatus(zubra::kErrNotInitialised);
  EXPECT_EQ(init(), 3);
  EXPECT_EQ(term(), 4);
  zubra::SetInitTaskStatus(zubra::kOk);
  EXPECT_EQ(init(), 0);
  EXPECT_EQ(zubra::InitialisedTasks(), 1);
  EXPECT_EQ(term(), 0);
}

TEST_F(InitialiserTest, TheThirtyThirdTaskFindsTheTableFullUntilATaskEnds) {
  std::vector<WORD> results;
  int release = 0;
  // The host task holds a slot too.
  EXPECT_EQ(init(), 0);
  // The host and tasks 0 to 30 would fill the 32 slots, but task 0 has ended and its slot is
  // reused, so task 31 still fits. Task 32 then finds the table full and gets 2.
  for (int i = 0; i < 33; ++i)
    win16::kernel::StartTask("ZTASK", 0, [&, i] {
      results.push_back(init());
      // The first task ends at once; the others wait to be let go.
      if (i != 0) while (!release) Yield();
      return 0;
    });
  // The waiting tasks keep yielding and never become idle by themselves, so the run needs a bound.
  win16::kernel::RunUntilIdleBounded(5, 2000);
  ASSERT_EQ(results.size(), 33u);
  // Tasks 0 to 31 succeed. The host's own init is not among the results.
  EXPECT_EQ(std::count(results.begin(), results.end(), 0), 32);
  EXPECT_EQ(results.back(), 2);
  // The first task's slot is free again now that it has ended.
  EXPECT_EQ(zubra::InitialisedTasks(), 32);
  // The tasks hold references to results and release, so they have to finish before this test
  // returns.
  release = 1;
  win16::kernel::RunUntilIdleBounded(5, 2000);
  EXPECT_EQ(term(), 0);
}

class InitialiserVersion1Test : public InitialiserTest {
 protected:
  void SetUp() override {
    // Must come before the base SetUp, which installs the runtime of this version.
    version = 1;
    InitialiserTest::SetUp();
  }
};

// Two inits need two terms: the first only lowers the count and must leave the window alone, the
// second destroys it and ends the runtime.
TEST_F(InitialiserVersion1Test, TheLastTermTakesTheConsoleWindowDown) {
  EXPECT_EQ(init(), 0);
  EXPECT_EQ(init(), 0);
  HWND console = FindWindow("QrConsoleWindow", "");
  ASSERT_NE(console, 0);
  EXPECT_EQ(term(), 0);
  EXPECT_TRUE(IsWindow(console));
  EXPECT_EQ(term(), 0);
  EXPECT_FALSE(IsWindow(console));
  EXPECT_EQ(zubra::InitialisedTasks(), 0);
}

}  // namespace
