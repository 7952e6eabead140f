// Group files: bytes laid out by hand read back, what the writer makes
// checked field by field, round trips, and damaged files refused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "group_file.h"

namespace {

namespace pm = win16::progman;

// Stores the low byte first, so 0x0102 becomes the bytes 02 01. Both bytes must already exist,
// because b is not grown here.
void Put16(std::string& b, size_t at, uint16_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}
uint16_t Get16(const std::string& b, size_t at) {
  // The casts through uint8_t stop a char of 0x80 or more from being sign-extended and filling the
  // high byte with ones.
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}
// Reads up to the first NUL. The offset must lie inside b, since nothing here checks it.
std::string TextAt(const std::string& b, size_t at) { return std::string(b.c_str() + at); }

// A group "Spel" with one empty slot and one item, laid out from the table:
// header 0-33, two slot words 34-37, the item 38-61, then the texts.
std::string HandBuilt() {
  // The fixed part is 38 + 24 = 62 zero bytes, so the texts are appended from offset 62 on and
  // fields left alone read as 0.
  std::string b(38 + 24, '\0');
  std::memcpy(&b[0], "PMCC", 4);
  Put16(b, 32, 2);
  Put16(b, 34, 0);   // empty slot
  Put16(b, 36, 38);  // the item
  Put16(b, 38 + 0, 10);
  Put16(b, 38 + 2, 20);
  Put16(b, 38 + 4, 3);  // icon index
  // Takes the offset before appending, so the caller gets where the text starts: "Patiens" lands
  // at 62 and, with its NUL, puts the next text at 70.
  auto text = [&b](const char* s) {
    uint16_t at = static_cast<uint16_t>(b.size());
    b += s;
    b.push_back('\0');
    return at;
  };
  Put16(b, 38 + 18, text("Patiens"));
  Put16(b, 38 + 20, text("C:\\WINDOWS\\SOL.EXE /x"));
  Put16(b, 38 + 22, text("C:\\WINDOWS\\SOL.EXE"));
  // The group name goes in last, which makes its NUL the final byte of the file. The
  // unterminated-name case below relies on that.
  Put16(b, 22, text("Spel"));
  return b;
}

TEST(GroupFileTest, ReadsAHandBuiltGroup) {
  pm::Group g;
  // Set before reading to show that ReadGroupFile leaves the path as the caller gave it.
  g.file = "C:\\WINDOWS\\SPEL.GRP";
  ASSERT_TRUE(pm::ReadGroupFile(HandBuilt(), &g));
  EXPECT_EQ(g.name, "Spel");
  EXPECT_EQ(g.file, "C:\\WINDOWS\\SPEL.GRP");
  ASSERT_EQ(g.items.size(), 1u);
  EXPECT_EQ(g.items[0].title, "Patiens");
  EXPECT_EQ(g.items[0].command, "C:\\WINDOWS\\SOL.EXE /x");
  EXPECT_EQ(g.items[0].iconPath, "C:\\WINDOWS\\SOL.EXE");
  EXPECT_EQ(g.items[0].iconIndex, 3);
  EXPECT_EQ(g.items[0].x, 10);
  EXPECT_EQ(g.items[0].y, 20);
}

TEST(GroupFileTest, WritesTheWindowsLayout) {
  pm::Group g;
  g.name = "Mervo Till\xE4mpningar";
  g.items = {{"Ett", "C:\\A\\ETT.EXE", "C:\\A\\ETT.EXE", 0, 20, 20},
             {"Tv\xE5", "C:\\WINDOWS\\write.exe C:\\A\\relnotes.wri", "C:\\WINDOWS\\write.exe", 1, 92, 20}};
  std::string b = pm::WriteGroupFile(g);
  ASSERT_GE(b.size(), 34u + 4 + 48);
  EXPECT_EQ(b.substr(0, 4), "PMCC");
  EXPECT_EQ(Get16(b, 6), b.size());
  // The words of the whole file must add up to 0 modulo 65536, so the checksum word balances the
  // others. An odd last byte would be left out of this sum.
  uint16_t sum = 0;
  for (size_t at = 0; at + 1 < b.size(); at += 2) sum = static_cast<uint16_t>(sum + Get16(b, at));
  EXPECT_EQ(sum, 0);
  EXPECT_EQ(TextAt(b, Get16(b, 22)), g.name);
  EXPECT_EQ(Get16(b, 24), 32);
  EXPECT_EQ(Get16(b, 26), 32);
  ASSERT_EQ(Get16(b, 32), 2);
  for (int i = 0; i < 2; ++i) {
    // Slot words follow the 34-byte header, two bytes each: item 0 is found through offset 34 and
    // item 1 through 36.
    size_t item = Get16(b, 34 + 2 * i);
    ASSERT_LE(item + 24, b.size());
    EXPECT_EQ(TextAt(b, Get16(b, item + 18)), g.items[i].title);
    EXPECT_EQ(TextAt(b, Get16(b, item + 20)), g.items[i].command);
    EXPECT_EQ(TextAt(b, Get16(b, item + 22)), g.items[i].iconPath);
    EXPECT_EQ(Get16(b, item + 4), g.items[i].iconIndex);
    // The icon: its header, a 32 x 32 AND mask and a 16-colour picture.
    EXPECT_EQ(Get16(b, item + 6), 12);
    // One bit for each pixel gives 32 * 32 / 8 = 128 bytes; four bits for each give 512 in the
    // next check.
    EXPECT_EQ(Get16(b, item + 8), 128);
    EXPECT_EQ(Get16(b, item + 10), 512);
    EXPECT_LE(Get16(b, item + 16) + 512u, b.size());
  }
  pm::Group back;
  ASSERT_TRUE(pm::ReadGroupFile(b, &back));
  EXPECT_EQ(back.name, g.name);
  ASSERT_EQ(back.items.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(back.items[i].title, g.items[i].title);
    EXPECT_EQ(back.items[i].command, g.items[i].command);
    EXPECT_EQ(back.items[i].iconPath, g.items[i].iconPath);
    EXPECT_EQ(back.items[i].iconIndex, g.items[i].iconIndex);
    EXPECT_EQ(back.items[i].x, g.items[i].x);
  }
}

TEST(GroupFileTest, RefusesDamagedFiles) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string good = HandBuilt();
  // Works on a copy, so a case carries its one changed word and nothing from the cases before it.
  auto with = [&good](size_t at, uint16_t v) {
    std::string b = good;
    Put16(b, at, v);
    return b;
  };
  std::string noEnd = good;
  noEnd.back() = 'x';  // the group name runs to the end without its NUL
  // The offsets sit close to the limits: 33 bytes is one short of the header, a name at
  // good.size() starts just past the last byte, and an item 10 bytes before the end has no room
  // for its 24.
  const Case cases[] = {
      {"too short for the header", good.substr(0, 33)},
      {"another identifier", "PMCD" + good.substr(4)},
      {"name outside", with(22, static_cast<uint16_t>(good.size()))},
      {"slots past the end", with(32, 0x7FFF)},
      {"item outside", with(36, static_cast<uint16_t>(good.size() - 10))},
      {"command outside", with(38 + 20, 0xFFF0)},
      {"unterminated name", noEnd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pm::Group g;
    EXPECT_FALSE(pm::ReadGroupFile(c.bytes, &g));
  }
}

}  // namespace
