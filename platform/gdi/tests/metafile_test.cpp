// Metafiles in the Windows record format, and the session's ownership of objects.
#include <cstring>

#include "gdi_test_util.h"
#include "win16/gdiview.h"

namespace {

// Records a small scene into a metafile and checks that playback matches drawing it directly,
// after a trip through global memory and another through a disk file. The same lambda draws on the
// memory DC and on the metafile DC, so the two pictures differ only if recording or playback does.
// A separate test checks that a session reset frees the program's objects and spares the stock
// ones.
class MetafileTest : public win16::testing::SessionTest {};

// The LPARAM carries the vector's address. Returning 1 keeps the enumeration going; 0 would end
// it.
int CountRecords(HDC, LPHANDLETABLE, LPMETARECORD r, int, LPARAM data) {
  auto* seen = reinterpret_cast<std::vector<WORD>*>(data);
  seen->push_back(r->rdFunction);
  return 1;
}

TEST_F(MetafileTest, RecordsPlayBackTheSamePixels) {
  auto scene = [](HDC dc) {
    HBRUSH b = CreateSolidBrush(RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(dc, b);
    Rectangle(dc, 1, 1, 9, 7);
    POINT tri[3] = {{12, 1}, {18, 7}, {12, 7}};
    Polygon(dc, tri, 3);
    MoveTo(dc, 0, 9);
    LineTo(dc, 19, 9);
    SelectObject(dc, old);
    DeleteObject(b);
  };
  gditest::MemDc direct(20, 10);
  scene(direct.dc);
  HDC meta = CreateMetaFile(nullptr);
  ASSERT_NE(meta, 0);
  scene(meta);
  HMETAFILE mf = CloseMetaFile(meta);
  ASSERT_NE(mf, 0);
  // Through the global-memory form and back.
  HGLOBAL bits = GetMetaFileBits(mf);
  ASSERT_NE(bits, 0);
  const BYTE* p = static_cast<const BYTE*>(GlobalLock(bits));
  METAHEADER head;
  std::memcpy(&head, p, sizeof head);
  EXPECT_EQ(head.mtType, 1);
  EXPECT_EQ(head.mtHeaderSize, 9);
  EXPECT_EQ(head.mtVersion, 0x300);
  // mtSize counts 16-bit words, GlobalSize bytes.
  EXPECT_EQ(head.mtSize * 2, GlobalSize(bits));
  EXPECT_EQ(head.mtNoObjects, 2);  // the brush, and the stock brush selected back
  // The first record creates the brush: size 7 words, META_CREATEBRUSHINDIRECT, BS_SOLID, black.
  const BYTE first[14] = {7, 0, 0, 0, 0xFC, 0x02, 0, 0, 0, 0, 0, 0, 0, 0};
  // The header is 9 words, so the first record starts at byte 18.
  EXPECT_EQ(0, std::memcmp(p + 18, first, sizeof first));
  GlobalUnlock(bits);
  // The block now belongs to the returned metafile, so the test does not free it.
  mf = SetMetaFileBits(bits);
  ASSERT_NE(mf, 0);
  std::vector<WORD> seen;
  // No DC is needed, as the callback notes the record types and plays nothing.
  EXPECT_TRUE(EnumMetaFile(0, mf, MFENUMPROC(&CountRecords), LPARAM(&seen)));
  ASSERT_GE(seen.size(), 5u);
  EXPECT_NE(std::find(seen.begin(), seen.end(), WORD(META_POLYGON)), seen.end());
  gditest::MemDc played(20, 10);
  EXPECT_TRUE(PlayMetaFile(played.dc, mf));
  EXPECT_EQ(gditest::Picture(played.dc, 0, 0, 20, 10), gditest::Picture(direct.dc, 0, 0, 20, 10));
  // Disk metafiles.
  HMETAFILE disk = CopyMetaFile(mf, "C:\\TEMP\\SCENE.WMF");
  ASSERT_NE(disk, 0);
  HMETAFILE loaded = GetMetaFile("C:\\TEMP\\SCENE.WMF");
  ASSERT_NE(loaded, 0);
  gditest::MemDc again(20, 10);
  PlayMetaFile(again.dc, loaded);
  EXPECT_EQ(gditest::Picture(again.dc, 0, 0, 20, 10), gditest::Picture(direct.dc, 0, 0, 20, 10));
  EXPECT_EQ(GetMetaFile("C:\\TEMP\\MISSING.WMF"), 0);
  for (HMETAFILE h : {mf, disk, loaded}) EXPECT_TRUE(DeleteMetaFile(h));
}

TEST_F(MetafileTest, SessionResetFreesTheSessionsObjects) {
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  HDC dc = CreateCompatibleDC(0);
  EXPECT_TRUE(IsGDIObject(pen));
  // The test deletes neither handle itself. From here on they are stale and serve just as values
  // to look up.
  win16::kernel::ResetSession();
  EXPECT_FALSE(IsGDIObject(pen));
  EXPECT_FALSE(IsGDIObject(dc));
  EXPECT_TRUE(IsGDIObject(GetStockObject(BLACK_PEN)));
}

}  // namespace
