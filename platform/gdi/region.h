// A region as Windows 3.1 keeps it: Y-bands, each a sorted list of
// x-pairs (left inclusive, right exclusive); bands do not overlap, are
// never empty, and vertically adjacent bands with the same x-pairs are
// merged, so every region has exactly one representation.
#pragma once

#include <cstdint>
#include <vector>

namespace win16::gdi {

struct Box {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool Empty() const { return right <= left || bottom <= top; }
  friend bool operator==(const Box&, const Box&) = default;
};

struct Band {
  int32_t top = 0, bottom = 0;
  std::vector<int32_t> xs;  // left, right, left, right ...
  friend bool operator==(const Band&, const Band&) = default;
};

// One row of a shape being rasterised: spans that may overlap.
struct Span {
  int32_t y, x0, x1;  // [x0, x1)
};

// The pixels of spans that may overlap as spans that do not: row by row,
// left to right, touching spans joined (the spans of FromSpans' region).
std::vector<Span> MergeSpans(std::vector<Span> spans);

class Region {
 public:
  enum class Op { And = 1, Or = 2, Xor = 3, Diff = 4 };

  Region() = default;
  explicit Region(const Box& b);
  static Region FromSpans(std::vector<Span> spans);

  bool Empty() const { return bands_.empty(); }
  Box Bounds() const;
  // NULLREGION, SIMPLEREGION or COMPLEXREGION.
  int Complexity() const;
  bool IsRect() const { return bands_.size() == 1 && bands_[0].xs.size() == 2; }
  const std::vector<Band>& Bands() const { return bands_; }

  void Offset(int32_t dx, int32_t dy);
  bool Contains(int32_t x, int32_t y) const;
  bool Intersects(const Box& b) const;
  static Region Combine(const Region& a, const Region& b, Op op);
  Region Intersect(const Box& b) const { return Combine(*this, Region(b), Op::And); }

  // Calls f(Box) for every rectangle of the region within clip, clipped.
  template <class F>
  void ForEachRect(const Box& clip, F&& f) const {
    for (const Band& band : bands_) {
      if (band.bottom <= clip.top) continue;
      if (band.top >= clip.bottom) break;
      int32_t t = band.top > clip.top ? band.top : clip.top;
      int32_t b = band.bottom < clip.bottom ? band.bottom : clip.bottom;
      for (size_t i = 0; i < band.xs.size(); i += 2) {
        int32_t l = band.xs[i] > clip.left ? band.xs[i] : clip.left;
        int32_t r = band.xs[i + 1] < clip.right ? band.xs[i + 1] : clip.right;
        if (l < r) f(Box{l, t, r, b});
      }
    }
  }
  // The band holding row y, or null.
  const Band* BandAt(int32_t y) const;

  friend bool operator==(const Region&, const Region&) = default;

 private:
  void Normalize();
  std::vector<Band> bands_;
};

}  // namespace win16::gdi
