// Loads arbitrary bytes as a BMP file or as a BMP image in global memory:
// a damaged image must be refused without reading outside its bytes, and
// what loaded must write back and load again at the same size.
//
// Input: one mode byte, then the image. Mode bit 0 loads from memory
// instead of a file; bit 1 stamps "BM" and a 40-byte header size, so the
// fuzzer gets past the headers at once. Pictures claiming more than a
// million pixels are skipped: a run-length image can claim any size from
// a few bytes, and making such bitmaps only tests the host's memory.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/image.h"
#include "session_fixture.h"
#include "win16/bytes.h"

namespace {

win16::testing::TempSession& Session() {
  struct stat st;
  if (stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode)) setenv("TMPDIR", "/dev/shm", 1);
  static win16::testing::TempSession session;
  return session;
}

[[noreturn]] void Fail() { __builtin_trap(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  win16::testing::TempSession& session = Session();
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  std::string bmp(reinterpret_cast<const char*>(data + 1), size - 1);
  if ((mode & 2) && bmp.size() >= 18) {
    bmp[0] = 'B';
    bmp[1] = 'M';
    win16::bytes::PutU32(reinterpret_cast<uint8_t*>(&bmp[14]), 40);
  }
  if (bmp.size() >= 26) {
    auto* p = reinterpret_cast<const uint8_t*>(bmp.data());
    bool core = win16::bytes::GetU32(p + 14) == 12;
    int64_t w = core ? win16::bytes::GetU16(p + 18) : win16::bytes::GetI32(p + 18);
    int64_t h = core ? win16::bytes::GetU16(p + 20) : win16::bytes::GetI32(p + 22);
    if (w * h > (1 << 20) || w * h < -(1 << 20)) return 0;
  }

  CEImage image;
  BOOL loaded;
  if (mode & 1) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, DWORD(bmp.size()));
    if (!block) return 0;
    std::memcpy(GlobalLock(block), bmp.data(), bmp.size());
    GlobalUnlock(block);
    loaded = image.LoadBmpMemory(block);
    if (GlobalFree(block) != 0) Fail();  // the loader must leave it unlocked
  } else {
    session.WriteFile("C:\\FUZZ.BMP", bmp);
    loaded = image.LoadBmpFile("C:\\FUZZ.BMP");
  }
  if (!loaded) {
    if (image.GetDIBBlock() || image.GetBitmap()) Fail();
    return 0;
  }
  HGLOBAL stored = 0;
  DWORD storedSize = 0;
  if (!image.StoreAsBmpMemory(&stored, &storedSize)) Fail();
  CEImage again;
  if (!again.LoadBmpMemory(stored)) Fail();
  if (again.GetWidth() != image.GetWidth() || again.GetHeight() != image.GetHeight()) Fail();
  GlobalFree(stored);
  return 0;
}
