// Writes the seed inputs of stage_objects_fuzz: one object of every kind
// and button style, a line with both heads, and the 1-bit and 8-bit
// pictures they show, in the fuzz target's chunk layout.
#include <cstdio>
#include <string>
#include <vector>

#include "../stage_object_format.h"

namespace {

using namespace kg::movie;
using Bytes = std::vector<BYTE>;

// The length goes out as a single byte, so bytes may hold 255 at most.
void Chunk(Bytes& out, BYTE selector, const Bytes& bytes) {
  out.push_back(selector);
  out.push_back(static_cast<BYTE>(bytes.size()));
  out.insert(out.end(), bytes.begin(), bytes.end());
}

Bytes Record(WORD kind, const StageObjectRecord& r) {
  auto b = WriteStageObjectRecord(kind, r);
  return Bytes(b.begin(), b.end());
}

// Here rows counts pixel bytes, not lines, and each colour adds three bytes. The 3 by 2 picture
// below has 4 bytes per row, so it passes 8 and gets 48 + 8 = 56 bytes after its header.
Bytes Picture(WORD width, WORD height, WORD bytesPerRow, WORD bitCount, size_t colours, size_t rows) {
  auto h = WriteStagePictureHeader({width, height, bytesPerRow, bitCount, 1, 0});
  Bytes b(h.begin(), h.end());
  for (size_t i = 0; i < 3 * colours + rows; ++i) b.push_back(static_cast<BYTE>(i * 37));
  return b;
}

// The directory must already exist; a path that can't be opened is skipped.
void Write(const std::string& path, const Bytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

StageObjectRecord Base(int16_t left, int16_t top) {
  StageObjectRecord r;
  r.left = left;
  r.top = top;
  r.right = static_cast<int16_t>(left + 40);
  r.bottom = static_cast<int16_t>(top + 30);
  r.pattern = 4;
  r.width = 2;
  r.frameColour = 0x0000FF;
  r.foreground = 0x00FF00;
  r.background = 0xFF0000;
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string dir = argv[1];

  Bytes shapes;
  StageObjectRecord rect = Base(0, 0);
  // The selector is the kind minus 6, which is how the fuzz target turns it back into a kind.
  Chunk(shapes, 0, Record(6, rect));
  Chunk(shapes, 1, Record(7, Base(50, 0)));
  StageObjectRecord rounded = Base(100, 0);
  rounded.cornerSize = 12;
  Chunk(shapes, 2, Record(8, rounded));
  StageObjectRecord line = Base(0, 50);
  // The end points are fields of their own, apart from the rectangle Base sets.
  line.x1 = 5, line.y1 = 55, line.x2 = 90, line.y2 = 75;
  line.headLength = 6, line.headHalfWidth = 3, line.headAtFirst = 1, line.headAtSecond = 1;
  Chunk(shapes, 3, Record(9, line));
  Write(dir + "/shapes.bin", shapes);

  Bytes buttons;
  for (WORD style = 0; style <= 4; ++style) {
    // Steps of 50 leave a gap of 10 between the 40-wide buttons.
    StageObjectRecord b = Base(static_cast<int16_t>(50 * style), 100);
    b.style = style;
    b.label = "Vidare";
    b.action = 10;
    Chunk(buttons, 4, Record(10, b));
  }
  Write(dir + "/buttons.bin", buttons);

  // The target numbers chunks from 30 in file order, so these four become 30 to 33. The framed
  // object names picture 31 and the plain one picture 33; adding or moving a chunk means changing
  // both ids.
  Bytes pictures;
  StageObjectRecord framed = Base(0, 150);
  framed.borderStyle = 2;
  framed.framedPictureId = 31;
  Chunk(pictures, 5, Record(11, framed));
  Chunk(pictures, 7, Picture(4, 4, 1, 1, 2, 4));
  StageObjectRecord plain = Base(60, 150);
  plain.pictureId = 33;
  Chunk(pictures, 6, Record(12, plain));
  Chunk(pictures, 7, Picture(3, 2, 4, 4, 16, 8));
  Write(dir + "/pictures.bin", pictures);
  return 0;
}
