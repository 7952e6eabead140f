// The records hosts and providers hand each other, read from bytes laid
// out field by field: name, flag, source, origin, then the status words.
#include <gtest/gtest.h>

#include <cstring>

#include <usernames/records.h>

namespace {

using usernames::UserNameRecord;

TEST(RecordsTest, UserNameRecordFieldsSitAtTheirOffsets) {
  unsigned char bytes[522] = {};
  std::memcpy(bytes, "Anna", 5);
  bytes[255] = 0x01;  // document-database flag, low byte first
  std::memcpy(bytes + 257, "Mervo Zubra", 12);
  bytes[512] = 0x02;  // origin
  const unsigned char status[8] = {0x04, 0x00, 0x03, 0x00, 0x00, 0x00, 0xED, 0x00};
  std::memcpy(bytes + 514, status, 8);
  UserNameRecord r;
  static_assert(sizeof r == sizeof bytes);
  std::memcpy(&r, bytes, sizeof r);
  EXPECT_STREQ(r.name, "Anna");
  EXPECT_EQ(r.fromDocumentDatabase, 1);
  EXPECT_STREQ(r.source, "Mervo Zubra");
  EXPECT_EQ(r.origin, 2);
  EXPECT_EQ(r.status.kind, 4);
  EXPECT_EQ(r.status.code, 3);
  EXPECT_EQ(r.status.reserved, 0);
  EXPECT_EQ(r.status.message, 237);
}

}  // namespace
