// Resources compiled from testres/testres.rc: lookups, loading, LoadString,
// and each template's bytes against the Windows 3.1 layout built by hand.
#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "session_fixture.h"
#include "testres/testres.h"
#include "win16.h"
#include "win16/faults.h"
#include "win16/resource.h"

namespace {

// Little-endian bytes, written out field by field.
class Expect {
 public:
  // Values are ints, so bytes above 0x7F can be listed without a cast; each is cut to its low 8
  // bits.
  Expect& B(std::initializer_list<int> v) {
    for (int b : v) d_.push_back(static_cast<BYTE>(b));
    return *this;
  }
  // Low byte first, so 0x4080 becomes 80 40.
  Expect& W(std::initializer_list<int> v) {
    for (int w : v) B({w & 0xFF, (w >> 8) & 0xFF});
    return *this;
  }
  // Low word first: 0x80C000C0 goes out as C0 00 C0 80.
  Expect& D(DWORD v) { return W({static_cast<int>(v & 0xFFFF), static_cast<int>(v >> 16)}); }
  // The NUL is written even for an empty string, so S("") adds one zero byte, which stands for an
  // absent menu, class or text in the layouts below.
  Expect& S(const std::string& s) {
    for (char c : s) d_.push_back(static_cast<BYTE>(c));
    d_.push_back(0);
    return *this;
  }
  std::vector<BYTE> bytes() const { return d_; }

 private:
  std::vector<BYTE> d_;
};

class ResourcesTest : public win16::testing::SessionTest {
 protected:
  void SetUp() override {
    std::string path = session.InstallModule("TESTRES.DLL", "C:\\KINO");
    module = LoadLibrary(path.c_str());
    // Values below 32 are LoadLibrary error codes; a failure here keeps the test body from
    // running.
    ASSERT_GT(module, 32);
  }
  // Finds, loads, locks, copies, unlocks and frees, so no load is left behind. A missing resource
  // fails the test but returns no bytes, so the caller's comparison still runs.
  std::vector<BYTE> Bytes(LPCSTR name, LPCSTR type) {
    HRSRC r = FindResource(module, name, type);
    EXPECT_NE(r, 0) << "resource missing";
    if (!r) return {};
    HGLOBAL h = LoadResource(module, r);
    const BYTE* p = static_cast<const BYTE*>(LockResource(h));
    // Copied while the block is locked, since the pointer must not be used after the unlock and
    // free.
    std::vector<BYTE> out(p, p + SizeofResource(module, r));
    UnlockResource(h);
    FreeResource(h);
    return out;
  }
  // A fixture that can't be opened yields an empty vector, not an error.
  static std::vector<BYTE> FileBytes(const std::string& relative) {
    std::ifstream in(std::string(WIN16_TEST_SOURCE_DIR) + "/testres/" + relative, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
  }
  HINSTANCE module = 0;
};

TEST_F(ResourcesTest, FindByIdNameAndNumberString) {
  EXPECT_NE(FindResource(module, MAKEINTRESOURCE(IDD_ABOUT), RT_DIALOG), 0);
  // "#100" is the text form of ordinal 100, so both must reach the same entry.
  EXPECT_EQ(FindResource(module, "#100", RT_DIALOG), FindResource(module, MAKEINTRESOURCE(100), RT_DIALOG));
  EXPECT_NE(FindResource(module, "sndprefs", RT_DIALOG), 0);
  EXPECT_NE(FindResource(module, "logo", "#2"), 0);
  EXPECT_NE(FindResource(module, "InstallData", "text"), 0);
  EXPECT_EQ(FindResource(module, MAKEINTRESOURCE(IDD_ABOUT), RT_MENU), 0);
  EXPECT_EQ(FindResource(module, "NOSUCH", RT_DIALOG), 0);
  EXPECT_EQ(FindResource(module, MAKEINTRESOURCE(101), RT_DIALOG), 0);
  EXPECT_EQ(FindResource(0, MAKEINTRESOURCE(IDD_ABOUT), RT_DIALOG), 0);
  EXPECT_EQ(Bytes("INSTALLDATA", "TEXT"), FileBytes("fixtures/install.dat"));
}

TEST_F(ResourcesTest, LoadSharesOneBlockUntilEveryLoadIsFreed) {
  HRSRC r = FindResource(module, MAKEINTRESOURCE(7), RT_RCDATA);
  size_t before = win16::faults::LiveGlobalBlocks();
  HGLOBAL a = LoadResource(module, r);
  HGLOBAL b = LoadResource(module, r);
  ASSERT_NE(a, 0);
  EXPECT_EQ(a, b);
  // RCDATA 7 holds a word, a doubleword, two characters and a word: 2 + 4 + 2 + 2 = 10 bytes.
  EXPECT_EQ(GlobalSize(a), 10u);
  EXPECT_EQ(win16::faults::LiveGlobalBlocks(), before + 1);
  // FreeResource returns FALSE on success. This call only lowers the load count; the next one
  // brings it to zero and releases the block.
  EXPECT_FALSE(FreeResource(a));
  EXPECT_EQ(win16::faults::LiveGlobalBlocks(), before + 1);
  EXPECT_FALSE(FreeResource(b));
  EXPECT_EQ(win16::faults::LiveGlobalBlocks(), before);
  EXPECT_TRUE(FreeResource(a));
  // With the block gone, the next load has to allocate again and meets the injected failure.
  win16::faults::FailNthGlobalAlloc(1);
  EXPECT_EQ(LoadResource(module, r), 0);
  EXPECT_EQ(Bytes(MAKEINTRESOURCE(7), RT_RCDATA), Expect().W({1}).D(2).B({'a', 'b'}).W({0x10}).bytes());
}

TEST_F(ResourcesTest, LoadStringCopiesCutsAndMisses) {
  char buf[64];
  EXPECT_EQ(LoadString(module, IDS_HELLO, buf, sizeof(buf)), 11);
  EXPECT_STREQ(buf, "Hej v\xE4rlden");  // converted to Windows-1252
  EXPECT_EQ(LoadString(module, IDS_TAB, buf, sizeof(buf)), 10);
  EXPECT_STREQ(buf, "a\tb\n\"q\"\\AB");
  EXPECT_EQ(LoadString(module, IDS_LAST, buf, sizeof(buf)), 5);
  EXPECT_STREQ(buf, "sista");
  EXPECT_EQ(LoadString(module, IDS_FRAMEWORK, buf, sizeof(buf)), 17);
  EXPECT_STREQ(buf, "&Uppdatera\tCtrl+S");
  EXPECT_EQ(LoadString(module, IDS_HELLO, buf, 4), 3);
  EXPECT_STREQ(buf, "Hej");
  // 256 and 259 fall in the same block of 16 as IDS_HELLO but are empty there; 300 and 65535
  // belong to other blocks. A miss also empties the buffer.
  for (UINT missing : {256u, 259u, 300u, 65535u}) {
    buf[0] = 'x';
    EXPECT_EQ(LoadString(module, missing, buf, sizeof(buf)), 0) << missing;
    EXPECT_EQ(buf[0], 0) << missing;
  }
}

// Strings are stored 16 to a block, each as a length byte and its characters with no NUL. Ids 256
// to 271 share block (257 >> 4) + 1 = 17. Unused ids keep a zero length, so the position still
// gives the id.
TEST_F(ResourcesTest, StringBlockLayout) {
  Expect e;
  e.B({0});
  e.B({11}).B({'H', 'e', 'j', ' ', 'v', 0xE4, 'r', 'l', 'd', 'e', 'n'});
  e.B({10}).B({'a', '\t', 'b', '\n', '"', 'q', '"', '\\', 'A', 'B'});
  for (int i = 3; i < 15; ++i) e.B({0});
  e.B({5}).B({'s', 'i', 's', 't', 'a'});
  EXPECT_EQ(Bytes(MAKEINTRESOURCE((IDS_HELLO >> 4) + 1), RT_STRING), e.bytes());
}

// After the header, each control has position, size, id, style, class, text and a trailing count
// byte. A class is either one byte from 0x80 up or a string such as KgMeter.
TEST_F(ResourcesTest, DialogTemplateLayout) {
  Expect about;
  about.D(0x80C000C0).B({5}).W({10, 20, 180, 60}).S("").S("").S("Om Kinoglyph").W({8}).S("MS Sans Serif");
  about.W({65, 40, 50, 14, 1}).D(0x50010001).B({0x80}).S("OK").B({0});
  about.W({5, 5, 100, 8, 0xFFFF}).D(0x50020000).B({0x82}).S("Version 1.0").B({0});
  about.W({5, 20, 100, 12, IDC_NAME}).D(0x50010080).B({0x81}).S("").B({0});
  about.W({110, 20, 60, 12, IDC_METER}).D(0x50800000).S("KgMeter").S("").B({0});
  // 0xFF announces a number in place of text, here 2.
  about.W({150, 5, 0, 0, 0xFFFF}).D(0x50000003).B({0x82}).B({0xFF}).W({2}).B({0});
  EXPECT_EQ(Bytes(MAKEINTRESOURCE(IDD_ABOUT), RT_DIALOG), about.bytes());

  Expect prefs;
  prefs.D(0x80880000).B({1}).W({0, 0, 100, 50}).B({0xFF}).W({IDM_MAIN}).S("").S("");
  prefs.W({1, 2, 3, 4, 300}).D(0x50010003).B({0x85}).S("").B({0});
  EXPECT_EQ(Bytes("SNDPREFS", RT_DIALOG), prefs.bytes());
}

TEST_F(ResourcesTest, MenuAndAcceleratorLayout) {
  Expect menu;
  menu.W({0, 0});
  // A popup has no id word and its items follow directly. 0x80 in the flags marks the last item of
  // a level, so Exit closes the popup and Help the menu bar.
  menu.W({0x0010}).S("&Arkiv");
  menu.W({0x0000, IDM_OPEN}).S("&\xD6ppna...\tCtrl+O");
  menu.W({0x0000, 0}).S("");
  menu.W({0x0081, IDM_EXIT}).S("&Avsluta");
  menu.W({0x4080, IDM_HELP}).S("&Hj\xE4lp");
  EXPECT_EQ(Bytes(MAKEINTRESOURCE(IDM_MAIN), RT_MENU), menu.bytes());

  // Entries take five bytes: flags, key and command. No count is stored; 0x80 on the last one ends
  // the table.
  Expect accel;
  accel.B({0x00}).W({3, IDM_COPY});
  accel.B({0x01}).W({0x70, IDM_HELP});
  accel.B({0x0D}).W({'O', IDM_OPEN});
  accel.B({0x80}).W({'a', IDM_EXIT});
  EXPECT_EQ(Bytes(MAKEINTRESOURCE(IDA_MAIN), RT_ACCELERATOR), accel.bytes());
}

TEST_F(ResourcesTest, BitmapIconAndCursorLayout) {
  std::vector<BYTE> bmp = FileBytes("fixtures/tiny.bmp");
  ASSERT_GT(bmp.size(), 14u);
  EXPECT_EQ(Bytes("LOGO", RT_BITMAP), std::vector<BYTE>(bmp.begin() + 14, bmp.end()));

  std::vector<BYTE> ico = FileBytes("fixtures/tiny.ico");
  // Skips the 6-byte icon directory and its single 16-byte entry.
  std::vector<BYTE> image(ico.begin() + 22, ico.end());
  ASSERT_EQ(image.size(), 56u);
  // The group names image 1; planes and bit count come from the image.
  EXPECT_EQ(Bytes(MAKEINTRESOURCE(2), RT_GROUP_ICON),
            Expect().W({0, 1, 1}).B({1, 1, 0, 0}).W({1, 1}).D(56).W({1}).bytes());
  EXPECT_EQ(Bytes(MAKEINTRESOURCE(1), RT_ICON), image);

  // The height is 2 for a one-pixel cursor because both masks count, and 60 is the 56-byte image
  // plus a 4-byte hotspot.
  EXPECT_EQ(Bytes(MAKEINTRESOURCE(207), RT_GROUP_CURSOR),
            Expect().W({0, 2, 1}).W({1, 2, 1, 1}).D(60).W({1}).bytes());
  std::vector<BYTE> cursor = Expect().W({3, 5}).bytes();
  cursor.insert(cursor.end(), image.begin(), image.end());
  EXPECT_EQ(Bytes(MAKEINTRESOURCE(1), RT_CURSOR), cursor);
}

}  // namespace
