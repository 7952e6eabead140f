// VER: version resources of modules, and VerInstallFile's copies, its
// expansion of compressed files and its result bits.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "session_fixture.h"
#include "win16.h"
#include "win16/faults.h"
#include "win16/module.h"
#include "win16/ver.h"

namespace fs = std::filesystem;

namespace {

// A VS_VERSION_INFO block as the resource holds it: size, value size, the
// key padded to 4 bytes, the 52-byte fixed part, then child blocks.
std::vector<BYTE> VersionBlock(DWORD ms, DWORD ls, DWORD fileType, bool withChild = false) {
  std::vector<BYTE> b;
  // Words are written low byte first, as ParseBlock reads them.
  auto w16 = [&b](DWORD v) { b.push_back(BYTE(v)), b.push_back(BYTE(v >> 8)); };
  auto w32 = [&](DWORD v) { w16(v & 0xFFFF), w16(v >> 16); };
  auto key = [&b](const char* k) {
    for (const char* p = k; *p; ++p) b.push_back(BYTE(*p));
    // Padding goes by the length of the whole buffer, not of the key. The root key ends at 4 + 15
    // + 1 = 20 bytes, which is already aligned, so the fixed part starts at offset 20.
    b.push_back(0);
    while (b.size() % 4) b.push_back(0);
  };
  // The size is not known yet and is filled in at the end; 52 is the thirteen DWORDs written
  // below.
  w16(0), w16(52);
  key("VS_VERSION_INFO");
  for (DWORD v : {DWORD(0xFEEF04BD), DWORD(0x00010000), ms, ls, ms, ls, DWORD(0x3F), DWORD(0), DWORD(1),
                  fileType, DWORD(0), DWORD(0), DWORD(0)})
    w32(v);
  if (withChild) {
    size_t start = b.size();
    w16(0), w16(4);
    key("VarFileInfo");
    w32(0x04E4041D);
    // The child takes 4 + 12 + 4 = 20 bytes, so its size fits the low byte and the high one stays
    // 0.
    b[start] = BYTE(b.size() - start);
  }
  // The root's size covers its children, so it is written last: 72 bytes without the child, 92
  // with it.
  b[0] = BYTE(b.size()), b[1] = BYTE(b.size() >> 8);
  return b;
}

// A module definition with a single version resource. def points to table, table to resource and
// resource to the bytes of version, all inside this object, so it must stay in place and outlive
// its registration; a copy would still point into the first one.
struct FakeModule {
  std::vector<BYTE> version;
  win16::ResourceDef resource{};
  win16::ResourceTable table{};
  win16::ModuleDef def{};
  FakeModule(const char* name, std::vector<BYTE> v) : version(std::move(v)) {
    // The type is given by number with a null type name, because VersionResource passes over
    // resources that have a name.
    resource = {16, nullptr, 1, nullptr, version.data(), static_cast<DWORD>(version.size())};
    table = {&resource, 1};
    def = {name, nullptr, 0, &table, nullptr, nullptr, false};
  }
};

// Prepares a source and a destination directory, and keeps the name and length that the latest
// Install call gave back.
class VerTest : public win16::testing::SessionTest {
 protected:
  void SetUp() override {
    fs::create_directories(session.Host("C:\\") + "/SRC");
    fs::create_directories(session.Host("C:\\") + "/DST");
    session.WriteFile("C:\\SRC\\A.DLL", "new bytes");
  }
  // Puts both disk settings back to 0, so that a test which stops early does not hand its limit to
  // the next one.
  void TearDown() override {
    win16::faults::SetFreeDiskSpace(0);
    win16::faults::SetWriteLimit(0);
  }
  // Installs under the same name as the source. The length is set anew each time, because
  // VerInstallFile reads it as the room in temp and then overwrites it.
  DWORD Install(UINT flags, const char* name = "A.DLL", const char* dest = "C:\\DST") {
    temp[0] = 0;
    tempLength = sizeof temp;
    return VerInstallFile(flags, name, name, "C:\\SRC", dest, nullptr, temp, &tempLength);
  }
  // Looks at the host directory itself, so a temporary file is found even when the call did not
  // report it.
  std::vector<std::string> TempFiles() {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(session.Host("C:\\DST")))
      if (e.path().extension() == ".TMP") out.push_back(e.path().filename().string());
    return out;
  }
  // Binary mode keeps the bytes of the compressed fixture unchanged.
  std::string Fixture(const char* name) {
    std::ifstream in(fs::path(WIN16_TEST_SOURCE_DIR) / "fixtures" / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  char temp[80] = {};
  UINT tempLength = 0;
};

TEST_F(VerTest, InstallsThroughATemporaryFileRenamedIntoPlace) {
  session.WriteFile("C:\\DST\\A.DLL", "old bytes");
  EXPECT_EQ(Install(VIFF_DONTDELETEOLD), 0u);
  EXPECT_EQ(session.ReadFile("C:\\DST\\A.DLL"), "new bytes");
  EXPECT_TRUE(TempFiles().empty());
  // The length went in as the size of temp; zero coming back means that no temporary name was left
  // to report.
  EXPECT_EQ(tempLength, 0);
}

TEST_F(VerTest, TheInstalledFileKeepsTheSourcesDateAndTime) {
  session.WriteFile("C:\\SRC\\HELLO.TX_", Fixture("hello.tx_"));
  // More than a year back, so the time of the installation cannot pass for the kept one.
  const auto then = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  for (const char* name : {"A.DLL", "HELLO.TX_"}) fs::last_write_time(session.Host(std::string("C:\\SRC\\") + name), then);
  // The second file is asked for by its full name, though only HELLO.TX_ exists in the source
  // directory.
  for (const char* name : {"A.DLL", "HELLO.TXT"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(Install(0, name), 0u);
    auto kept = fs::last_write_time(session.Host(std::string("C:\\DST\\") + name));
    // DOS times count in two seconds.
    EXPECT_LE(kept, then);
    // Rounding down to an even second loses less than two seconds, so three is margin enough.
    EXPECT_GT(kept, then - std::chrono::seconds(3));
  }
}

TEST_F(VerTest, ExpandsACompressedSourceFoundByItsUnderscoreName) {
  session.WriteFile("C:\\SRC\\HELLO.TX_", Fixture("hello.tx_"));
  // HELLO.TXT is absent from the source directory, so the last character is replaced and HELLO.TX_
  // is opened instead.
  EXPECT_EQ(Install(0, "HELLO.TXT"), 0u);
  EXPECT_EQ(session.ReadFile("C:\\DST\\HELLO.TXT"), Fixture("hello.txt"));
  EXPECT_EQ(Fixture("hello.txt").size(), 83u);
}

TEST_F(VerTest, ReportsWhyAFileWasNotPutInPlace) {
  struct Case {
    const char* what;
    std::function<void(win16::testing::TempSession&)> arrange;
    const char* name;
    const char* dest;
    DWORD bits;
    bool tempLeft;
  };
  // Lives outside the cases so that the file opened by one of them stays open during Install and
  // can be closed after the checks.
  HFILE held = HFILE_ERROR;
  // The two disk cases give the same bits by different routes. With 4 bytes free, the nine of "new
  // bytes" are refused before a temporary file is made; with the write limit of 3, the copy fails
  // midway and its temporary file is deleted.
  const Case cases[] = {
      {"no source", [](auto&) {}, "B.DLL", "C:\\DST", VIF_CANNOTREADSRC, false},
      {"no destination directory", [](auto&) {}, "A.DLL", "C:\\NONE", VIF_CANNOTCREATE, false},
      {"a path for a name", [](auto&) {}, "..\\A.DLL", "C:\\DST", VIF_CANNOTREADSRC, false},
      {"write-protected",
       [](auto& s) {
         // The file has to be written before it is made read-only.
         s.WriteFile("C:\\DST\\A.DLL", "old");
         win16::dos::SetAttributes("C:\\DST\\A.DLL", win16::dos::kAttrReadOnly);
       },
       "A.DLL", "C:\\DST", VIF_WRITEPROT | VIF_TEMPFILE, true},
      {"open by a task",
       [&held](auto& s) {
         s.WriteFile("C:\\DST\\A.DLL", "old");
         held = _lopen("C:\\DST\\A.DLL", OF_READ);
       },
       "A.DLL", "C:\\DST", VIF_FILEINUSE | VIF_TEMPFILE, true},
      {"no room", [](auto&) { win16::faults::SetFreeDiskSpace(4); }, "A.DLL", "C:\\DST", VIF_OUTOFSPACE, false},
      {"disk full while writing", [](auto&) { win16::faults::SetWriteLimit(3); }, "A.DLL", "C:\\DST",
       VIF_OUTOFSPACE, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : fs::directory_iterator(session.Host("C:\\DST"))) {
      // The write-protected case leaves a read-only A.DLL, so its rights are restored before it is
      // removed.
      fs::permissions(e.path(), fs::perms::owner_all);
      fs::remove(e.path());
    }
    c.arrange(session);
    EXPECT_EQ(Install(VIFF_DONTDELETEOLD, c.name, c.dest), c.bits);
    std::vector<std::string> temps = TempFiles();
    EXPECT_EQ(temps.size(), c.tempLeft ? 1u : 0u);
    if (c.tempLeft) {
      // A refused installation leaves a complete copy under the reported name and the old file
      // untouched.
      EXPECT_EQ(temps[0], temp);
      EXPECT_EQ(session.ReadFile(std::string("C:\\DST\\") + temp), "new bytes");
      EXPECT_EQ(session.ReadFile("C:\\DST\\A.DLL"), "old");
    }
    // Left open, the handle would make A.DLL count as in use in the following cases.
    if (held != HFILE_ERROR) _lclose(held);
    held = HFILE_ERROR;
    win16::faults::SetFreeDiskSpace(0);
    win16::faults::SetWriteLimit(0);
  }
}

TEST_F(VerTest, AShortNameBufferIsReported) {
  session.WriteFile("C:\\DST\\A.DLL", "old");
  win16::dos::SetAttributes("C:\\DST\\A.DLL", win16::dos::kAttrReadOnly);
  // Four bytes cannot hold the name, so nothing is copied, and the length comes back as the room
  // needed.
  char small[4] = {};
  UINT length = sizeof small;
  DWORD r = VerInstallFile(0, "A.DLL", "A.DLL", "C:\\SRC", "C:\\DST", nullptr, small, &length);
  EXPECT_EQ(r, VIF_WRITEPROT | VIF_TEMPFILE | VIF_BUFFTOOSMALL);
  EXPECT_EQ(length, 12);  // "VER0001.TMP" and its NUL
}

TEST_F(VerTest, ANewerInstalledVersionIsKeptUnlessForced) {
  session.WriteFile("C:\\SRC\\V.DLL", "version 1");
  session.WriteFile("C:\\DST\\V.DLL", "version 2");
  // The files hold plain text; their versions come from modules registered under the same paths,
  // which VersionResource asks before it would open a file. The upper half of the first number is
  // the major version, so these are 1.0, 2.0 and 3.0.
  FakeModule older("VOLD", VersionBlock(0x00010000, 0, 2));
  FakeModule newer("VNEW", VersionBlock(0x00020000, 0, 2));
  FakeModule other("VOTHER", VersionBlock(0x00030000, 0, 1));
  HINSTANCE src = win16::kernel::RegisterModule(&older.def, "C:\\SRC\\V.DLL");
  HINSTANCE dst = win16::kernel::RegisterModule(&newer.def, "C:\\DST\\V.DLL");
  ASSERT_TRUE(src && dst);
  EXPECT_EQ(Install(0, "V.DLL"), VIF_SRCOLD | VIF_MISMATCH | VIF_TEMPFILE);
  EXPECT_EQ(session.ReadFile("C:\\DST\\V.DLL"), "version 2");
  // The refused copy is removed while temp still names it, since the next Install clears temp.
  fs::remove(session.Host("C:\\DST\\") + temp);
  // Forced, the old version goes in once nothing holds the file.
  EXPECT_EQ(Install(VIFF_FORCEINSTALL, "V.DLL"), VIF_FILEINUSE | VIF_TEMPFILE);
  fs::remove(session.Host("C:\\DST\\") + temp);
  // Forcing skips the version comparison but not the check for use, so the module has to be freed
  // before its file can be replaced.
  FreeLibrary(dst);
  EXPECT_EQ(Install(VIFF_FORCEINSTALL, "V.DLL"), 0u);
  EXPECT_EQ(session.ReadFile("C:\\DST\\V.DLL"), "version 1");
  // Another kind of file is a mismatch too.
  session.WriteFile("C:\\DST\\V.DLL", "version 3");
  // Version 3.0 against 1.0 sets the old-source bit and type 1 against 2 the type bit; either one
  // adds the mismatch bit.
  HINSTANCE third = win16::kernel::RegisterModule(&other.def, "C:\\DST\\V.DLL");
  EXPECT_EQ(Install(0, "V.DLL"), VIF_SRCOLD | VIF_DIFFTYPE | VIF_MISMATCH | VIF_TEMPFILE);
  FreeLibrary(third);
  FreeLibrary(src);
}

TEST_F(VerTest, VersionInfoOfAModuleAndItsBlocks) {
  session.WriteFile("C:\\SRC\\V.DLL", "x");
  FakeModule mod("VINFO", VersionBlock(0x00020001, 0x00030004, 2, true));
  HINSTANCE h = win16::kernel::RegisterModule(&mod.def, "C:\\SRC\\V.DLL");
  // Starts at a value other than zero, so the check below shows that the call clears it.
  DWORD handle = 7;
  DWORD size = GetFileVersionInfoSize("C:\\SRC\\V.DLL", &handle);
  EXPECT_EQ(size, mod.version.size());
  EXPECT_EQ(handle, 0u);
  std::vector<BYTE> data(size);
  ASSERT_TRUE(GetFileVersionInfo("C:\\SRC\\V.DLL", 0, size, data.data()));
  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValue(data.data(), "\\", &value, &length));
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  auto* fixed = static_cast<VS_FIXEDFILEINFO*>(value);
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00020001u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00030004u);
  // The key is stored as VarFileInfo, so this also shows that names are compared without regard to
  // case.
  ASSERT_TRUE(VerQueryValue(data.data(), "\\varfileinfo", &value, &length));
  EXPECT_EQ(length, 4u);
  EXPECT_EQ(*static_cast<DWORD*>(value), 0x04E4041Du);
  EXPECT_FALSE(VerQueryValue(data.data(), "\\StringFileInfo", &value, &length));
  EXPECT_EQ(GetFileVersionInfoSize("C:\\SRC\\A.DLL", &handle), 0u);  // no module file
  FreeLibrary(h);
}

}  // namespace
