// CFile over KERNEL's file handles, and CArchive over CFile.
#include <framework.h>
#include <framework/archive.h>
#include <framework/file.h>
#include <framework/app.h>

#include <win16.h>
#include <win16/faults.h>
#include <win16/module.h>
#include <win16/shellapi.h>

#include "session_fixture.h"

namespace {

using FileTest = win16::testing::SessionTest;

TEST_F(FileTest, OpenFailureReportsCauseAndDosError) {
  // The causes follow the DOS errors: 2 for a missing file, 3 for a missing directory or drive.
  // modeCreate makes the file but not its directory, so the third case fails with 3 as well.
  struct {
    const char* path;
    UINT flags;
    int cause;
    LONG dos;
  } cases[] = {
      {"C:\\NOFILE.KGM", CFile::modeRead, CFileException::fileNotFound, 2},
      {"C:\\NODIR\\FILM.KGM", CFile::modeRead, CFileException::badPath, 3},
      {"C:\\NODIR\\FILM.KGM", CFile::modeCreate | CFile::modeReadWrite, CFileException::badPath, 3},
      {"Q:\\FILM.KGM", CFile::modeRead, CFileException::badPath, 3},
  };
  for (auto c : cases) {
    CFile f;
    CFileException e;
    // Given an exception object, Open returns FALSE and fills it in instead of throwing.
    EXPECT_FALSE(f.Open(c.path, c.flags, &e)) << c.path;
    EXPECT_EQ(e.m_cause, c.cause) << c.path;
    EXPECT_EQ(e.m_lOsError, c.dos) << c.path;
    // A failed Open leaves no handle behind that a later Close could act on.
    EXPECT_EQ(f.m_hFile, CFile::hFileNull);
  }

  // The throwing constructor carries the same figures.
  int cause = -1;
  // The start values match no expected figure, so the checks fail if nothing is thrown.
  LONG dos = 0;
  TRY {
    CFile f("C:\\NOFILE.KGM", CFile::modeRead);
  }
  CATCH(CFileException, e) {
    // Copied to locals, because the exception belongs to the CATCH block and is gone after
    // END_CATCH.
    cause = e->m_cause;
    dos = e->m_lOsError;
  }
  END_CATCH
  EXPECT_EQ(cause, CFileException::fileNotFound);
  EXPECT_EQ(dos, 2);
}

TEST_F(FileTest, ShareModesRefuseASecondOpener) {
  session.WriteFile("C:\\FILM.KGM", "movie");
  CFile first;
  ASSERT_TRUE(first.Open("C:\\FILM.KGM", CFile::modeReadWrite | CFile::shareExclusive));
  CFile second;
  CFileException e;
  // The path is written in another case on purpose: names are compared without regard to case, so
  // this is the same file and the exclusive share applies.
  EXPECT_FALSE(second.Open("c:\\film.kgm", CFile::modeRead, &e));
  EXPECT_EQ(e.m_cause, CFileException::sharingViolation);
  EXPECT_EQ(e.m_lOsError, 32);
  // Closing the first handle gives up its share, and the same second object can then open the
  // file.
  first.Close();
  EXPECT_TRUE(second.Open("c:\\film.kgm", CFile::modeRead | CFile::typeBinary));
}

TEST_F(FileTest, CreateReadWriteSeekAndCutTheLength) {
  CFile f;
  ASSERT_TRUE(f.Open("C:\\TEMP\\NEW.DAT", CFile::modeCreate | CFile::modeReadWrite));
  f.Write("0123456789", 10);
  EXPECT_EQ(f.GetPosition(), 10u);
  EXPECT_EQ(f.GetLength(), 10u);
  EXPECT_EQ(f.GetPosition(), 10u);  // the length query keeps the position
  // Seek returns the new position from the start: 10 - 4 = 6. The read after it asks for 16 bytes
  // and gets the 4 that remain.
  EXPECT_EQ(f.Seek(-4, CFile::end), 6);
  char buf[16] = {};
  EXPECT_EQ(f.Read(buf, sizeof buf), 4u);
  EXPECT_STREQ(buf, "6789");
  // Reading at the end gives 0 and does not throw.
  EXPECT_EQ(f.Read(buf, sizeof buf), 0u);
  f.SetLength(3);
  EXPECT_EQ(f.GetLength(), 3u);
  // Setting a length beyond the end makes the file grow: "012" is followed by two zero bytes.
  f.SetLength(5);
  EXPECT_EQ(f.GetLength(), 5u);
  f.Close();
  // The explicit length 5 is needed, since a string built from the bare literal would stop at the
  // first zero byte.
  EXPECT_EQ(session.ReadFile("C:\\TEMP\\NEW.DAT"), std::string("012\0\0", 5));

  // Creating an existing file empties it.
  ASSERT_TRUE(f.Open("C:\\TEMP\\NEW.DAT", CFile::modeCreate | CFile::modeWrite));
  EXPECT_EQ(f.GetLength(), 0u);
  f.Close();

  int cause = -1;
  // The open is expected to succeed, so the badSeek cause shows that the throw came from the seek
  // to a position before the start.
  TRY {
    f.Open("C:\\TEMP\\NEW.DAT", CFile::modeRead);
    f.Seek(-1, CFile::begin);
  }
  CATCH(CFileException, e) {
    cause = e->m_cause;
  }
  END_CATCH
  EXPECT_EQ(cause, CFileException::badSeek);
}

TEST_F(FileTest, WritingToAReadOnlyHandleThrows) {
  session.WriteFile("C:\\A.TXT", "abc");
  // Opening for reading works. The refusal comes only with the write, as an exception, since Write
  // has no return value to report it with.
  CFile f("C:\\A.TXT", CFile::modeRead);
  int cause = -1;
  TRY {
    f.Write("x", 1);
  }
  CATCH(CFileException, e) {
    cause = e->m_cause;
  }
  END_CATCH
  EXPECT_EQ(cause, CFileException::accessDenied);
}

TEST_F(FileTest, AFullDiskIsReportedAsSuch) {
  CFile f("C:\\BIG.DAT", CFile::modeCreate | CFile::modeWrite);
  // The block of 200 bytes cannot fit under a limit of 100. The limit is lifted again before the
  // check, so that it does not hold for whatever writes next.
  win16::faults::SetWriteLimit(100);
  std::string block(200, 'x');
  int cause = -1;
  TRY {
    f.Write(block.data(), static_cast<UINT>(block.size()));
  }
  CATCH(CFileException, e) {
    cause = e->m_cause;
  }
  END_CATCH
  win16::faults::SetWriteLimit(0);
  EXPECT_EQ(cause, CFileException::diskFull);
}

TEST_F(FileTest, StatusCarriesSizeTimeAttributesAndFullName) {
  session.WriteFile("C:\\TEMP\\S.KGM", "12345");
  CFileStatus s;
  // Asked for in lower case, while the status gives the full name in upper case.
  ASSERT_TRUE(CFile::GetStatus("c:\\temp\\s.kgm", s));
  EXPECT_EQ(s.m_size, 5);
  EXPECT_STREQ(s.m_szFullName, "C:\\TEMP\\S.KGM");
  EXPECT_FALSE(s.m_attribute & CFile::readOnly);
  EXPECT_FALSE(CFile::GetStatus("C:\\TEMP\\NONE.KGM", s));

  // A new time and the read-only bit, then the same read back.
  CFileStatus want = s;
  // DOS stores file times in steps of two seconds. The even seconds used here, 10 and 6, come back
  // unchanged, where an odd one would not.
  want.m_mtime = CTime(1995, 6, 1, 12, 30, 10);
  want.m_attribute = CFile::readOnly;
  CFile::SetStatus("C:\\TEMP\\S.KGM", want);
  ASSERT_TRUE(CFile::GetStatus("C:\\TEMP\\S.KGM", s));
  EXPECT_EQ(s.m_mtime, want.m_mtime);
  EXPECT_TRUE(s.m_attribute & CFile::readOnly);

  // A read-only file still takes a new time.
  want.m_mtime = CTime(1996, 1, 2, 3, 4, 6);
  // want still carries the read-only bit from above, so the call has to change the time of a
  // protected file and leave the bit set.
  CFile::SetStatus("C:\\TEMP\\S.KGM", want);
  ASSERT_TRUE(CFile::GetStatus("C:\\TEMP\\S.KGM", s));
  EXPECT_EQ(s.m_mtime, want.m_mtime);
  EXPECT_TRUE(s.m_attribute & CFile::readOnly);

  // The open file's own status agrees.
  CFile f("C:\\TEMP\\S.KGM", CFile::modeRead);
  CFileStatus open;
  // This overload asks through the open handle and takes no path, yet must give the same time,
  // size and name.
  ASSERT_TRUE(f.GetStatus(open));
  EXPECT_EQ(open.m_mtime, want.m_mtime);
  EXPECT_EQ(open.m_size, 5);
  EXPECT_STREQ(open.m_szFullName, "C:\\TEMP\\S.KGM");
}

TEST_F(FileTest, RemoveAndRenameThrowTheDosError) {
  session.WriteFile("C:\\OLD.KGM", "x");
  CFile::Rename("C:\\OLD.KGM", "C:\\NEW.KGM");
  CFileStatus s;
  EXPECT_TRUE(CFile::GetStatus("C:\\NEW.KGM", s));
  EXPECT_FALSE(CFile::GetStatus("C:\\OLD.KGM", s));

  // Makes the file read-only, so that the first removal below is refused with error 5.
  s.m_attribute = CFile::readOnly;
  s.m_mtime = CTime();
  CFile::SetStatus("C:\\NEW.KGM", s);
  struct {
    const char* path;
    int cause;
    LONG dos;
  } cases[] = {
      {"C:\\NEW.KGM", CFileException::accessDenied, 5},  // read-only
      {"C:\\GONE.KGM", CFileException::fileNotFound, 2},
  };
  // Remove returns nothing, so cause and error are taken from the exception and reset for each
  // path.
  for (auto c : cases) {
    int cause = -1;
    LONG dos = 0;
    TRY {
      CFile::Remove(c.path);
    }
    CATCH(CFileException, e) {
      cause = e->m_cause;
      dos = e->m_lOsError;
    }
    END_CATCH
    EXPECT_EQ(cause, c.cause) << c.path;
    EXPECT_EQ(dos, c.dos) << c.path;
  }
  // Clears the read-only bit. Otherwise the last Remove would throw, this time outside a TRY
  // block.
  s.m_attribute = 0;
  CFile::SetStatus("C:\\NEW.KGM", s);
  CFile::Remove("C:\\NEW.KGM");
  EXPECT_FALSE(CFile::GetStatus("C:\\NEW.KGM", s));
}

TEST_F(FileTest, ArchiveRoundTripsValuesAndMatchesTheByteLayout) {
  // 300 characters are too many for a length of one byte. The archive then writes 0xFF and a WORD:
  // 300 is 0x012C, stored as 2C 01.
  CString longText(static_cast<char>('\xE5'), 300);
  {
    // The inner block closes the file before its bytes are read back.
    CFile f("C:\\AR.DAT", CFile::modeCreate | CFile::modeWrite);
    // The stream is 335 bytes long and the buffer holds 128, so both storing and loading have to
    // pass the end of the buffer.
    CArchive ar(&f, CArchive::store, 128);
    // The casts choose the width: each operator writes exactly the size of its type, low byte
    // first, so 0x1234 becomes 34 12.
    ar << static_cast<BYTE>(0xAB) << static_cast<WORD>(0x1234) << static_cast<LONG>(-2)
       << static_cast<DWORD>(0xCAFEBABE) << 1.5f << -0.25 << CString("Namnl\xF6s") << CString()
       << longText;
    // Writes out what is still in the buffer. It has to happen while the file is open.
    ar.Close();
  }
  std::string bytes = session.ReadFile("C:\\AR.DAT");
  // The length is the sum of the fields, since the literal contains zero bytes: BYTE 1, WORD 2,
  // LONG 4, DWORD 4, float 4, double 8, "Namnlös" with its count 8, the empty string 1 and the
  // long string's prefix 3, in all 35.
  const std::string head(
      "\xAB"
      "\x34\x12"
      "\xFE\xFF\xFF\xFF"
      "\xBE\xBA\xFE\xCA"
      "\x00\x00\xC0\x3F"
      "\x00\x00\x00\x00\x00\x00\xD0\xBF"
      "\x07Namnl\xF6s"
      "\x00"
      "\xFF\x2C\x01",
      1 + 2 + 4 + 4 + 4 + 8 + 8 + 1 + 3);
  ASSERT_EQ(bytes.size(), head.size() + 300);
  EXPECT_EQ(bytes.substr(0, head.size()), head);

  CFile f("C:\\AR.DAT", CFile::modeRead);
  CArchive ar(&f, CArchive::load, 128);
  BYTE b;
  WORD w;
  LONG l;
  DWORD d;
  float fl;
  double db;
  CString s1, s2, s3;
  // The stream holds no type marks, so the values must be loaded in the order and with the types
  // they were stored with.
  ar >> b >> w >> l >> d >> fl >> db >> s1 >> s2 >> s3;
  EXPECT_EQ(b, 0xAB);
  EXPECT_EQ(w, 0x1234);
  EXPECT_EQ(l, -2);
  EXPECT_EQ(d, 0xCAFEBABEu);
  EXPECT_EQ(fl, 1.5f);
  EXPECT_EQ(db, -0.25);
  EXPECT_EQ(s1, "Namnl\xF6s");
  EXPECT_TRUE(s2.IsEmpty());
  EXPECT_EQ(s3, longText);

  // All 335 bytes have been consumed by now, so even a single further byte runs past the end.
  int cause = -1;
  TRY {
    ar >> b;
  }
  CATCH(CArchiveException, e) {
    cause = e->m_cause;
  }
  END_CATCH
  EXPECT_EQ(cause, CArchiveException::endOfFile);
}

TEST_F(FileTest, ArchiveRefusesTheWrongDirection) {
  // The file itself allows writing, so the refusal can come only from the direction of the
  // archive.
  CFile f("C:\\AR2.DAT", CFile::modeCreate | CFile::modeReadWrite);
  CArchive loading(&f, CArchive::load);
  int cause = -1;
  TRY {
    loading << static_cast<BYTE>(1);
  }
  CATCH(CArchiveException, e) {
    cause = e->m_cause;
  }
  END_CATCH
  EXPECT_EQ(cause, CArchiveException::readOnly);
}

}  // namespace

namespace {

class CProfileApp : public CWinApp {};

TEST_F(FileTest, ProfileHelpersAndTheRecentFileListUseTheNamedProfile) {
  CProfileApp app;
  // Sends the profile calls to this file in the Windows directory. The last check of the test
  // makes sure that the recent list did not end up in WIN.INI.
  app.m_pszProfileName = "KGMAKER.INI";
  // Nothing has been written yet, so both reads return the default passed in.
  EXPECT_EQ(app.GetProfileString("Preferences", "LogoBitmapPath", "none"), "none");
  EXPECT_EQ(app.GetProfileInt("Preferences", "RecState", 2), 2u);
  app.WriteProfileInt("Preferences", "RecState", 1);
  app.WriteProfileString("Preferences", "LastMoviePath", "C:\\FILMER");
  EXPECT_EQ(app.GetProfileInt("Preferences", "RecState", 2), 1u);
  EXPECT_EQ(app.GetProfileString("Preferences", "LastMoviePath"), "C:\\FILMER");
  std::string ini = session.ReadFile("C:\\WINDOWS\\KGMAKER.INI");
  // Looks at the file itself, to show that the value reached the disk under the right name.
  EXPECT_NE(ini.find("RecState=1"), std::string::npos);

  // The newest name goes to the front: after B and then A, slot 0 holds A and slot 1 holds B.
  app.AddToRecentFileList("C:\\B.KGM");
  app.AddToRecentFileList("C:\\A.KGM");
  app.SaveStdProfileSettings();
  // A second application object starts with an empty list, so what it shows can only come from the
  // profile.
  CProfileApp again;
  again.m_pszProfileName = "KGMAKER.INI";
  again.LoadStdProfileSettings();
  EXPECT_EQ(again.m_strRecentFiles[0], "C:\\A.KGM");
  EXPECT_EQ(again.m_strRecentFiles[1], "C:\\B.KGM");
  EXPECT_TRUE(again.m_strRecentFiles[2].IsEmpty());
  EXPECT_EQ(session.ReadFile("C:\\WINDOWS\\WIN.INI").find("Recent"), std::string::npos);
}

}  // namespace

namespace {

class CShellApp : public CWinApp {
 public:
  // Makes the protected EnableShellOpen callable from the test.
  void Enable() { EnableShellOpen(); }
};
class CShellDoc : public CDocument {
  DECLARE_DYNCREATE(CShellDoc)
};
IMPLEMENT_DYNCREATE(CShellDoc, CDocument)

std::string Value(const char* key) {
  char buf[256] = {};
  LONG size = sizeof buf;
  if (RegQueryValue(HKEY_CLASSES_ROOT, key, buf, &size) != ERROR_SUCCESS) return "<none>";
  return buf;
}

TEST_F(FileTest, RegistersTheDocumentTypeForTheShellsOpen) {
  static const win16::ModuleDef def{"KGMAKER", nullptr, 0, nullptr, nullptr, nullptr, true};
  CShellApp app;
  // The path registered with the module is the one that must appear in the shell commands.
  app.m_hInstance = win16::kernel::RegisterModule(&def, "C:\\KINO\\KGMAKER.EXE");
  // Frame and view classes can be null, because registering never creates a document.
  auto* tmpl = new CSingleDocTemplate(2, RUNTIME_CLASS(CShellDoc), nullptr, nullptr);
  // The fields are separated by newlines and count by position, so the empty first one must stay.
  // The fifth is the extension, the sixth the registry key and the seventh its description.
  tmpl->m_strDocStrings =
      "\nMervo Kinoglyph\nMervo Kinoglyph Movie 2.0\nKinoglyph Movies (*.kgm)\n.kgm\n"
      "KinoglyphMoviev2\nMervo Kinoglyph Movie 2.0";
  app.AddDocTemplate(tmpl);

  // Before Enable the shell passes the file on the command line as %1, and no ddeexec key is
  // written.
  app.RegisterShellFileTypes();
  EXPECT_EQ(Value("KinoglyphMoviev2"), "Mervo Kinoglyph Movie 2.0");
  EXPECT_EQ(Value("KinoglyphMoviev2\\shell\\open\\command"), "C:\\KINO\\KGMAKER.EXE %1");
  EXPECT_EQ(Value("KinoglyphMoviev2\\shell\\open\\ddeexec"), "<none>");
  EXPECT_EQ(Value(".kgm"), "KinoglyphMoviev2");

  // From here on the program is started with -e and receives the file name through the DDE command
  // instead.
  app.Enable();
  // Lets another type own the extension. Registering again rewrites the commands of the program's
  // own type but must leave this entry alone.
  RegSetValue(HKEY_CLASSES_ROOT, ".kgm", REG_SZ, "OtherType", 0);
  app.RegisterShellFileTypes();
  EXPECT_EQ(Value("KinoglyphMoviev2\\shell\\open\\command"), "C:\\KINO\\KGMAKER.EXE -e");
  EXPECT_EQ(Value("KinoglyphMoviev2\\shell\\open\\ddeexec"), "[open(\"%1\")]");
  EXPECT_EQ(Value(".kgm"), "OtherType");
}

}  // namespace

namespace {

class CNoteDoc : public CDocument {
  DECLARE_DYNCREATE(CNoteDoc)
 public:
  CString text;
  WORD count = 0;
  // Counts the calls of DeleteContents, so that a test can tell a document that was emptied from
  // one that was never filled.
  int cleared = 0;
  void DeleteContents() override {
    ++cleared;
    text.Empty();
    count = 0;
  }
  // Storing and loading must name the same fields in the same order. The count is a WORD, which
  // fixes it at two bytes in the file.
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring())
      ar << text << count;
    else
      ar >> text >> count;
  }
};
IMPLEMENT_DYNCREATE(CNoteDoc, CDocument)

TEST_F(FileTest, DocumentsSaveAndOpenThroughTheirSerialize) {
  CWinApp app;
  CNoteDoc doc;
  // The document lives on the stack, so the framework must not delete it.
  doc.m_bAutoDelete = FALSE;
  doc.text = "Bildtext \xE5\xE4\xF6";
  doc.count = 3;
  // Set so that the later check proves that saving cleared the flag.
  doc.SetModifiedFlag();
  ASSERT_TRUE(doc.OnSaveDocument("C:\\NOTE.DAT"));
  EXPECT_FALSE(doc.IsModified());
  // 0x0C is the length 12, then come 12 characters and the WORD 3, in all 15 bytes. The literal is
  // split after \x0C because the B that follows is a hex digit and would be read as part of the
  // escape.
  EXPECT_EQ(session.ReadFile("C:\\NOTE.DAT"), std::string("\x0C" "Bildtext \xE5\xE4\xF6" "\x03\x00", 15));

  CNoteDoc other;
  other.m_bAutoDelete = FALSE;
  ASSERT_TRUE(other.OnOpenDocument("C:\\NOTE.DAT"));
  EXPECT_EQ(other.text, "Bildtext \xE5\xE4\xF6");
  EXPECT_EQ(other.count, 3);
  EXPECT_FALSE(other.IsModified());
  // Opening also sets the path, takes the title from its last part and puts the file into the
  // application's recent list.
  EXPECT_EQ(other.GetPathName(), "C:\\NOTE.DAT");
  EXPECT_EQ(other.GetTitle(), "NOTE.DAT");
  EXPECT_EQ(app.m_strRecentFiles[0], "C:\\NOTE.DAT");

  // A file that ends early is reported and leaves an empty document.
  session.WriteFile("C:\\SHORT.DAT", std::string("\x0C" "Bild", 5));
  // The file promises 12 characters and holds 4. other still has the text of the first document,
  // so an empty text afterwards shows that the failed load was cleaned up. The count is taken here
  // because the earlier open may have raised it.
  int before = other.cleared;
  EXPECT_FALSE(other.OnOpenDocument("C:\\SHORT.DAT"));
  EXPECT_GT(other.cleared, before);
  EXPECT_TRUE(other.text.IsEmpty());
  EXPECT_FALSE(other.OnOpenDocument("C:\\NONE.DAT"));
}

}  // namespace
