// Test side of the record stream: decodes delivered chunks with the
// shared RecordReader into records with their operands, assembles bitmap
// pieces and turns bitmap blocks back into pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bitmap_sizes.h"
#include "codec_state.h"
#include "record_reader.h"

namespace streamtest {

using Bytes = std::vector<BYTE>;

// The layout of v depends on the opcode, and for some opcodes on flags or on whether the record
// continues a list, so a test must know the record before it indexes v.
struct Rec {
  int op = -1;
  std::vector<long> v;  // the operands in order (points and boxes as 2 and 4 values)
  Bytes raw;            // raw bytes (characters, face names)
  // Opcode 56 gets a copy as well. Being a copy, it does not change when later pieces arrive.
  Bytes bits;           // for 69 and 70: the assembled piece bytes before them
};

// Codec state, unfinished lists and bitmap pieces carry over from chunk to chunk, so chunks must
// be given once each and in order of delivery. Copying is disabled because the destructor releases
// the codec state, and a copy would release it a second time.
class Decoder {
 public:
  Decoder() { EXPECT_TRUE(CodecInit(&state_)); }
  ~Decoder() { CodecRelease(&state_); }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  // One chunk's records (without the length word).
  void Chunk(const Bytes& records) {
    RecordReader r(state_, records.data(), records.size());
    while (!r.AtEnd() && r.Ok()) {
      BYTE op = r.NextOpcode();
      if (!r.Ok()) break;
      Rec rec;
      rec.op = op;
      Operands(r, op, rec);
      // A failed ASSERT returns from this method only: the broken record is not stored, the rest
      // of the chunk is skipped, and the caller carries on.
      ASSERT_TRUE(r.Ok()) << "record " << int(op) << " at " << r.Position();
      // The reset takes effect after record 59 is read and before the next opcode, which is then
      // decoded with the fresh state.
      if (op == 59) CodecReset();
      recs.push_back(std::move(rec));
    }
    EXPECT_EQ(r.RepeatsLeft(), 0);
  }

  std::vector<Rec> recs;

  // A polygon or region list is waiting for its follow-on records.
  bool InSequence() const { return polyLeft_ > 0 || regionLeft_ > 0; }

  std::vector<Rec> Of(int op) const {
    std::vector<Rec> out;
    for (const Rec& r : recs)
      if (r.op == op) out.push_back(r);
    return out;
  }
  std::vector<int> Ops() const {
    std::vector<int> out;
    for (const Rec& r : recs) out.push_back(r.op);
    return out;
  }
  // The opcodes after the last of the given one.
  std::vector<int> OpsAfter(int op) const {
    std::vector<int> out;
    for (const Rec& r : recs) {
      // Each match discards what was gathered so far. For 59, 20, 59, 24, 25 and op 59 the result
      // is 24, 25; if op never occurs, all opcodes are returned.
      if (r.op == op) out.clear();
      else out.push_back(r.op);
    }
    return out;
  }

  // The recorded palette (record 51).
  std::map<int, COLORREF> palette;

 private:
  // The old state is released before it is set up again. Dropping the list remainders makes the
  // next list record read its count; recs and palette are kept.
  void CodecReset() {
    CodecRelease(&state_);
    EXPECT_TRUE(CodecInit(&state_));
    polyLeft_ = regionLeft_ = 0;
    bits_.clear();
  }

  static void Point(RecordReader& r, Rec& rec, bool extent = false) {
    POINT p = extent ? r.ReadExtent() : r.ReadPoint();
    rec.v.push_back(p.x);
    rec.v.push_back(p.y);
  }
  static void Box(RecordReader& r, Rec& rec) {
    BoxValues b = r.ReadBox();
    for (long x : {b.a, b.b, b.c, b.d}) rec.v.push_back(x);
  }
  static void Colour(RecordReader& r, Rec& rec) { rec.v.push_back(long(r.ReadColour())); }
  static void RawColour(RecordReader& r, Rec& rec) {
    ColourBytes c = r.ReadRawColour();
    // The bytes arrive blue, green, red: 10, 20, 30 become RGB(30, 20, 10).
    rec.v.push_back(long(RGB(c.c[2], c.c[1], c.c[0])));
  }
  void Blob(RecordReader& r) {
    BYTE out[2048];
    long n = r.ReadBlobInto(out, sizeof out);
    // Pieces are appended, and a result of zero or less adds nothing.
    if (n > 0) bits_.insert(bits_.end(), out, out + n);
  }

  // Each case must consume exactly its record's operands in stream order, since one value too many
  // or too few would shift everything behind it. Read errors are not handled here; Chunk checks
  // Ok() afterwards.
  void Operands(RecordReader& r, BYTE op, Rec& rec) {
    switch (op) {
      case 0: Point(r, rec); rec.v.push_back(r.ReadByte()); break;
      case 1: case 15: case 32: case 34: Point(r, rec); break;
      case 2: Box(r, rec); Point(r, rec); rec.v.push_back(r.ReadByte()); break;
      case 3: Box(r, rec); rec.v.push_back(r.ReadByte()); break;
      case 4: case 13: case 20: case 52: Box(r, rec); break;
      case 5: case 6: case 7: Box(r, rec); Box(r, rec); rec.v.push_back(r.ReadByte()); break;
      case 9: {
        WORD n = r.ReadSmall();
        rec.v.push_back(n);
        Point(r, rec);
        rec.raw.resize(n);
        r.ReadRaw(rec.raw.data(), n);
        break;
      }
      case 10: {
        Point(r, rec);
        // Bit 0x80 adds a box before the count, and bit 0x40 adds one signed value per character
        // after it. With 0xC0 and 3 characters, v holds 2 + 1 + 4 + 1 + 3 = 11 values.
        BYTE opt = r.ReadByte();
        rec.v.push_back(opt);
        if (opt & 0x80) Box(r, rec);
        WORD n = r.ReadSmall();
        rec.v.push_back(n);
        if (opt & 0x40)
          for (WORD i = 0; i < n; ++i) rec.v.push_back(r.ReadSignedSmall());
        rec.raw.resize(n);
        r.ReadRaw(rec.raw.data(), n);
        break;
      }
      case 11: case 12: case 14: Box(r, rec); Box(r, rec); break;
      case 16: Point(r, rec); Point(r, rec); break;
      case 17: case 22: Point(r, rec); Colour(r, rec); break;
      case 23: Point(r, rec); Colour(r, rec); rec.v.push_back(r.ReadSmall()); break;
      case 18: case 19: case 73: {
        // Only the first record of a list carries counts; while points are outstanding, a record
        // holds points alone. A list of 600 points arrives as 256, 256 and 88.
        if (polyLeft_ == 0) {
          if (op == 73) {
            WORD p = r.ReadSmall();
            rec.v.push_back(p);
            long total = 0;
            for (WORD i = 0; i < p; ++i) {
              WORD c = r.ReadSmall();
              rec.v.push_back(c);
              total += c;
            }
            // Opcode 73 gives one count per polygon, but the points run on as a single list, so
            // only their sum is tracked.
            polyLeft_ = total;
          } else {
            polyLeft_ = r.ReadSmall();
            rec.v.push_back(polyLeft_);
          }
        }
        long n = std::min<long>(polyLeft_, 256);
        for (long i = 0; i < n; ++i) Point(r, rec);
        polyLeft_ -= n;
        break;
      }
      case 21: Box(r, rec); Point(r, rec, true); break;
      case 24: case 25: Colour(r, rec); break;
      case 26: case 27: case 28: case 29: case 30: case 48: case 50: case 65: rec.v.push_back(r.ReadSmall()); break;
      case 31: case 39: case 42: case 46: rec.v.push_back(r.ReadByte()); break;
      case 33: case 35: case 53: Point(r, rec, true); break;
      case 36: rec.v.push_back(r.ReadSmall()); Point(r, rec, true); Colour(r, rec); break;
      case 37: Point(r, rec, true); Colour(r, rec); break;
      case 40: rec.v.push_back(r.ReadSmall()); Colour(r, rec); rec.v.push_back(r.ReadSignedSmall()); break;
      case 43: Colour(r, rec); rec.v.push_back(r.ReadSmall()); break;
      case 38: case 41: case 44: case 45: case 54: case 55: case 57: case 59: break;
      case 47: {
        for (int i = 0; i < 5; ++i) rec.v.push_back(r.ReadSignedSmall());
        WORD n = r.ReadSmall();
        rec.v.push_back(n);
        // The count covers only the bytes after a fixed 8-byte block, so both are read together.
        rec.raw.resize(8 + size_t(n));
        r.ReadRaw(rec.raw.data(), rec.raw.size());
        break;
      }
      case 49: rec.v.push_back(r.ReadSmall()); rec.v.push_back(r.ReadSmall()); break;
      case 51: {
        WORD first = r.ReadSmall(), last = r.ReadSmall();
        rec.v.push_back(first);
        rec.v.push_back(last);
        // The range includes last. An int index is needed because a WORD would wrap after 65535
        // and never pass it; the Ok() test ends a damaged range early.
        for (int i = first; i <= last && r.Ok(); ++i) {
          RawColour(r, rec);
          palette[i] = COLORREF(rec.v.back());
        }
        break;
      }
      case 56: Box(r, rec); rec.v.push_back(r.ReadSmall()); rec.bits = bits_; break;
      case 58: rec.raw.resize(4); r.ReadRaw(rec.raw.data(), 4); break;
      case 61: {
        WORD c = r.ReadSmall();
        rec.v.push_back(c);
        if (c == 0 || c == 1) Box(r, rec);
        break;
      }
      // Opcodes 66 and 67 start a new bitmap and 68 extends it. Opcodes 56, 69 and 70 copy the
      // pieces without clearing them, so they stay until the next start or reset.
      case 66: bits_.clear(); Blob(r); break;
      case 67: bits_.clear(); rec.v.push_back(long(r.ReadSize())); Blob(r); break;
      case 68: Blob(r); break;
      case 69: case 70: {
        // Opcode 69 has no compression field; storing 0 gives both headers the same layout, which
        // ImageOf indexes.
        WORD compression = op == 70 ? r.ReadSmall() : 0;
        WORD bpp = r.ReadSmall();
        WORD m = r.ReadSmall();
        WORD width = r.ReadSmall();
        rec.v = {compression, bpp, m, width};
        // This extra value moves the colour table from v[4] to v[5], while ImageOf reads it from
        // v[4] and so expects uncompressed bitmaps.
        if (compression) rec.v.push_back(r.ReadSmall());
        for (WORD i = 0; i < m; ++i) {
          if (bpp & 0x80) RawColour(r, rec);
          else rec.v.push_back(r.ReadByte());
        }
        rec.bits = bits_;
        break;
      }
      case 71: case 72: {
        if (regionLeft_ == 0) {
          regionLeft_ = r.ReadSmall();
          rec.v.push_back(regionLeft_);
        }
        // Regions are split like point lists, at 128 boxes: 300 arrive as 128, 128 and 44.
        long n = std::min<long>(regionLeft_, 128);
        for (long i = 0; i < n; ++i) Box(r, rec);
        regionLeft_ -= n;
        break;
      }
      default:
        ADD_FAILURE() << "opcode " << int(op) << " is never written";
        // Without a known operand length, decoding cannot resume behind this opcode. The request
        // for 1048576 bytes is more than a chunk with a WORD length can hold.
        r.ReadRaw(nullptr, 1 << 20);
    }
  }

  RecordCodecState state_{};
  long polyLeft_ = 0;
  long regionLeft_ = 0;
  Bytes bits_;
};

// The pixels of a header record (69 or 70) with its assembled bits, as
// colours, top row first; palette indices through the recorded palette.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<COLORREF> px;
  COLORREF At(int x, int y) const { return px[size_t(y * width + x)]; }
};

inline Image ImageOf(const Rec& header, const std::map<int, COLORREF>& palette) {
  Image img;
  bool compressed = header.v[0] != 0;
  EXPECT_FALSE(compressed);
  // The low 7 bits are the depth and the top bit says that the table holds colours, not palette
  // indices: 0x88 is 8 bits per pixel with colours.
  int bpp = int(header.v[1] & 0x7F);
  bool raw = header.v[1] & 0x80;
  int m = int(header.v[2]);
  img.width = int(header.v[3]);
  // A copy is needed because the delta is undone in place. It runs forwards, adding the restored
  // row before, modulo 256: stored bytes 250 and 10 in one column become 250 and 4.
  Bytes bits = header.bits;
  size_t s = RowSize(WORD(img.width), WORD(bpp));
  // This also keeps the division by s below from dividing by zero; the image is returned without
  // rows.
  if (s == 0) return img;
  // Undo the row delta, then the 2-bit packing.
  for (size_t p = s; p < bits.size(); ++p) bits[p] = BYTE(bits[p] + bits[p - s]);
  img.height = int(bits.size() / s);
  std::vector<COLORREF> table;
  for (int i = 0; i < m; ++i) {
    long e = header.v[size_t(4 + i)];
    // A missing palette entry becomes 0xFFFFFFFF, which RGB cannot produce, so it never matches a
    // real colour.
    if (raw) table.push_back(COLORREF(e));
    else table.push_back(palette.count(int(e)) ? palette.at(int(e)) : 0xFFFFFFFF);
  }
  if (m == 0 && bpp == 1) table = {RGB(0, 0, 0), RGB(255, 255, 255)};
  img.px.resize(size_t(img.width * img.height));
  for (int y = 0; y < img.height; ++y) {
    // Rows are stored bottom first: with a height of 80, y = 0 reads stored row 79.
    const BYTE* row = bits.data() + s * size_t(img.height - 1 - y);
    for (int x = 0; x < img.width; ++x) {
      COLORREF c;
      if (bpp == 24) {
        c = RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
      } else {
        int v;
        // The leftmost pixel sits in the highest bits. At 1 bit, x = 10 is byte 1 shifted by 5; at
        // 2 bits, x = 5 is byte 1 shifted by 4.
        switch (bpp) {
          case 1: v = (row[x / 8] >> (7 - x % 8)) & 1; break;
          case 2: v = (row[x / 4] >> (6 - 2 * (x % 4))) & 3; break;
          case 4: v = (x % 2) ? row[x / 2] & 15 : row[x / 2] >> 4; break;
          default: v = row[x];
        }
        c = size_t(v) < table.size() ? table[size_t(v)] : 0xFFFFFFFF;
      }
      img.px[size_t(y * img.width + x)] = c;
    }
  }
  return img;
}

}  // namespace streamtest
