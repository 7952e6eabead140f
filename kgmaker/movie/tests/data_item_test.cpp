// Data items on real files: whole and windowed reads, the window across
// the 32,767-byte boundary, and changed items written to the shared item
// file, never over the movie they came from.
#include <gtest/gtest.h>

#include <string>

#include "data_item.h"
#include "movie_builder.h"
#include "session_fixture.h"

namespace kg::movie {
namespace {

using testing::Bytes;
using testing::Filler;

constexpr char kMovie[] = "C:\\ITEMS.DAT";
constexpr DWORD kOffset = 100;

// Lays a 40,000-byte item behind 100 other bytes in the movie file, so that reads and writes which
// forget the item's offset show up. The item ends exactly where the file ends, at 40,100.
class DataItemTest : public win16::testing::SessionTest {
 protected:
  void SetUp() override {
    data_ = Filler(40000, 3);
    Bytes file = Filler(kOffset, 0x50);
    file.insert(file.end(), data_.begin(), data_.end());
    session.WriteFile(kMovie, std::string(file.begin(), file.end()));
    movie_ = std::make_unique<CEFile>(kMovie);
  }
  void TearDown() override {
    // The shared item file is set for the whole class, not for one item, so the pointer is cleared
    // before the file behind it is destroyed.
    CKGDataItem::SetSharedItemFile(nullptr);
    movie_.reset();
    shared_.reset();
  }
  // A shared item file that already holds some bytes.
  CEFile& Shared(size_t bytes = 555) {
    // The file must not be empty: an item that moves to its end then gets an offset such as 555,
    // which can't be mistaken for a start at 0. The fixture keeps ownership, and the item class is
    // handed only a pointer.
    Bytes b = Filler(bytes, 0x77);
    session.WriteFile("C:\\SHARED.TMP", std::string(b.begin(), b.end()));
    shared_ = std::make_unique<CEFile>("C:\\SHARED.TMP");
    CKGDataItem::SetSharedItemFile(shared_.get());
    return *shared_;
  }
  Bytes HostBytes(const char* path) {
    std::string s = session.ReadFile(path);
    return Bytes(s.begin(), s.end());
  }

  Bytes data_;
  std::unique_ptr<CEFile> movie_;
  std::unique_ptr<CEFile> shared_;
};

TEST_F(DataItemTest, WindowedReadsInPiecesAcrossTheWindowEqualAWholeRead) {
  CKGDataItem whole(movie_.get(), kOffset, 40000, TRUE);
  whole.Load();
  whole.Lock();
  Bytes all(40000);
  ASSERT_EQ(whole.Read(all.data(), 40000), 40000u);
  EXPECT_EQ(all, data_);

  // The sizes meet the window edge in different ways: 32767 ends on it, 32768 goes one byte over,
  // and the fifth piece of 7777 runs from 31108 to 38885 across it.
  for (DWORD piece : {1u, 6u, 1000u, 7777u, 32767u, 32768u}) {
    CKGDataItem windowed(movie_.get(), kOffset, 40000, FALSE);
    windowed.Load();
    windowed.Lock();
    Bytes got;
    Bytes buffer(piece);
    for (;;) {
      DWORD n = windowed.Read(buffer.data(), piece);
      got.insert(got.end(), buffer.begin(), buffer.begin() + n);
      // A short read marks the end. With pieces of 1000 the fortieth read is still full, and the
      // loop ends on the next one, which returns 0.
      if (n < piece) break;
    }
    EXPECT_EQ(got, data_) << "pieces of " << piece;
    EXPECT_EQ(windowed.GetPosition(), 40000u);
  }
}

TEST_F(DataItemTest, ReadsStopAtTheItemAndAtTheFileEnd) {
  CKGDataItem item(movie_.get(), kOffset, 10, TRUE);
  item.Load();
  item.Lock();
  BYTE buffer[32] = {};
  EXPECT_EQ(item.Read(buffer, 32), 10u);
  EXPECT_EQ(item.Read(buffer, 32), 0u);

  // An entry that claims more than the file holds gives what is there.
  CKGDataItem past(movie_.get(), kOffset + 39990, 5000, FALSE);
  past.Load();
  past.Lock();
  Bytes got(5000, 0xEE);
  // The item starts at 40090 in a file of 40100 bytes, so 10 of the 5000 claimed bytes exist.
  EXPECT_EQ(past.Read(got.data(), 5000), 10u);
  EXPECT_TRUE(std::equal(got.begin(), got.begin() + 10, data_.end() - 10));
}

TEST_F(DataItemTest, TheFirstDirtySpillMovesTheItemToTheEndOfTheSharedFile) {
  CEFile& shared = Shared();
  const Bytes movieBefore = HostBytes(kMovie);
  CKGDataItem item(movie_.get(), kOffset, 40000, FALSE);
  item.Load();
  item.Lock();
  item.Seek(10);
  const BYTE mark[5] = {1, 2, 3, 4, 5};
  item.Write(mark, 5);
  // The change is still only in the window in memory, so the item has not moved yet.
  EXPECT_EQ(item.GetOffset(), kOffset);
  // Leaving the window writes it back: the whole item moves first.
  item.Seek(33000);
  // Position 33000 lies beyond the first window of 32,767 bytes. The new offset 555 is the old end
  // of the shared file.
  EXPECT_EQ(item.GetOffset(), 555u);
  EXPECT_TRUE(item.GetFlags() & CKGDataItem::kInSharedFile);
  // Closed so that the bytes can be compared from outside. The item still writes through the same
  // file object further down.
  shared.Close();
  Bytes after = HostBytes("C:\\SHARED.TMP");
  // All 40,000 bytes are there although only five changed: the part behind the window has to be
  // copied from the movie too, since the item has a single offset.
  ASSERT_EQ(after.size(), 555u + 40000u);
  Bytes expected = data_;
  std::copy(mark, mark + 5, expected.begin() + 10);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), after.begin() + 555));
  EXPECT_EQ(HostBytes(kMovie), movieBefore);

  // Later changes stay where the item now lives.
  item.Write(mark, 5);
  item.Unload();
  EXPECT_EQ(item.GetOffset(), 555u);
  shared.Close();
  after = HostBytes("C:\\SHARED.TMP");
  // The unchanged size shows that the second write went in place, at 555 + 33000, and did not
  // append another copy.
  EXPECT_EQ(after.size(), 555u + 40000u);
  EXPECT_TRUE(std::equal(mark, mark + 5, after.begin() + 555 + 33000));
  EXPECT_EQ(HostBytes(kMovie), movieBefore);
}

TEST_F(DataItemTest, AChangedWholeItemGoesToTheSharedFileNotOverItsSource) {
  CEFile& shared = Shared(300);
  const Bytes movieBefore = HostBytes(kMovie);
  CKGDataItem item(movie_.get(), kOffset, 200, TRUE);
  item.Load();
  item.Lock();
  const BYTE mark[3] = {9, 9, 9};
  item.Write(mark, 3);
  item.Unload();
  EXPECT_EQ(item.GetOffset(), 300u);
  shared.Close();
  Bytes after = HostBytes("C:\\SHARED.TMP");
  // The 300 bytes already there plus the item's 200. The 197 bytes behind the mark must have come
  // along unchanged.
  ASSERT_EQ(after.size(), 500u);
  EXPECT_TRUE(std::equal(mark, mark + 3, after.begin() + 300));
  EXPECT_TRUE(std::equal(data_.begin() + 3, data_.begin() + 200, after.begin() + 303));
  EXPECT_EQ(HostBytes(kMovie), movieBefore);
}

TEST_F(DataItemTest, NewItemsTakeTheNextIdsAndStartAtTheSharedFileEnd) {
  Shared(1234);
  // Ids come from a counter shared by all items, so the expected ids are taken relative to its
  // present value and not as fixed numbers.
  DWORD next = CKGDataItem::PeekNextId();
  CKGDataItem a(nullptr, 102, TRUE);
  CKGDataItem b(nullptr, 0, FALSE);
  EXPECT_EQ(a.GetId(), next);
  EXPECT_EQ(b.GetId(), next + 1);
  EXPECT_EQ(a.GetOffset(), 1234u);
  // Only the bits under the mask are compared, so others may be set without failing the test.
  EXPECT_EQ(a.GetFlags() & 0x2F, CKGDataItem::kLoaded | CKGDataItem::kInSharedFile | CKGDataItem::kWhole |
                                     CKGDataItem::kLocked);
  ASSERT_NE(a.GetData(), nullptr);
  EXPECT_EQ(a.GetData()[101], 0);

  // A growing recording item fills its window and goes on in the next.
  Bytes chunk = Filler(40000, 9);
  // The item starts at size 0 and grows to 40000, that is one full window of 32767 bytes and 7233
  // more. Item a has written nothing to the file by now, so these bytes still begin at 1234.
  b.Write(chunk.data(), 40000);
  b.Unload();
  EXPECT_EQ(b.GetSize(), 40000u);
  shared_->Close();
  Bytes after = HostBytes("C:\\SHARED.TMP");
  ASSERT_EQ(after.size(), 1234u + 40000u);
  EXPECT_TRUE(std::equal(chunk.begin(), chunk.end(), after.begin() + 1234));
}

TEST_F(DataItemTest, EntryFieldsGoInAndOut) {
  CKGDataItem item(movie_.get(), kOffset, 50, FALSE);
  // The zeros given for offset and size are not taken over: the entry filled below still has
  // kOffset and 50 from the constructor.
  item.SetEntryFields({DIR_RECORD_STREAM, 42, 0, 0, 100, 900});
  DirectoryEntry e;
  item.FillEntry(e);
  EXPECT_EQ(e, (DirectoryEntry{DIR_RECORD_STREAM, 42, kOffset, 50, 100, 900}));
  EXPECT_EQ(item.GetId(), 42u);
  EXPECT_EQ(item.GetStartTime(), 100u);
  EXPECT_EQ(item.GetDuration(), 900u);
  EXPECT_EQ(item.GetExtraKey(), 0u);
}

}  // namespace
}  // namespace kg::movie
