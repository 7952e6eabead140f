// CEFile: remembered path and mode, temporary files, the access bracket
// and the block operations.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/efile.h"
#include "foundation/kgexception.h"
#include "session_fixture.h"
#include "win16/faults.h"

namespace {

// Bytes that differ from their neighbours, so a misplaced piece shows.
std::string Pattern(size_t n, unsigned seed = 1) {
  // The same seed always gives the same bytes. The multiplication wraps in unsigned arithmetic,
  // and the byte comes from the higher bits because the low bits of such a generator repeat after
  // a few steps.
  std::string s(n, '\0');
  unsigned x = seed;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    s[i] = static_cast<char>(x >> 16);
  }
  return s;
}

class EFileTest : public win16::testing::SessionTest {
 protected:
  // Lifts the limit even when a test stops early, so that the next test can write again.
  void TearDown() override { win16::faults::SetWriteLimit(0); }

  bool HostExists(const CString& dosPath) { return std::filesystem::exists(session.Host(dosPath.str())); }

  // Runs fn and says whether it threw a file exception of that cause.
  template <class Fn>
  bool ThrowsFile(Fn fn, int cause) {
    // Stays false both when nothing is thrown and when the cause differs. Exceptions other than
    // CFileException are not caught here and go on to the caller.
    bool thrown = false;
    TRY { fn(); }
    CATCH(CFileException, e) { thrown = e->m_cause == cause; }
    END_CATCH
    return thrown;
  }
};

// ---- Temporary files ------------------------------------------------------

TEST_F(EFileTest, TemporaryFilesVanishOnResetAndDestructionOnly) {
  // Declared outside the scope, because the path is needed after the file object is gone.
  CString path;
  {
    CEFile file;
    file.MakeTempName();
    path = file.GetPath();
    EXPECT_TRUE(file.IsTemporary());
    EXPECT_NE(path.Find("MKG"), -1) << path.str();
    EXPECT_EQ(path.Left(8), CString("C:\\TEMP\\"));
    EXPECT_TRUE(HostExists(path));  // made at once, so the name stays reserved

    // Opening, writing, closing and bracketed access keep it.
    ASSERT_TRUE(file.OpenMode(CFile::modeReadWrite));
    file.Write("abc", 3);
    file.Close();
    FileAccessState s = file.BeginAccess(FALSE);
    file.EndAccess(s, 0);
    EXPECT_TRUE(HostExists(path));
    EXPECT_EQ(session.ReadFile(path.str()), "abc");
  }
  EXPECT_FALSE(HostExists(path));  // destruction

  CEFile file;
  file.MakeTempName();
  path = file.GetPath();
  ASSERT_TRUE(file.OpenMode(CFile::modeReadWrite));
  file.Reset();
  EXPECT_FALSE(HostExists(path));
  EXPECT_FALSE(file.IsOpen());
  EXPECT_TRUE(file.GetPath().IsEmpty());
  EXPECT_FALSE(file.IsTemporary());

  // A new path and a new temporary name reset too.
  file.MakeTempName();
  CString first = file.GetPath();
  // Marks the first file, so that a second one with leftover contents would be noticed.
  session.WriteFile(first.str(), "old");
  file.MakeTempName();
  CString second = file.GetPath();
  // Once the first file is deleted its name is free and may be handed out again, so equal names
  // are accepted; the check for empty contents covers that case.
  EXPECT_TRUE(first == second || !HostExists(first));
  EXPECT_EQ(session.ReadFile(second.str()), "");  // a new, empty file
  file.SetPath("C:\\KEEP.DAT", FALSE);
  EXPECT_FALSE(HostExists(second));

  // A file named by a path is never deleted.
  session.WriteFile("C:\\KEEP.DAT", "k");
  {
    CEFile kept("C:\\KEEP.DAT", FALSE);
    ASSERT_TRUE(kept.OpenMode(CFile::modeRead));
    kept.Reset();
  }
  EXPECT_EQ(session.ReadFile("C:\\KEEP.DAT"), "k");
}

TEST_F(EFileTest, AnEmptyPathBecomesATemporaryFileAtTheFirstOpen) {
  CString path;
  {
    CEFile file;
    ASSERT_TRUE(file.OpenNew(CFile::modeReadWrite));
    path = file.GetPath();
    EXPECT_TRUE(file.IsTemporary());
    // OpenNew adds the create flag to the mode it is given, and the sum is what the file
    // remembers.
    EXPECT_EQ(file.GetOpenMode(), CFile::modeCreate | CFile::modeReadWrite);
    EXPECT_TRUE(HostExists(path));
  }
  EXPECT_FALSE(HostExists(path));
}

TEST_F(EFileTest, ATemporaryFileAlreadyGoneRaisesNothing) {
  CEFile file;
  file.MakeTempName();
  // Deletes the file behind the object's back, leaving it with a temporary path to nothing.
  std::filesystem::remove(session.Host(file.GetPath().str()));
  file.Reset();  // would raise fileNotFound if a missing file counted
  file.MakeTempName();
  std::filesystem::remove(session.Host(file.GetPath().str()));
  // and the destructor at the end of the test
}

// ---- Opening ------------------------------------------------------------------

TEST_F(EFileTest, OpenModeKeepsAFileAlreadyOpenInThatMode) {
  session.WriteFile("C:\\A.DAT", Pattern(100));
  CEFile file;
  ASSERT_TRUE(file.Open("C:\\A.DAT", CFile::modeRead));
  EXPECT_FALSE(file.IsTemporary());
  // A file that was closed and reopened would stand at 0, so position 40 shows that it was left
  // alone.
  file.Seek(40, CFile::begin);
  UINT handle = file.m_hFile;
  ASSERT_TRUE(file.OpenMode(CFile::modeRead));
  EXPECT_EQ(file.m_hFile, handle);
  EXPECT_EQ(file.GetCurrentPosition(), 40u);
  // Another mode closes and reopens, at the start.
  ASSERT_TRUE(file.OpenMode(CFile::modeReadWrite));
  EXPECT_EQ(file.GetOpenMode(), CFile::modeReadWrite);
  EXPECT_EQ(file.GetCurrentPosition(), 0u);
  file.Close();
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.GetOpenMode(), CFile::modeReadWrite);  // remembered while closed
  EXPECT_EQ(file.GetPath(), CString("C:\\A.DAT"));

  // Given an exception object, OpenMode reports failure by returning FALSE and filling in the
  // cause. OpenNew is called without one further down, and there the failure arrives as a thrown
  // exception.
  CFileException error;
  CEFile missing("C:\\NONE.DAT", FALSE);
  EXPECT_FALSE(missing.OpenMode(CFile::modeRead, &error));
  EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
  EXPECT_FALSE(missing.Exists());
  EXPECT_TRUE(file.Exists());
  CEFile bad("C:\\NODIR\\NEW.DAT", FALSE);
  // Either cause is accepted for a missing directory; the second attempt runs only if the first
  // did not give badPath.
  EXPECT_TRUE(ThrowsFile([&] { bad.OpenNew(CFile::modeReadWrite); }, CFileException::badPath) ||
              ThrowsFile([&] { bad.OpenNew(CFile::modeReadWrite); }, CFileException::fileNotFound));
}

TEST_F(EFileTest, QueriesByPathWhileClosed) {
  session.WriteFile("C:\\Q.DAT", Pattern(1234));
  CEFile file("C:\\Q.DAT", FALSE);
  EXPECT_TRUE(file.LengthEquals(1234));
  // 1234 + 65536 has the same low 16 bits as 1234, so a comparison cut to 16 bits would wrongly
  // succeed.
  EXPECT_FALSE(file.LengthEquals(1234 + 65536));  // all 32 bits compared
  CFileStatus status;
  ASSERT_TRUE(file.GetStatus(status));
  EXPECT_EQ(status.m_size, 1234);
  LONG time = file.GetModifiedTime();
  EXPECT_NE(time, 0);
  EXPECT_TRUE(file.ModifiedTimeEquals(time));
  EXPECT_FALSE(file.IsOpen());
  // Without a path there is no file to ask about, so even a comparison with 0 is false.
  CEFile none;
  EXPECT_FALSE(none.LengthEquals(0));
  EXPECT_FALSE(none.ModifiedTimeEquals(0));
}

// ---- The access bracket -------------------------------------------------------

struct StartState {
  const char* name;
  bool open;
  // Has a meaning only when open is true; Prepare ignores it for a closed file.
  UINT mode;
};

const StartState kStarts[] = {
    {"closed", false, 0},
    {"read", true, CFile::modeRead},
    {"read deny write", true, CFile::modeRead | CFile::shareDenyWrite},
    {"write only", true, CFile::modeWrite},
    {"read-write", true, CFile::modeReadWrite},
    {"created write-only exclusive", true, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive},
    {"binary read-write exclusive", true, CFile::typeBinary | CFile::modeReadWrite | CFile::shareExclusive},
};

// Neither the start nor the end of the file, so a position lost in reopening shows up.
constexpr DWORD kStartPosition = 1000;

class BracketTest : public EFileTest {
 protected:
  // 80000 bytes do not fit in 16 bits, so the operations must work in pieces and keep 32-bit
  // positions.
  const std::string original = Pattern(80000, 7);

  // A file in the given state at kStartPosition, with `original` as its bytes.
  void Prepare(CEFile& file, const StartState& s) {
    session.WriteFile("C:\\F.DAT", original);
    file.SetPath("C:\\F.DAT", FALSE);
    if (s.open) {
      // A create mode must find the bytes written after it created the file.
      if (s.mode & CFile::modeCreate) {
        // Opening in a create mode empties the file just written, so its bytes are put back
        // through the open handle: 32000 + 32000 + 16000 = 80000.
        ASSERT_TRUE(file.OpenMode(s.mode));
        file.Write(original.data(), 32000);
        file.Write(original.data() + 32000, 32000);
        file.Write(original.data() + 64000, 16000);
      } else {
        ASSERT_TRUE(file.OpenMode(s.mode));
      }
      file.Seek(kStartPosition, CFile::begin);
    }
  }

  // For a file that started closed, staying closed is the whole check; the mode and position
  // arguments are not used.
  void ExpectAsFound(CEFile& file, const StartState& s, DWORD position, const char* what) {
    SCOPED_TRACE(std::string(s.name) + ", " + what);
    EXPECT_EQ(bool(file.IsOpen()), s.open);
    if (s.open) {
      EXPECT_EQ(file.GetOpenMode(), s.mode);
      EXPECT_EQ(file.GetCurrentPosition(), position);
    }
  }
};

TEST_F(BracketTest, RestoresOpenStateModeAndPositionAfterEveryOperation) {
  for (const StartState& s : kStarts) {
    SCOPED_TRACE(s.name);
    {
      CEFile file;
      Prepare(file, s);
      // Asks for read access, which the write-only states lack, so the file must be reopened for
      // them. Reopening with the create flag still set would empty it, and the comparison with the
      // original bytes below would fail.
      FileAccessState st = file.BeginAccess(FALSE);
      EXPECT_TRUE(file.IsOpen());
      char head[4];
      file.Seek(0, CFile::begin);
      ASSERT_EQ(file.Read(head, 4), 4u);
      EXPECT_EQ(std::string(head, 4), original.substr(0, 4)) << s.name;
      // The second argument is the position to leave the file at. Passing the saved one undoes the
      // seek and the read made in between.
      file.EndAccess(st, st.oldPosition);
      ExpectAsFound(file, s, kStartPosition, "read access");
      // The file keeps its contents, a file created write-only too.
      file.Close();
      EXPECT_EQ(session.ReadFile("C:\\F.DAT"), original) << s.name;
    }
    {
      CEFile file;
      Prepare(file, s);
      FileAccessState st = file.BeginAccess(TRUE);
      file.Seek(0, CFile::begin);
      file.Write("WXYZ", 4);
      file.EndAccess(st, st.oldPosition);
      ExpectAsFound(file, s, kStartPosition, "write access");
      file.Close();
      EXPECT_EQ(session.ReadFile("C:\\F.DAT"), "WXYZ" + original.substr(4)) << s.name;
    }
    {
      CEFile file;
      Prepare(file, s);
      // Shifting by 40000 toward the end makes the file 120000 bytes long. The opposite shift from
      // the same offset removes those 40000 bytes, so the original must come back exactly.
      file.ShiftData(500, 40000, TRUE);
      ExpectAsFound(file, s, kStartPosition, "shift toward the end");
      file.ShiftData(500, 40000, FALSE);
      ExpectAsFound(file, s, kStartPosition, "shift toward the start");
      file.Close();
      EXPECT_EQ(session.ReadFile("C:\\F.DAT"), original) << s.name;
    }
    {
      CEFile file;
      Prepare(file, s);
      // An open file is written at its current position, so it is moved to the end first: 80000 +
      // 3 gives 80003.
      if (s.open) file.Seek(0, CFile::end);
      file.WriteRepeated(3, 'z');
      // Left after what it wrote; a closed file stays closed.
      ExpectAsFound(file, s, 80003, "write repeated");
    }
    {
      CEFile file, other;
      Prepare(file, s);
      session.WriteFile("C:\\O.DAT", "");
      other.SetPath("C:\\O.DAT", FALSE);
      if (s.open) file.Seek(0, CFile::begin);
      file.CopyTo(other, 50000, 0, TRUE);
      ExpectAsFound(file, s, 0, "copy source");
      EXPECT_EQ(session.ReadFile("C:\\O.DAT"), original.substr(0, 50000));
      // As the destination: left after the copied bytes.
      CEFile source("C:\\O.DAT", FALSE);
      // A count of 0 copies the whole source, and 2 appends it to the destination. The 50000 bytes
      // after the existing 80000 leave an open destination at 130000.
      source.CopyTo(file, 0, 2, TRUE);
      ExpectAsFound(file, s, 130000, "copy destination");
      file.Close();
      EXPECT_EQ(session.ReadFile("C:\\F.DAT"), original + original.substr(0, 50000));
    }
  }
}

TEST_F(BracketTest, RestoresEverythingWhenTheOperationFails) {
  for (const StartState& s : kStarts) {
    {
      CEFile file, other;
      Prepare(file, s);
      session.WriteFile("C:\\O.DAT", "keep");
      other.SetPath("C:\\O.DAT", FALSE);
      // Open for reading only, so a copy into it would need a reopening. The mode and position
      // checked below show that the refusal left the destination as it was.
      ASSERT_TRUE(other.OpenMode(CFile::modeRead));
      other.Seek(2, CFile::begin);
      // More than the source holds: refused before anything is written.
      EXPECT_TRUE(ThrowsFile([&] { file.CopyTo(other, 80001, 0, TRUE); }, CFileException::generic));
      ExpectAsFound(file, s, kStartPosition, "failed copy source");
      EXPECT_EQ(other.GetOpenMode(), CFile::modeRead);
      EXPECT_EQ(other.GetCurrentPosition(), 2u);
      EXPECT_EQ(session.ReadFile("C:\\O.DAT"), "keep");
    }
    {
      CEFile file;
      Prepare(file, s);
      // Set after Prepare, which needs to write its own data. While the limit holds, the
      // operations must fail with diskFull and still put the file back; 0 lifts it again.
      win16::faults::SetWriteLimit(1);
      EXPECT_TRUE(ThrowsFile([&] { file.ShiftData(10, 5, TRUE); }, CFileException::diskFull)) << s.name;
      EXPECT_TRUE(ThrowsFile([&] { file.WriteRepeated(50, 1); }, CFileException::diskFull));
      win16::faults::SetWriteLimit(0);
      ExpectAsFound(file, s, kStartPosition, "failed writes");
    }
    {
      // A reader that fails inside its own bracket.
      CEFile file;
      Prepare(file, s);
      bool caught = false;
      TRY {
        FileAccessState st = file.BeginAccess(FALSE);
        TRY {
          file.Seek(5, CFile::begin);
          ThrowKinoglyphException(KGERR_BAD_FILE);
        }
        CATCH_ALL(e) {
          // The bracket is closed before rethrowing, so the file is already restored when the
          // outer handler runs. That handler then checks that the original exception code survived
          // the restoring.
          file.EndAccess(st, st.oldPosition);
          THROW_LAST();
        }
        END_CATCH_ALL
      }
      CATCH(CKinoglyphException, e) { caught = e->m_code == KGERR_BAD_FILE; }
      END_CATCH
      EXPECT_TRUE(caught);
      ExpectAsFound(file, s, kStartPosition, "failed reader");
    }
  }
}

TEST_F(BracketTest, ReopensOnlyForAMissingRight) {
  struct Case {
    UINT mode;
    BOOL forWrite;
    // Reading needs a reopening only from write-only mode, and writing only from read-only mode.
    // Read-write serves both.
    BOOL reopened;
  } cases[] = {
      {CFile::modeRead, FALSE, FALSE},      {CFile::modeRead, TRUE, TRUE},
      {CFile::modeWrite, FALSE, TRUE},      {CFile::modeWrite, TRUE, FALSE},
      {CFile::modeReadWrite, FALSE, FALSE}, {CFile::modeReadWrite, TRUE, FALSE},
  };
  for (const Case& c : cases) {
    CEFile file;
    Prepare(file, StartState{"", true, c.mode});
    BOOL wasOpen, reopened;
    DWORD position;
    UINT mode;
    // This overload hands back the saved state in four separate variables, which must go to
    // EndAccess unchanged.
    file.BeginAccess(wasOpen, reopened, position, mode, c.forWrite);
    EXPECT_TRUE(wasOpen);
    EXPECT_EQ(reopened, c.reopened) << c.mode << " " << c.forWrite;
    EXPECT_EQ(position, kStartPosition);
    EXPECT_EQ(mode, c.mode);
    EXPECT_EQ(file.GetCurrentPosition(), kStartPosition);  // a reopened file too
    file.EndAccess(wasOpen, reopened, position, mode);
    EXPECT_EQ(file.GetOpenMode(), c.mode);
    EXPECT_EQ(file.GetCurrentPosition(), kStartPosition);
  }
  CEFile missing("C:\\NONE.DAT", FALSE);
  // A missing file is an error even for the bracket; it is not created on the way.
  EXPECT_TRUE(ThrowsFile([&] { missing.BeginAccess(FALSE); }, CFileException::fileNotFound));
}

// ---- Block operations -------------------------------------------------------

TEST_F(EFileTest, ShiftsRangesLargerThanOnePieceBothWays) {
  struct Case {
    DWORD length, offset, distance;
    BOOL towardEnd;
  } cases[] = {
      {70000, 100, 10, TRUE},      // three pieces, each overlapping its target
      {70000, 100, 10, FALSE},
      {100000, 3, 40000, TRUE},    // a distance larger than a piece
      {100000, 3, 40000, FALSE},
      {65400, 0, 32700, TRUE},     // exactly two pieces
      {65400, 0, 32700, FALSE},
      {5000, 5000, 7, TRUE},       // nothing behind the offset
      {0, 0, 3, TRUE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.length << " " << c.offset << " " << c.distance << " "
                                    << c.towardEnd);
    // The seed depends on the case, so the bytes of one case cannot pass for those of another.
    std::string before = Pattern(c.length, c.length + c.distance);
    session.WriteFile("C:\\S.DAT", before);
    CEFile file("C:\\S.DAT", FALSE);
    file.ShiftData(c.offset, c.distance, c.towardEnd);
    std::string after = session.ReadFile("C:\\S.DAT");
    std::string expected;
    // Toward the end, the gap keeps its old bytes: "abcdef" shifted by 1 from offset 2 becomes
    // "abccdef". Toward the start, the bytes at the offset are overwritten and the file gets
    // shorter: the same text becomes "abdef".
    if (c.towardEnd)
      expected = before.substr(0, c.offset) + before.substr(c.offset, c.distance) +
                 before.substr(c.offset);
    else
      expected = before.substr(0, c.offset) + before.substr(c.offset + c.distance);
    // When the gap begins at the end of the file there are no old bytes to keep, and it is filled
    // with zeros: 5000 bytes become 5007. The formula holds because in these cases the offset
    // equals the length.
    if (c.towardEnd && c.offset + c.distance > c.length)
      expected = before + std::string(c.distance, '\0');
    ASSERT_EQ(after.size(), expected.size());
    // Comparing inside EXPECT_TRUE keeps a failure from printing tens of thousands of bytes.
    EXPECT_TRUE(after == expected);
  }
}

TEST_F(EFileTest, CopiesInPiecesToTheStartTheEndOrTheCurrentPosition) {
  std::string source = Pattern(70000, 3);
  session.WriteFile("C:\\SRC.DAT", source);
  struct Case {
    // 0 writes from the start of the destination, 1 from its current position and 2 at its end.
    int where;
    DWORD count;
    std::string destBefore;
    std::string destAfter;
  } cases[] = {
      {0, 0, std::string(70004, 'x'), source + "xxxx"},           // 0: the whole source
      {2, 70000, "dest-tail", "dest-tail" + source},
      {1, 33000, "dest-tail", "dest" + source.substr(0, 33000)},  // at position 4
  };
  // Copying to the start does not cut the destination: 70000 bytes over 70004 leave the last four
  // x's. With 33000 bytes at position 4, "dest" stays and the rest is overwritten, giving 33004.
  for (const Case& c : cases) {
    session.WriteFile("C:\\DST.DAT", c.destBefore);
    CEFile src("C:\\SRC.DAT", FALSE), dst("C:\\DST.DAT", FALSE);
    // The current position exists only while the file is open, so this case opens the destination
    // beforehand; the others leave that to the copy.
    if (c.where == 1) {
      ASSERT_TRUE(dst.OpenMode(CFile::modeReadWrite));
      dst.Seek(4, CFile::begin);
    }
    src.CopyTo(dst, c.count, c.where, TRUE);
    dst.Close();
    EXPECT_TRUE(session.ReadFile("C:\\DST.DAT") == c.destAfter) << c.where;
  }
  // Without restoring, the source stays open after the copied bytes.
  CEFile src("C:\\SRC.DAT", FALSE), dst;
  dst.CopyFrom(src, 40000, 0, FALSE);
  EXPECT_TRUE(src.IsOpen());
  EXPECT_EQ(src.GetCurrentPosition(), 40000u);
  EXPECT_TRUE(dst.IsTemporary());  // an empty path became a temporary file
  EXPECT_TRUE(dst.LengthEquals(40000));
}

TEST_F(EFileTest, MoveToLeavesExactlyTheSourceBytes) {
  std::string source = Pattern(50000, 9);
  struct Case {
    const char* name;
    bool targetExists;
    // A target longer than the 50000 source bytes would keep a tail if the move merely wrote over
    // it.
    size_t targetLength;
  } cases[] = {{"longer target", true, 90000}, {"shorter target", true, 10}, {"no target", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CEFile temp;
    ASSERT_TRUE(temp.OpenNew(CFile::modeReadWrite));
    temp.Write(source.data(), 25000);
    temp.Write(source.data() + 25000, 25000);
    // Kept from before the move, to check afterwards that the temporary file is gone.
    CString tempPath = temp.GetPath();
    // Clears away the result of the previous case, so that "no target" really starts without one.
    std::filesystem::remove(session.Host("C:\\MOVIE.KGM"));
    if (c.targetExists) session.WriteFile("C:\\MOVIE.KGM", Pattern(c.targetLength, 1));
    CEFile target("C:\\MOVIE.KGM", FALSE);
    EXPECT_TRUE(temp.MoveTo(target));
    EXPECT_TRUE(session.ReadFile("C:\\MOVIE.KGM") == source);
    EXPECT_FALSE(HostExists(tempPath));
    EXPECT_FALSE(temp.IsOpen());
    EXPECT_FALSE(target.IsOpen());
  }
}

TEST_F(EFileTest, WriteRepeatedWritesExactlyTheCount) {
  CEFile file;
  ASSERT_TRUE(file.OpenNew(CFile::modeReadWrite));
  file.Write("ab", 2);
  file.WriteRepeated(40000, 0);
  EXPECT_EQ(file.GetCurrentPosition(), 40002u);
  // A count of 0 writes nothing, so the size below is still 2 + 40000.
  file.WriteRepeated(0, 1);
  file.Close();
  std::string got = session.ReadFile(file.GetPath().str());
  EXPECT_EQ(got.size(), 40002u);
  // Searches from behind "ab" for a byte that is not zero and must find none.
  EXPECT_EQ(got.find_first_not_of('\0', 2), std::string::npos);
}

}  // namespace
