// Writes the seed inputs of bmp_fuzz: small BMP files of each depth and
// compression the loader reads, each once as a file and once from memory
// (the first byte is the fuzz target's mode byte).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void U16(Bytes& b, unsigned v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void U32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// A file with a 40-byte header (or the 12-byte core header), a colour
// table of `colours` entries and the given bits.
Bytes Bmp(int width, int height, int bpp, uint32_t compression, const Bytes& bits, bool core = false) {
  int colours = bpp <= 8 ? 1 << bpp : 0;
  int entry = core ? 3 : 4;
  uint32_t headerSize = core ? 12 : 40;
  uint32_t offset = 14 + headerSize + uint32_t(colours * entry);
  Bytes b{'B', 'M'};
  U32(b, offset + uint32_t(bits.size()));
  U32(b, 0);
  U32(b, offset);
  U32(b, headerSize);
  if (core) {
    U16(b, unsigned(width));
    U16(b, unsigned(height));
    U16(b, 1);
    U16(b, unsigned(bpp));
  } else {
    U32(b, uint32_t(width));
    U32(b, uint32_t(height));
    U16(b, 1);
    U16(b, unsigned(bpp));
    U32(b, compression);
    U32(b, uint32_t(bits.size()));
    U32(b, 2835);
    U32(b, 2835);
    U32(b, 0);
    U32(b, 0);
  }
  for (int i = 0; i < colours; ++i) {
    b.push_back(uint8_t(i * 37));
    b.push_back(uint8_t(255 - i * 11));
    b.push_back(uint8_t(i * 5));
    if (!core) b.push_back(0);
  }
  b.insert(b.end(), bits.begin(), bits.end());
  return b;
}

Bytes Rows(int width, int height, int bpp) {
  size_t stride = (size_t(width) * bpp + 31) / 32 * 4;
  Bytes bits(stride * size_t(height));
  for (size_t i = 0; i < bits.size(); ++i) bits[i] = uint8_t(i * 29 + i / stride * 3);
  return bits;
}

void Write(const std::string& dir, const std::string& name, uint8_t mode, const Bytes& bmp) {
  std::string path = dir + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fputc(mode, f);
  std::fwrite(bmp.data(), 1, bmp.size(), f);
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::string dir = argv[1];
  const Bytes rle8 = {3, 7, 0, 2, 0, 4, 0, 3, 9, 10, 11, 0, 0, 2, 5, 0, 0, 4, 12, 0, 1};
  const Bytes rle4 = {4, 0x12, 0, 3, 0x34, 0x50, 0, 0, 6, 0x77, 0, 1};
  const struct {
    const char* name;
    Bytes bmp;
  } seeds[] = {
      {"mono", Bmp(13, 5, 1, 0, Rows(13, 5, 1))},
      {"16", Bmp(9, 4, 4, 0, Rows(9, 4, 4))},
      {"256", Bmp(7, 6, 8, 0, Rows(7, 6, 8))},
      {"rgb", Bmp(5, 3, 24, 0, Rows(5, 3, 24))},
      {"topdown", Bmp(6, -3, 8, 0, Rows(6, 3, 8))},
      {"rle8", Bmp(8, 3, 8, 1, rle8)},
      {"rle4", Bmp(8, 2, 4, 2, rle4)},
      {"core", Bmp(10, 4, 4, 0, Rows(10, 4, 4), true)},
  };
  for (const auto& s : seeds) {
    Write(dir, std::string(s.name) + ".file", 0, s.bmp);
    Write(dir, std::string(s.name) + ".memory", 1, s.bmp);
  }
  return 0;
}
