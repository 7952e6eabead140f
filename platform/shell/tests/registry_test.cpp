// The registration database: keys, values, handles and the REG.DAT file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "session_fixture.h"
#include "win16.h"
#include "win16/drives.h"
#include "win16/task.h"

namespace {

class RegistryTest : public win16::testing::SessionTest {
 protected:
  // Turns a failed query into "<error>", so that a missing key can't pass for one whose value is
  // empty. Pass rc to see the code itself.
  std::string Query(HKEY key, const char* sub, LONG* rc = nullptr) {
    char buf[256];
    LONG size = sizeof buf;
    LONG r = RegQueryValue(key, sub, buf, &size);
    if (rc) *rc = r;
    return r == ERROR_SUCCESS ? std::string(buf) : std::string("<error>");
  }
  // Ends the session and starts a new one on the same drive folder.
  void Restart() {
    // The reset runs the registry's hook, which drops the tree and its handles, so the next Reg
    // call reads REG.DAT again. The drive has to be mapped before that call for the file to be
    // found.
    win16::kernel::ResetSession();
    win16::dos::MapDrive('C', session.DriveC());
    win16::dos::SetCurrentDrive('C');
  }
  // The bytes on disk, past the tree in memory, to check what a save really wrote.
  std::string RegDat() { return session.ReadFile("C:\\WINDOWS\\REG.DAT"); }
};

TEST_F(RegistryTest, KeysAreBackslashPathsRelativeToAnOpenKey) {
  HKEY app;
  // One call makes both levels, and the handle names the deeper one.
  ASSERT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, "KinoglyphMoviev2\\Preferences", &app), ERROR_SUCCESS);
  // A value belongs to a key, so this makes a subkey RecState below app and sets its text.
  EXPECT_EQ(RegSetValue(app, "RecState", REG_SZ, "3", 1), ERROR_SUCCESS);
  EXPECT_EQ(Query(HKEY_CLASSES_ROOT, "KinoglyphMoviev2\\Preferences\\RecState"), "3");
  // Names ignore case; a leading backslash is relative to the root as well.
  EXPECT_EQ(Query(HKEY_CLASSES_ROOT, "\\KINOGLYPHMOVIEV2\\preferences\\recstate"), "3");
  // Key 0 and no subkey name the root itself.
  HKEY root;
  // A null subkey splits into no names, so the walk ends where it began, and the root gets an
  // ordinary handle that can be closed.
  ASSERT_EQ(RegOpenKey(0, nullptr, &root), ERROR_SUCCESS);
  EXPECT_EQ(Query(root, "KinoglyphMoviev2\\Preferences\\RecState"), "3");
  // A key that was created but never set has an empty value.
  EXPECT_EQ(Query(root, "KinoglyphMoviev2"), "");
  EXPECT_EQ(RegCloseKey(root), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(app), ERROR_SUCCESS);
  // The first close erased the handle, so this close and the set below both fail at the lookup.
  EXPECT_EQ(RegCloseKey(app), ERROR_BADKEY);
  EXPECT_EQ(RegSetValue(app, "X", REG_SZ, "1", 1), ERROR_BADKEY);
}

TEST_F(RegistryTest, ErrorsAreTheCodesOfTheRegistrationDatabase) {
  HKEY key;
  LONG rc;
  EXPECT_EQ(RegOpenKey(HKEY_CLASSES_ROOT, "Missing", &key), ERROR_BADKEY);
  Query(HKEY_CLASSES_ROOT, "Missing\\Deeper", &rc);
  EXPECT_EQ(rc, ERROR_BADKEY);
  // Any type but REG_SZ is turned away before the path is walked, so no key A is left behind for
  // the enumeration below to find.
  EXPECT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "A", 2, "x", 1), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, "Missing"), ERROR_BADKEY);
  // With no subkey the victim is the key itself, here the root, which has no parent to be detached
  // from.
  EXPECT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, nullptr), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegCloseKey(0x7777), ERROR_BADKEY);
  // Nothing of the failed calls was made.
  char name[32];
  EXPECT_EQ(RegEnumKey(HKEY_CLASSES_ROOT, 0, name, sizeof name), ERROR_BADKEY);
}

TEST_F(RegistryTest, QueryCutsTheValueToTheBuffer) {
  std::string longText(200, 'x');
  ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "Long", REG_SZ, longText.c_str(), 200), ERROR_SUCCESS);
  char buf[128];
  LONG size = sizeof buf;
  ASSERT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, "Long", buf, &size), ERROR_SUCCESS);
  // 127 characters and the terminator fill the 128 bytes. The size that comes back counts what was
  // stored, not the 200 the value holds.
  EXPECT_EQ(std::string(buf), std::string(127, 'x'));
  EXPECT_EQ(size, 128);
  // The size is both input and output, so it is set again to the buffer's room before the next
  // query.
  size = sizeof buf;
  ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "Short", REG_SZ, "abc", 3), ERROR_SUCCESS);
  ASSERT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, "Short", buf, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 4);
}

TEST_F(RegistryTest, DeleteTakesTheWholeBranchAndItsHandles) {
  HKEY inner;
  ASSERT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, "A\\B\\C", &inner), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "A\\Keep", REG_SZ, "k", 1), ERROR_SUCCESS);
  // The lower-case path finds B all the same. C goes with it, while Keep, a sibling of B, stays.
  ASSERT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, "a\\b"), ERROR_SUCCESS);
  LONG rc;
  Query(HKEY_CLASSES_ROOT, "A\\B\\C", &rc);
  EXPECT_EQ(rc, ERROR_BADKEY);
  EXPECT_EQ(Query(HKEY_CLASSES_ROOT, "A\\Keep"), "k");
  // With a null subkey this would set the value of C itself. The delete dropped every handle at or
  // below B, so inner is unknown now.
  EXPECT_EQ(RegSetValue(inner, nullptr, REG_SZ, "x", 1), ERROR_BADKEY);
  EXPECT_EQ(RegCloseKey(inner), ERROR_BADKEY);
}

TEST_F(RegistryTest, EnumListsSubkeysInTheOrderTheyWereMade) {
  for (const char* n : {"Zeta", "Alpha", "Mid"}) {
    std::string path = std::string("Types\\") + n;
    // The first pass also makes Types. The size of 0 does no harm, since the value is read up to
    // its terminator.
    ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, path.c_str(), REG_SZ, n, 0), ERROR_SUCCESS);
  }
  HKEY types;
  ASSERT_EQ(RegOpenKey(HKEY_CLASSES_ROOT, "Types", &types), ERROR_SUCCESS);
  std::string names;
  char name[32];
  DWORD i = 0;
  // ERROR_BADKEY is also how the list ends: three subkeys answer to 0, 1 and 2, and index 3 fails.
  while (RegEnumKey(types, i, name, sizeof name) == ERROR_SUCCESS) {
    names += std::string(name) + ";";
    ++i;
  }
  EXPECT_EQ(names, "Zeta;Alpha;Mid;");
  EXPECT_EQ(RegEnumKey(types, 3, name, sizeof name), ERROR_BADKEY);
  RegCloseKey(types);
}

TEST_F(RegistryTest, TheDatabaseSurvivesARestartOfTheSession) {
  // A value with bytes the file form must escape: Windows-1252 letters,
  // "=", "%", a backslash and a line break.
  const char* odd = "S\xE4kert = 100%\\n\r\nslut";
  // The key's name holds "=" too. It is written as %3D, so the first bare "=" on the line still
  // parts path from value.
  ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "App\\K\xF6r=1", REG_SZ, odd, 0), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "App\\Empty", REG_SZ, "", 0), ERROR_SUCCESS);
  HKEY open;
  // Left open across the restart on purpose, to show below that the new session does not know it.
  ASSERT_EQ(RegOpenKey(HKEY_CLASSES_ROOT, "App", &open), ERROR_SUCCESS);
  Restart();
  EXPECT_EQ(Query(HKEY_CLASSES_ROOT, "App\\K\xF6r=1"), odd);
  EXPECT_EQ(Query(HKEY_CLASSES_ROOT, "App\\Empty"), "");
  // Handles belong to the session that opened them.
  EXPECT_EQ(RegCloseKey(open), ERROR_BADKEY);
  // No temporary file is left beside the database.
  for (const auto& e : std::filesystem::directory_iterator(session.Host("C:\\WINDOWS")))
    EXPECT_EQ(e.path().filename().string().find("REG.DAT."), std::string::npos) << e.path();
}

TEST_F(RegistryTest, ReadsAHandWrittenDatabase) {
  // The file must be in place before the first Reg call, because a session loads the database only
  // once.
  session.WriteFile("C:\\WINDOWS\\REG.DAT",
                    "WIN16 REGISTRATION DATABASE 1\n"
                    "\\.kgm=KinoglyphMoviev2\n"
                    "\\KinoglyphMoviev2=Kinoglyph-film\n"
                    "\\KinoglyphMoviev2\\shell\\open\\command=C:\\KG\\KGMAKER.EXE %251\n"
                    "\\KinoglyphMoviev2\\Ett%3Dnamn=%E5%E4%F6\n");
  EXPECT_EQ(Query(HKEY_CLASSES_ROOT, ".KGM"), "KinoglyphMoviev2");
  // No line names shell or open on its own. Reading the command line makes them on the way, with
  // empty values.
  EXPECT_EQ(Query(HKEY_CLASSES_ROOT, "KinoglyphMoviev2\\shell"), "");
  // %25 stands for the percent sign alone, so %251 reads as %1.
  EXPECT_EQ(Query(HKEY_CLASSES_ROOT, "KinoglyphMoviev2\\shell\\open\\command"),
            "C:\\KG\\KGMAKER.EXE %1");
  EXPECT_EQ(Query(HKEY_CLASSES_ROOT, "KinoglyphMoviev2\\Ett=namn"), "\xE5\xE4\xF6");
  // Written back in the same form, parents first.
  ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, ".kgm", REG_SZ, "Other", 0), ERROR_SUCCESS);
  // A save writes the whole tree, so shell and open now have lines of their own. The other keys
  // keep the order they were read in.
  EXPECT_EQ(RegDat(),
            "WIN16 REGISTRATION DATABASE 1\n"
            "\\.kgm=Other\n"
            "\\KinoglyphMoviev2=Kinoglyph-film\n"
            "\\KinoglyphMoviev2\\shell=\n"
            "\\KinoglyphMoviev2\\shell\\open=\n"
            "\\KinoglyphMoviev2\\shell\\open\\command=C:\\KG\\KGMAKER.EXE %251\n"
            "\\KinoglyphMoviev2\\Ett%3Dnamn=%E5%E4%F6\n");
}

TEST_F(RegistryTest, ADamagedDatabaseIsReportedAndNeverOverwritten) {
  // The last line has no leading backslash, which makes the whole file bad. Good is not served
  // either, though its line was read first.
  const std::string damaged = "WIN16 REGISTRATION DATABASE 1\n\\Good=1\nno backslash here\n";
  session.WriteFile("C:\\WINDOWS\\REG.DAT", damaged);
  HKEY key;
  EXPECT_EQ(RegOpenKey(HKEY_CLASSES_ROOT, "Good", &key), ERROR_BADDB);
  EXPECT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "New", REG_SZ, "x", 1), ERROR_BADDB);
  EXPECT_EQ(RegDat(), damaged);
}

TEST_F(RegistryTest, AChangeThatCannotBeWrittenIsUndone) {
  // This also loads the tree into memory, which is why Kept can still be queried once the
  // directory is gone.
  ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "Kept", REG_SZ, "old", 0), ERROR_SUCCESS);
  // Without the Windows directory the database cannot be written.
  std::filesystem::remove_all(session.Host("C:\\WINDOWS"));
  EXPECT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "Kept", REG_SZ, "new", 0), ERROR_CANTWRITE);
  // Two keys are made before the save fails. Undoing the topmost, Fresh, takes Branch with it.
  EXPECT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "Fresh\\Branch", REG_SZ, "x", 0), ERROR_CANTWRITE);
  HKEY key;
  EXPECT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, "Made", &key), ERROR_CANTWRITE);
  // The key is taken out of the tree before the save and put back at its old place when that
  // fails.
  EXPECT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, "Kept"), ERROR_CANTWRITE);
  EXPECT_EQ(Query(HKEY_CLASSES_ROOT, "Kept"), "old");
  LONG rc;
  Query(HKEY_CLASSES_ROOT, "Fresh", &rc);
  EXPECT_EQ(rc, ERROR_BADKEY);
  Query(HKEY_CLASSES_ROOT, "Made", &rc);
  EXPECT_EQ(rc, ERROR_BADKEY);
}

TEST_F(RegistryTest, DeepOrLongKeysAreRefusedWithoutHarm) {
  // One path of 60,000 levels, and a REG.DAT line of 50,000.
  std::string deep;
  for (int i = 0; i < 60000; ++i) deep += "a\\";
  HKEY key;
  // Each level costs two characters, so level 128 passes the limit of 255. The length is checked
  // before anything is made, so not even the first "a" appears.
  EXPECT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, deep.c_str(), &key), ERROR_BADKEY);
  EXPECT_EQ(RegSetValue(HKEY_CLASSES_ROOT, deep.c_str(), REG_SZ, "x", 0), ERROR_BADKEY);
  EXPECT_EQ(Query(HKEY_CLASSES_ROOT, "a"), "<error>");

  // The limit counts from the root, also below an open key.
  std::string name254(254, 'k');
  // With its backslash the name takes exactly 255, the longest path allowed. Adding "x" below
  // would make 257.
  ASSERT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, name254.c_str(), &key), ERROR_SUCCESS);
  HKEY child;
  EXPECT_EQ(RegCreateKey(key, "x", &child), ERROR_BADKEY);
  // The leading backslash adds no name, so this sets the key opened above and its length is not
  // counted twice.
  EXPECT_EQ(RegSetValue(HKEY_CLASSES_ROOT, ("\\" + name254).c_str(), REG_SZ, "v", 0), ERROR_SUCCESS);
  EXPECT_EQ(Query(key, nullptr), "v");
  RegCloseKey(key);

  std::string line = "WIN16 REGISTRATION DATABASE 1\n";
  for (int i = 0; i < 50000; ++i) line += "\\a";
  line += "=v\n";
  // The tree in memory does not notice the new file. Only the restart makes it be read.
  session.WriteFile("C:\\WINDOWS\\REG.DAT", line);
  Restart();
  // The path of 100,000 characters is over the 765 that 255 escaped bytes can take, so it is
  // refused before any key is made.
  EXPECT_EQ(RegOpenKey(HKEY_CLASSES_ROOT, "a", &key), ERROR_BADDB);
  EXPECT_EQ(RegDat(), line);
}

TEST_F(RegistryTest, KeysNearTheLimitAreWrittenAndReadBack) {
  std::string path;
  for (int i = 0; i < 127; ++i) path += "\\a";  // 254 characters
  ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, path.c_str(), REG_SZ, "bottom", 0), ERROR_SUCCESS);
  // A second top-level key after the deep branch: the writer must cut its path back to the root,
  // or "b" would land below the last "a".
  ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "b", REG_SZ, "side", 0), ERROR_SUCCESS);
  Restart();
  EXPECT_EQ(Query(HKEY_CLASSES_ROOT, path.c_str()), "bottom");
  EXPECT_EQ(Query(HKEY_CLASSES_ROOT, "b"), "side");
}

}  // namespace
