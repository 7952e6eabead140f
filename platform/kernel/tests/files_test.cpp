// DOS files on the mapped drives: handles, OpenFile, share modes,
// attributes, directories, searches, free space and temporary files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "session_fixture.h"
#include "win16.h"
#include "win16/dos.h"
#include "win16/faults.h"

namespace fs = std::filesystem;
using namespace win16::dos;

namespace {

// Drives the DOS file calls against a temporary host folder that stands for drive C:, and checks
// each result from both sides. A test plants or reads bytes through the two host helpers,
// bypassing the DOS layer, and acts through the Win16 calls in between. Some calls return an error
// code directly; others return HFILE_ERROR and leave the code for LastError, which has to be read
// before the next file call. Tests with a second task depend on StartTask running the task at once
// until it waits or yields, so the host's checks run while that task is still alive.
class FilesTest : public win16::testing::SessionTest {
 protected:
  // Creates parent folders as needed and writes in binary, so CR LF pairs stay as given. The
  // stream is a temporary that closes at the end of the statement, so the bytes are on disk before
  // a DOS call looks for them. A file planted this way starts without the archive attribute,
  // unlike one made by _lcreat.
  void HostFile(const std::string& relative, const std::string& bytes) {
    fs::path p = fs::path(session.DriveC()) / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  // A missing file reads as an empty string, so a comparison with expected text also shows that
  // the file exists.
  std::string HostRead(const std::string& relative) {
    std::ifstream in(fs::path(session.DriveC()) / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(FilesTest, WriteSeekReadAndTruncateByWritingNothing) {
  HFILE h = _lcreat("C:\\DATA.BIN", 0);
  ASSERT_NE(h, HFILE_ERROR);
  EXPECT_EQ(_lwrite(h, "hello world", 11), 11u);
  // Origin 1 counts from the current position, so a move of 0 reports where the write ended.
  // Origin 2 counts from the end: 11 - 5 = 6, the start of "world".
  EXPECT_EQ(_llseek(h, 0, 1), 11);
  EXPECT_EQ(_llseek(h, -5, 2), 6);
  // Zero filled, so the five bytes read are already terminated for the string comparison.
  char buf[16] = {};
  EXPECT_EQ(_lread(h, buf, sizeof(buf)), 5u);
  EXPECT_STREQ(buf, "world");
  EXPECT_EQ(_llseek(h, 5, 0), 5);
  EXPECT_EQ(_lwrite(h, "", 0), 0u);  // sets the end here
  // The end has moved from 11 to 5, which shows the empty write cut the file rather than doing
  // nothing.
  EXPECT_EQ(_llseek(h, 0, 2), 5);
  EXPECT_EQ(_llseek(h, -1, 0), -1);
  EXPECT_EQ(LastError(), kErrorNegativeSeek);
  EXPECT_EQ(_lclose(h), 0);
  EXPECT_EQ(HostRead("DATA.BIN"), "hello");
  // The handle number is dead after the first close, so a second close fails instead of touching
  // some other file.
  EXPECT_EQ(_lclose(h), HFILE_ERROR);
  EXPECT_EQ(LastError(), kErrorInvalidHandle);

  h = _lopen("C:\\DATA.BIN", OF_READ);
  ASSERT_NE(h, HFILE_ERROR);
  EXPECT_EQ(_lwrite(h, "x", 1), static_cast<UINT>(HFILE_ERROR));
  EXPECT_EQ(LastError(), kErrorAccessDenied);
  char big[8] = {};
  // Asking for 8 bytes of a 5 byte file is no error: the count returned is what was there.
  EXPECT_EQ(_hread(h, big, 8), 5);
  _lclose(h);
}

TEST_F(FilesTest, PathsAreCaseInsensitiveAndCannotLeaveTheDrive) {
  // The host name is UTF-8, where ö takes two bytes, while the DOS path below carries it as one.
  // The open succeeds only if the name is converted between the two encodings as well as compared
  // without case.
  HostFile("Movies/Namnl\xC3\xB6s.kgm", "film");
  HFILE h = _lopen("c:\\MOVIES\\namnl\xF6s.KGM", OF_READ);  // ö in Windows-1252
  ASSERT_NE(h, HFILE_ERROR);
  char buf[8] = {};
  EXPECT_EQ(_lread(h, buf, 8), 4u);
  EXPECT_STREQ(buf, "film");
  _lclose(h);

  std::string full;
  // "windows" is cancelled by "..", "." is dropped and the rest is put in upper case. The test
  // never creates x.tmp, so the path is worked out from its text and not from an existing file.
  EXPECT_TRUE(FullPath("c:\\windows\\..\\temp\\.\\x.tmp", &full));
  EXPECT_EQ(full, "C:\\TEMP\\X.TMP");
  // A real file is put at the target, so a refusal below can't be mistaken for a file that simply
  // isn't there.
  fs::path outside = fs::path(session.Root()) / "SECRET.TXT";
  std::ofstream(outside) << "outside";
  // The spellings climb from the root, climb one step too far after a valid folder, start from the
  // current directory, and use forward slashes. Each must be refused as a path that doesn't exist,
  // not cut back to the root.
  for (const char* path : {"C:\\..\\SECRET.TXT", "C:\\WINDOWS\\..\\..\\SECRET.TXT", "..\\SECRET.TXT",
                           "C:/../SECRET.TXT"}) {
    EXPECT_EQ(_lopen(path, OF_READ), HFILE_ERROR) << path;
    EXPECT_EQ(LastError(), kErrorPathNotFound) << path;
    OFSTRUCT ofs{};
    EXPECT_EQ(OpenFile(path, &ofs, OF_EXIST), HFILE_ERROR) << path;
    // DeleteFile returns its error code itself, so there is no need to ask LastError here.
    EXPECT_EQ(DeleteFile(path), kErrorPathNotFound) << path;
  }
  EXPECT_TRUE(fs::exists(outside));
  EXPECT_EQ(_lopen("Q:\\X.TXT", OF_READ), HFILE_ERROR);
  EXPECT_EQ(LastError(), kErrorInvalidDrive);
}

TEST_F(FilesTest, HostLinksCannotLeadOutOfTheDrive) {
  fs::path outsideDir = fs::path(session.Root()) / "ELSEWHERE";
  fs::create_directories(outsideDir);
  std::ofstream(outsideDir / "SECRET.TXT") << "outside";
  fs::path c = session.DriveC();
  // The path text of these links has no "..", so checking the text alone would let them through.
  // The refusals below need the link's real target to be compared with the drive's folder.
  fs::create_directory_symlink(outsideDir, c / "LINK");
  fs::create_symlink(outsideDir / "SECRET.TXT", c / "FILE.TXT");
  // The target doesn't exist, so a test for existence sees nothing at this name. A create that
  // followed the link would then make NEW.TXT outside the drive.
  fs::create_symlink(outsideDir / "NEW.TXT", c / "DANGLE.TXT");  // not there yet
  fs::create_directories(c / "INSIDE");
  std::ofstream(c / "INSIDE" / "OK.TXT") << "ok";
  fs::create_directory_symlink(c / "INSIDE", c / "ALIAS");

  for (const char* path : {"C:\\LINK\\SECRET.TXT", "C:\\FILE.TXT"}) {
    EXPECT_EQ(_lopen(path, OF_READ), HFILE_ERROR) << path;
    EXPECT_EQ(DeleteFile(path), kErrorPathNotFound) << path;
  }
  // Neither a new file through the linked folder nor through a dangling link.
  EXPECT_EQ(_lcreat("C:\\LINK\\NEW.TXT", 0), HFILE_ERROR);
  EXPECT_EQ(_lcreat("C:\\DANGLE.TXT", 0), HFILE_ERROR);
  // Checked on the host as well, because a call could report failure and still have left a file
  // behind.
  EXPECT_FALSE(fs::exists(outsideDir / "NEW.TXT"));
  EXPECT_TRUE(fs::exists(outsideDir / "SECRET.TXT"));

  // A link that stays inside the drive works.
  HFILE h = _lopen("C:\\ALIAS\\OK.TXT", OF_READ);
  ASSERT_NE(h, HFILE_ERROR);
  _lclose(h);
}

TEST_F(FilesTest, OpenFileExistParseReopenAndSearch) {
  HostFile("WINDOWS/MERVO.INI", "[x]\r\n");
  OFSTRUCT ofs{};
  HFILE h = OpenFile("MERVO.INI", &ofs, OF_EXIST);  // a bare name is searched for
  EXPECT_NE(h, HFILE_ERROR);
  EXPECT_STREQ(ofs.szPathName, "C:\\WINDOWS\\MERVO.INI");
  EXPECT_EQ(ofs.nErrCode, 0);
  EXPECT_EQ(ofs.cBytes, sizeof(OFSTRUCT));
  EXPECT_EQ(ofs.fFixedDisk, 1);
  // The handle value is returned to show success, but it is not an open file and can't be read
  // from.
  EXPECT_EQ(_lclose(h), HFILE_ERROR);  // OF_EXIST closed it again

  EXPECT_EQ(OpenFile("C:\\NOWHERE.INI", &ofs, OF_EXIST), HFILE_ERROR);
  EXPECT_EQ(ofs.nErrCode, kErrorFileNotFound);
  // The error tells a missing folder from a missing file in a folder that exists, as in the case
  // above.
  EXPECT_EQ(OpenFile("C:\\NODIR\\X.INI", &ofs, OF_EXIST), HFILE_ERROR);
  EXPECT_EQ(ofs.nErrCode, kErrorPathNotFound);

  ASSERT_TRUE(SetCurrentDirectory("C:\\TEMP"));
  // OF_PARSE fills in the full path and returns 0 without opening anything; neither SUB nor
  // NEW.TXT exists. The relative name is joined to the current directory, so C:\TEMP plus
  // sub\new.txt gives C:\TEMP\SUB\NEW.TXT.
  EXPECT_EQ(OpenFile("sub\\new.txt", &ofs, OF_PARSE), 0);
  EXPECT_STREQ(ofs.szPathName, "C:\\TEMP\\SUB\\NEW.TXT");

  h = OpenFile("C:\\TEMP\\A.TXT", &ofs, OF_CREATE | OF_WRITE);
  ASSERT_NE(h, HFILE_ERROR);
  _lwrite(h, "abc", 3);
  _lclose(h);
  // Leaving C:\TEMP before the reopen shows that the file is found through the full path kept in
  // the structure. The name argument is null and the current directory no longer helps.
  ASSERT_TRUE(SetCurrentDirectory("C:\\"));
  h = OpenFile(nullptr, &ofs, OF_REOPEN | OF_READ);
  ASSERT_NE(h, HFILE_ERROR);
  char buf[4] = {};
  EXPECT_EQ(_lread(h, buf, 3), 3u);
  EXPECT_STREQ(buf, "abc");
  _lclose(h);

  EXPECT_EQ(OpenFile("C:\\ELSEWHERE\\MERVO.INI", &ofs, OF_EXIST), HFILE_ERROR);
  // With OF_SEARCH the folder in the name is dropped when the file isn't there, and the bare name
  // is searched for. The path stored is where the file was found, not the one asked for.
  EXPECT_NE(OpenFile("C:\\ELSEWHERE\\MERVO.INI", &ofs, OF_EXIST | OF_SEARCH), HFILE_ERROR);
  EXPECT_STREQ(ofs.szPathName, "C:\\WINDOWS\\MERVO.INI");

  // Success is 1 here, not a handle, so there is nothing to close.
  EXPECT_EQ(OpenFile("C:\\TEMP\\A.TXT", &ofs, OF_DELETE), 1);
  EXPECT_FALSE(fs::exists(session.DriveC() + "/TEMP/A.TXT"));
  EXPECT_EQ(OpenFile("C:\\TEMP\\A.TXT", &ofs, OF_DELETE), HFILE_ERROR);
  EXPECT_EQ(ofs.nErrCode, kErrorFileNotFound);
}

TEST_F(FilesTest, ReadOnlyFileRefusesDeletionAndWriting) {
  // Attribute 1 is read-only. It binds later opens and not the creating handle, otherwise a
  // read-only file could never be given content.
  HFILE h = _lcreat("C:\\LOCKED.TXT", 1);  // the new handle may still write
  ASSERT_NE(h, HFILE_ERROR);
  EXPECT_EQ(_lwrite(h, "data", 4), 4u);
  _lclose(h);
  BYTE a = 0;
  EXPECT_EQ(GetAttributes("C:\\LOCKED.TXT", &a), 0);
  // The archive bit joins the requested one because the file is new.
  EXPECT_EQ(a, kAttrReadOnly | kAttrArchive);

  EXPECT_EQ(DeleteFile("C:\\locked.txt"), kErrorAccessDenied);
  EXPECT_EQ(LastError(), kErrorAccessDenied);
  OFSTRUCT ofs{};
  EXPECT_EQ(OpenFile("C:\\LOCKED.TXT", &ofs, OF_DELETE), HFILE_ERROR);
  EXPECT_EQ(ofs.nErrCode, kErrorAccessDenied);
  for (int mode : {OF_WRITE, OF_READWRITE}) {
    EXPECT_EQ(_lopen("C:\\LOCKED.TXT", mode), HFILE_ERROR);
    EXPECT_EQ(LastError(), kErrorAccessDenied);
  }
  // Creating over an existing file would normally empty it. The refusal has to come before the
  // truncation, which the unchanged "data" confirms.
  EXPECT_EQ(_lcreat("C:\\LOCKED.TXT", 0), HFILE_ERROR);
  EXPECT_EQ(session.ReadFile("C:\\LOCKED.TXT"), "data");
  h = _lopen("C:\\LOCKED.TXT", OF_READ);
  EXPECT_NE(h, HFILE_ERROR);
  _lclose(h);

  // Clearing the read-only bit is what makes the deletion below possible.
  EXPECT_EQ(SetAttributes("C:\\LOCKED.TXT", kAttrNormal), 0);
  EXPECT_EQ(DeleteFile("C:\\LOCKED.TXT"), 0);
  EXPECT_FALSE(fs::exists(session.DriveC() + "/LOCKED.TXT"));
}

TEST_F(FilesTest, AttributesRoundTripAndNewFilesAreArchived) {
  HostFile("PLAIN.TXT", "x");
  // Starts at a value no expected result has, so a call that forgot to store its answer would be
  // noticed.
  BYTE a = 0xFF;
  EXPECT_EQ(GetAttributes("C:\\PLAIN.TXT", &a), 0);
  EXPECT_EQ(a, kAttrNormal);
  // The list ends with 0 on purpose: it clears the read-only bit set by the entry before it, which
  // would refuse the later open for writing. It also clears the archive bit, so its return can
  // only come from that write.
  for (BYTE want : {BYTE(kAttrHidden), BYTE(kAttrSystem | kAttrArchive),
                    BYTE(kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive), BYTE(0)}) {
    EXPECT_EQ(SetAttributes("C:\\PLAIN.TXT", want), 0);
    EXPECT_EQ(GetAttributes("C:\\PLAIN.TXT", &a), 0);
    EXPECT_EQ(a, want);
  }
  EXPECT_EQ(GetAttributes("C:\\WINDOWS", &a), 0);
  EXPECT_EQ(a, kAttrDirectory);
  EXPECT_EQ(GetAttributes("C:\\MISSING", &a), kErrorFileNotFound);

  HFILE h = _lopen("C:\\PLAIN.TXT", OF_WRITE);
  _lwrite(h, "y", 1);
  _lclose(h);
  EXPECT_EQ(GetAttributes("C:\\PLAIN.TXT", &a), 0);
  EXPECT_EQ(a, kAttrArchive);  // writing marks the file changed
}

TEST_F(FilesTest, FileTimeSetAndGet) {
  HFILE h = _lcreat("C:\\T.TXT", 0);
  // The DOS date packs years since 1980, month and day into 7, 4 and 5 bits: 14, 3 and 17 give
  // 0x1C71.
  WORD date = static_cast<WORD>(((1994 - 1980) << 9) | (3 << 5) | 17);
  // Hour, minute and half seconds take 5, 6 and 5 bits: 14, 25 and 18 give 0x7332. Seconds are
  // kept in steps of two, so an odd number would not survive the round trip.
  WORD time = static_cast<WORD>((14 << 11) | (25 << 5) | (36 / 2));
  EXPECT_EQ(SetFileTime(h, date, time), 0);
  WORD d = 0, t = 0;
  EXPECT_EQ(GetFileTime(h, &d, &t), 0);
  EXPECT_EQ(d, date);
  EXPECT_EQ(t, time);
  _lclose(h);
  // Looked up by name after the close, so the time set through the handle must outlast it and not
  // be replaced by the time of closing.
  FileStatus st;
  EXPECT_EQ(GetFileStatus("c:\\t.txt", &st), 0);
  EXPECT_EQ(st.date, date);
  EXPECT_EQ(st.time, time);
  EXPECT_EQ(st.fullPath, "C:\\T.TXT");
  EXPECT_EQ(GetFileTime(99, &d, &t), kErrorInvalidHandle);
}

// One pair of opens of the same file, in order: the access and share bits of each, and whether the
// second may succeed while the first is held.
struct ShareCase {
  int first;
  int second;
  bool opens;
};

TEST_F(FilesTest, ShareModesConflictBetweenOpenHandles) {
  HostFile("SHARED.DAT", "1234");
  // The check works both ways: neither side's access may be denied by the other's share mode. So
  // read-write with deny-write, then read with deny-write, fails because the newcomer denies the
  // writing that the first handle already has. The same pair with deny-none on the newcomer opens.
  // Compatibility mode gets on with itself but not with exclusive.
  const ShareCase cases[] = {
      {OF_READ | OF_SHARE_EXCLUSIVE, OF_READ | OF_SHARE_DENY_NONE, false},
      {OF_READ | OF_SHARE_DENY_NONE, OF_READWRITE | OF_SHARE_EXCLUSIVE, false},
      {OF_READ | OF_SHARE_DENY_WRITE, OF_READ | OF_SHARE_DENY_WRITE, true},
      {OF_READ | OF_SHARE_DENY_WRITE, OF_WRITE | OF_SHARE_DENY_NONE, false},
      {OF_READWRITE | OF_SHARE_DENY_WRITE, OF_READ | OF_SHARE_DENY_WRITE, false},
      {OF_READWRITE | OF_SHARE_DENY_WRITE, OF_READ | OF_SHARE_DENY_NONE, true},
      {OF_WRITE | OF_SHARE_DENY_READ, OF_READ | OF_SHARE_DENY_NONE, false},
      {OF_WRITE | OF_SHARE_DENY_READ, OF_WRITE | OF_SHARE_DENY_NONE, true},
      {OF_READWRITE | OF_SHARE_DENY_NONE, OF_READWRITE | OF_SHARE_DENY_NONE, true},
      {OF_READWRITE | OF_SHARE_COMPAT, OF_READWRITE | OF_SHARE_COMPAT, true},
      {OF_READ | OF_SHARE_COMPAT, OF_READ | OF_SHARE_EXCLUSIVE, false},
  };
  for (const ShareCase& c : cases) {
    HFILE a = _lopen("C:\\SHARED.DAT", c.first);
    ASSERT_NE(a, HFILE_ERROR);
    OFSTRUCT ofs{};
    // The second open spells the name in lower case, so the conflict must be found by file and not
    // by the text of the path.
    HFILE b = OpenFile("C:\\shared.dat", &ofs, c.second);
    EXPECT_EQ(b != HFILE_ERROR, c.opens) << std::hex << c.first << " then " << c.second;
    if (b != HFILE_ERROR) {
      // Closed before the deletion is tried, so the refusal there rests on the first handle alone.
      _lclose(b);
    } else {
      EXPECT_EQ(ofs.nErrCode, kErrorSharingViolation);
    }
    // An open file cannot be deleted under its handle.
    EXPECT_EQ(DeleteFile("C:\\SHARED.DAT"), kErrorSharingViolation);
    // Each row needs a file with no open handles, or the previous row's share mode would decide
    // the next result.
    _lclose(a);
  }
  EXPECT_EQ(DeleteFile("C:\\SHARED.DAT"), 0);
}

TEST_F(FilesTest, TaskEndClosesItsFilesAndKeepsItsOwnError) {
  HostFile("TASK.DAT", "x");
  HFILE held = HFILE_ERROR;
  WORD taskError = 0;
  // The locals are captured by reference and filled in before StartTask returns, because the task
  // runs until WaitEvent parks it. It never closes its file.
  win16::kernel::StartTask("OPENER", 0, [&] {
    held = _lopen("C:\\TASK.DAT", OF_READWRITE | OF_SHARE_EXCLUSIVE);
    // This open is meant to fail, to leave an error in the task that differs from the one the host
    // gets later.
    _lopen("C:\\NONE.DAT", OF_READ);
    taskError = LastError();
    WaitEvent(0);
    return 0;
  });
  ASSERT_NE(held, HFILE_ERROR);
  EXPECT_EQ(taskError, kErrorFileNotFound);
  // The parked task still holds the file exclusively, so this also proves that the handle outlives
  // the call that opened it.
  EXPECT_EQ(_lopen("C:\\TASK.DAT", OF_READ), HFILE_ERROR);
  EXPECT_EQ(LastError(), kErrorSharingViolation);
  win16::kernel::EndAllTasks();
  // An exclusive open tolerates no other handle, so success means the ended task's handle is
  // really gone.
  HFILE h = _lopen("C:\\TASK.DAT", OF_READ | OF_SHARE_EXCLUSIVE);
  EXPECT_NE(h, HFILE_ERROR);
  _lclose(h);
}

TEST_F(FilesTest, DirectoriesCreateRenameRemove) {
  EXPECT_EQ(MakeDirectory("C:\\MOVIES"), 0);
  // An existing directory, found without regard to case, is reported as access denied rather than
  // as success.
  EXPECT_EQ(MakeDirectory("c:\\movies"), kErrorAccessDenied);
  EXPECT_EQ(MakeDirectory("C:\\NO\\SUCH"), kErrorPathNotFound);
  HFILE h = _lcreat("C:\\MOVIES\\ONE.KGM", 0);
  _lclose(h);
  EXPECT_EQ(RemoveDirectory("C:\\MOVIES"), kErrorAccessDenied);  // not empty
  EXPECT_EQ(RenameFile("C:\\MOVIES\\ONE.KGM", "C:\\MOVIES\\TWO.KGM"), 0);
  EXPECT_EQ(RenameFile("C:\\MOVIES\\ONE.KGM", "C:\\MOVIES\\THREE.KGM"), kErrorFileNotFound);
  // Puts a source file back, so the next rename can fail only because its target exists. Renaming
  // never overwrites.
  h = _lcreat("C:\\MOVIES\\ONE.KGM", 0);
  _lclose(h);
  EXPECT_EQ(RenameFile("C:\\MOVIES\\ONE.KGM", "C:\\MOVIES\\TWO.KGM"), kErrorAccessDenied);
  // A directory is renamed with its contents still in it, unlike removal, which wants it empty.
  EXPECT_EQ(RenameFile("C:\\MOVIES", "C:\\FILMS"), 0);
  EXPECT_TRUE(fs::exists(session.DriveC() + "/FILMS/TWO.KGM"));
  // The directory is made current and then emptied, so being current is the one reason left to
  // refuse its removal.
  ASSERT_TRUE(SetCurrentDirectory("C:\\FILMS"));
  EXPECT_EQ(DeleteFile("ONE.KGM"), 0);
  EXPECT_EQ(DeleteFile("TWO.KGM"), 0);
  EXPECT_EQ(RemoveDirectory("C:\\FILMS"), kErrorCurrentDirectory);
  ASSERT_TRUE(SetCurrentDirectory("C:\\"));
  EXPECT_EQ(RemoveDirectory("C:\\FILMS"), 0);
  EXPECT_EQ(RemoveDirectory("C:\\FILMS"), kErrorPathNotFound);
}

TEST_F(FilesTest, WildcardsMatchAsDosDoes) {
  // Name and extension are matched apart. A pattern without a dot asks for an empty extension, so
  // "M*" takes MOVIE but not MOVIE.KGM, while "*.*" takes README too. A "?" at the end of a part
  // may stand for no character: "MOVIE?" fits MOVIE but not MOVIE12. Case is ignored.
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "README", true},     {"*.KGM", "movie.kgm", true}, {"*.KGM", "MOVIE.KG", false},
      {"MOVIE?.*", "MOVIE.TXT", true}, {"MOVIE?.*", "MOVIE12.TXT", false},
      {"M*", "MOVIE", true},        {"M*", "MOVIE.KGM", false},   {"M*.*", "MOVIE.KGM", true},
      {"A?C.T?T", "ABC.TXT", true}, {"ABC", "ABC.TXT", false},    {"*.", "README", true},
      {"~MKG*.TMP", "~MKG0001.TMP", true},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST_F(FilesTest, FindFirstAndNextFilterByAttributes) {
  HostFile("LIST/B.KGM", "bb");
  // Made after B.KGM, yet expected before it: the list comparison below is ordered, so the search
  // must return names sorted.
  HostFile("LIST/A.KGM", "a");
  HostFile("LIST/C.TXT", "c");
  HostFile("LIST/H.KGM", "h");
  // The folder's name fits *.KGM, so it is the attribute mask and not the pattern that keeps it
  // out of a plain search.
  fs::create_directories(session.DriveC() + "/LIST/SUB.KGM");
  ASSERT_EQ(SetAttributes("C:\\LIST\\H.KGM", kAttrHidden), 0);

  // The FindData carries the search position from one call to the next, so it must be the same
  // object throughout. Any nonzero code ends the loop, so an empty list doesn't say which error
  // came.
  auto list = [](const char* pattern, BYTE attributes) {
    std::vector<std::string> names;
    FindData f{};
    for (WORD e = FindFirst(pattern, attributes, &f); e == 0; e = FindNext(&f)) names.push_back(f.name);
    return names;
  };
  EXPECT_EQ(list("C:\\LIST\\*.KGM", 0), (std::vector<std::string>{"A.KGM", "B.KGM"}));
  // The mask adds hidden files and directories to the ordinary ones; it doesn't limit the result
  // to them.
  EXPECT_EQ(list("c:\\list\\*.kgm", kAttrHidden | kAttrDirectory),
            (std::vector<std::string>{"A.KGM", "B.KGM", "H.KGM", "SUB.KGM"}));
  EXPECT_TRUE(list("C:\\LIST\\*.DOC", 0).empty());

  FindData f{};
  EXPECT_EQ(FindFirst("C:\\LIST\\B.KGM", 0, &f), 0);
  EXPECT_EQ(f.size, 2u);
  EXPECT_EQ(f.attrib, kAttrNormal);
  // Running out after a match has its own code, different from a first search that finds nothing.
  EXPECT_EQ(FindNext(&f), kErrorNoMoreFiles);
  EXPECT_EQ(FindFirst("C:\\LIST\\*.DOC", 0, &f), kErrorFileNotFound);
  EXPECT_EQ(FindFirst("C:\\NOPE\\*.*", 0, &f), kErrorPathNotFound);
}

TEST_F(FilesTest, FreeSpaceAndWriteLimitFaults) {
  win16::faults::SetFreeDiskSpace(1000000);
  DiskFree info{};
  ASSERT_EQ(GetDiskFree(3, &info), 0);
  // Space is counted in whole clusters, so the division rounds down. With clusters of 32768 bytes,
  // 1000000 would give 30 clusters and FreeBytes 983040. The size is taken from the call, so the
  // test holds for any geometry.
  DWORD cluster = DWORD(info.sectorsPerCluster) * info.bytesPerSector;
  EXPECT_EQ(info.availableClusters, 1000000 / cluster);
  EXPECT_GE(info.totalClusters, info.availableClusters);
  EXPECT_EQ(FreeBytes('C'), DWORD(info.availableClusters) * cluster);
  // Drives count from 1 here: 3 is C:, 17 is Q:, and 0 means the current one.
  EXPECT_EQ(GetDiskFree(0, &info), 0);  // the current drive is C:
  EXPECT_EQ(GetDiskFree(17, &info), kErrorInvalidDrive);
  win16::faults::SetFreeDiskSpace(0);
  EXPECT_EQ(GetDiskFree(3, &info), 0);
  // Widened to 64 bits before multiplying, because the product of the three fields may not fit in
  // 32.
  EXPECT_GT(uint64_t(info.totalClusters) * info.sectorsPerCluster * info.bytesPerSector, 0u);

  // The limit spans writes: 6 bytes leave room for 4 of the next 6, and then none for "z". Setting
  // it to 0 lifts it instead of forbidding all writing, so the last "z" lands directly after
  // "abcd".
  win16::faults::SetWriteLimit(10);
  HFILE h = _lcreat("C:\\FULL.DAT", 0);
  EXPECT_EQ(_lwrite(h, "123456", 6), 6u);
  EXPECT_EQ(_lwrite(h, "abcdef", 6), 4u);  // what fits
  EXPECT_EQ(LastError(), kErrorDiskFull);
  EXPECT_EQ(_hwrite(h, "z", 1), 0);
  win16::faults::SetWriteLimit(0);
  EXPECT_EQ(_hwrite(h, "z", 1), 1);
  _lclose(h);
  EXPECT_EQ(session.ReadFile("C:\\FULL.DAT"), "123456abcdz");
}

TEST_F(FilesTest, TempFileNamesAreUniqueAndCreatedOnlyWithoutANumber) {
  EXPECT_EQ(GetTempDrive(0), 'C');
  char name[144];
  // With number 0 the call picks one itself and creates the file to reserve the name. The prefix
  // is put in upper case.
  int n1 = GetTempFileName(GetTempDrive(0), "mkg", 0, name);
  EXPECT_EQ(n1, 1);  // the virtual clock stands at 0
  EXPECT_STREQ(name, "C:\\TEMP\\~MKG0001.TMP");
  EXPECT_TRUE(fs::exists(session.DriveC() + "/TEMP/~MKG0001.TMP"));
  EXPECT_EQ(fs::file_size(session.DriveC() + "/TEMP/~MKG0001.TMP"), 0u);
  // The clock hasn't moved, so the first choice would be 1 again. That file exists, and the next
  // number is taken.
  int n2 = GetTempFileName(0, "MKG", 0, name);
  EXPECT_EQ(n2, 2);
  EXPECT_STREQ(name, "C:\\TEMP\\~MKG0002.TMP");

  // A number given by the caller is used as it is, in four hexadecimal digits, without a look at
  // the disk. The prefix is cut to three characters.
  EXPECT_EQ(GetTempFileName(0, "MKGXYZ", 0xBEEF, name), 0xBEEF);
  EXPECT_STREQ(name, "C:\\TEMP\\~MKGBEEF.TMP");
  EXPECT_FALSE(fs::exists(session.DriveC() + "/TEMP/~MKGBEEF.TMP"));

  // The number follows the clock, so moving it to 0x1234 predicts the name exactly.
  win16::clock::Advance(0x1234);
  EXPECT_EQ(GetTempFileName(0, "SND", 0, name), 0x1234);
  EXPECT_STREQ(name, "C:\\TEMP\\~SND1234.TMP");

  SetEnvironmentVariable("temp", "C:\\WINDOWS");
  EXPECT_EQ(GetEnvironmentVariable("TEMP"), "C:\\WINDOWS");
  GetTempFileName(0, "A", 7, name);
  EXPECT_STREQ(name, "C:\\WINDOWS\\~A0007.TMP");
  // When TEMP names a folder that doesn't exist, the name falls back to the root of C:.
  SetEnvironmentVariable("TEMP", "C:\\NOT-THERE");
  GetTempFileName(0, "A", 7, name);
  EXPECT_STREQ(name, "C:\\~A0007.TMP");
}

TEST_F(FilesTest, WindowsDirectoriesDriveTypesAndEnvironment) {
  char buf[64];
  EXPECT_EQ(GetWindowsDirectory(buf, sizeof(buf)), 10u);
  EXPECT_STREQ(buf, "C:\\WINDOWS");
  EXPECT_EQ(GetSystemDirectory(buf, sizeof(buf)), 17u);
  EXPECT_STREQ(buf, "C:\\WINDOWS\\SYSTEM");
  // The length returned on success leaves out the NUL, giving 10, but the size needed counts it,
  // giving 11.
  EXPECT_EQ(GetWindowsDirectory(buf, 5), 11u);  // too small: the size needed
  // Drives count from 0 here, so 2 is C:, while GetDiskFree above calls it 3. Drive 3 is D:, which
  // isn't mapped and gives 0.
  EXPECT_EQ(GetDriveType(2), static_cast<UINT>(DRIVE_FIXED));
  EXPECT_EQ(GetDriveType(3), 0u);
  MapDrive('A', session.Root());
  EXPECT_EQ(GetDriveType(0), static_cast<UINT>(DRIVE_REMOVABLE));
  const char* env = GetDOSEnvironment();
  EXPECT_STREQ(env, "TEMP=C:\\TEMP");
  // The block is a run of NUL-ended strings closed by one more NUL. With one variable set, that
  // NUL comes right after the first string's own.
  EXPECT_EQ(env[std::strlen(env) + 1], 0);
}

}  // namespace

namespace {

TEST_F(FilesTest, RecordLocksConflictBetweenHandles) {
  HostFile("MERVO.INI", "[x]\r\n");
  // Both handles deny nothing, so they can be open together and the locks alone decide the
  // conflicts.
  HFILE a = _lopen("C:\\MERVO.INI", OF_READ | OF_SHARE_DENY_NONE);
  HFILE b = _lopen("C:\\MERVO.INI", OF_READ | OF_SHARE_DENY_NONE);
  ASSERT_NE(a, HFILE_ERROR);
  ASSERT_NE(b, HFILE_ERROR);
  EXPECT_EQ(LockRegion(a, 0, 1), 0);
  // The arguments are offset and length: bytes 0 to 3 overlap the byte 0 held by the other handle.
  EXPECT_EQ(LockRegion(b, 0, 4), kErrorLockViolation);
  EXPECT_EQ(LockRegion(b, 1, 4), 0);  // next to it, not over it
  EXPECT_EQ(UnlockRegion(b, 0, 1), kErrorLockViolation);  // a's lock
  EXPECT_EQ(UnlockRegion(a, 0, 1), 0);
  EXPECT_EQ(LockRegion(b, 0, 1), 0);
  _lclose(b);  // closing drops its locks
  // This range covers bytes 0 to 4, all of which the closed handle had locked, so it succeeds only
  // if both of those locks are gone.
  EXPECT_EQ(LockRegion(a, 0, 8), 0);

  // With file sharing absent, locking and unlocking are both reported as unknown functions, even
  // for a range locked before.
  win16::faults::SetFileSharingAbsent(true);
  EXPECT_EQ(LockRegion(a, 100, 1), kErrorInvalidFunction);
  EXPECT_EQ(UnlockRegion(a, 0, 8), kErrorInvalidFunction);
  _lclose(a);
}

}  // namespace

namespace {

TEST_F(FilesTest, EachTaskHasItsOwnCurrentDriveAndDirectory) {
  MapDrive('D', session.Root());
  ASSERT_TRUE(SetCurrentDirectory("C:\\WINDOWS"));
  std::string seenAtStart, seenAfter;
  // The task changes its drive and directory and then yields, so the host's checks run while the
  // task stands on D:. RunUntilIdle later resumes it to resolve X.TXT.
  win16::kernel::StartTask("WALKER", 0, [&] {
    seenAtStart = CurrentDirectory('C');  // from the host task
    SetCurrentDirectory("C:\\TEMP");
    SetCurrentDrive('D');
    Yield();
    std::string full;
    FullPath("X.TXT", &full);
    seenAfter = full;
    return 0;
  });
  EXPECT_EQ(seenAtStart, "\\WINDOWS");
  EXPECT_EQ(CurrentDirectory('C'), "\\WINDOWS");
  EXPECT_EQ(CurrentDrive(), 'C');
  win16::kernel::RunUntilIdle();
  // The task's drive survived the switch to the host and back: a bare name still resolves on D:.
  EXPECT_EQ(seenAfter, "D:\\X.TXT");
  std::string full;
  ASSERT_TRUE(FullPath("X.TXT", &full));
  EXPECT_EQ(full, "C:\\WINDOWS\\X.TXT");
}

}  // namespace
