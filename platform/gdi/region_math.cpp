// Region algebra on Y-banded x-pairs.
#include <algorithm>

#include "region.h"

namespace win16::gdi {
namespace {

// Builds and combines regions held as bands: each band covers the rows from top up to but not
// including bottom, and its xs list holds left, right pairs with the right edge left out. Combine
// cuts two regions into strips at every band edge, runs CombineRow on each strip and lets
// Normalize join equal neighbours; FromSpans reaches the same form from loose spans through
// SortSpans. Lookups such as BandAt rely on the bands staying in row order without overlap.
bool Apply(Region::Op op, bool a, bool b) {
  switch (op) {
    case Region::Op::And: return a && b;
    case Region::Op::Or: return a || b;
    case Region::Op::Xor: return a != b;
    case Region::Op::Diff: return a && !b;
  }
  return false;
}

// Combines two sorted x-pair lists.
std::vector<int32_t> CombineRow(const std::vector<int32_t>& a, const std::vector<int32_t>& b,
                                Region::Op op) {
  std::vector<int32_t> out;
  size_t i = 0, j = 0;
  // Crossing an x toggles being inside its list, so both start outside. For a = {0, 10} and b =
  // {5, 15}, Xor changes state at 0, 5, 10 and 15 and gives {0, 5, 10, 15}.
  bool inA = false, inB = false, in = false;
  while (i < a.size() || j < b.size()) {
    int32_t x;
    if (j >= b.size() || (i < a.size() && a[i] <= b[j]))
      x = a[i];
    else
      x = b[j];
    // All edges at x are taken from both lists before the operation is asked. With {0, 5} Or {5,
    // 10} the state stays inside at 5, so the result is one interval {0, 10}.
    while (i < a.size() && a[i] == x) {
      inA = !inA;
      ++i;
    }
    while (j < b.size() && b[j] == x) {
      inB = !inB;
      ++j;
    }
    bool now = Apply(op, inA, inB);
    if (now != in) {
      if (!out.empty() && out.back() == x)
        out.pop_back();  // an empty interval closes up
      else
        out.push_back(x);
      in = now;
    }
  }
  return out;
}

const std::vector<int32_t> kNone;

}  // namespace

Region::Region(const Box& b) {
  if (!b.Empty()) bands_.push_back(Band{b.top, b.bottom, {b.left, b.right}});
}

Box Region::Bounds() const {
  if (bands_.empty()) return Box{};
  Box box{bands_[0].xs.front(), bands_.front().top, bands_[0].xs.back(), bands_.back().bottom};
  for (const Band& b : bands_) {
    box.left = std::min(box.left, b.xs.front());
    box.right = std::max(box.right, b.xs.back());
  }
  return box;
}

int Region::Complexity() const {
  if (bands_.empty()) return 1;  // NULLREGION
  return IsRect() ? 2 : 3;
}

void Region::Offset(int32_t dx, int32_t dy) {
  for (Band& b : bands_) {
    b.top += dy;
    b.bottom += dy;
    for (int32_t& x : b.xs) x += dx;
  }
}

const Band* Region::BandAt(int32_t y) const {
  // The first band ending below y is the only one that can hold it. With bands 0-10 and 20-30, y =
  // 10 finds the second, whose top of 20 rules it out.
  auto it = std::upper_bound(bands_.begin(), bands_.end(), y,
                             [](int32_t v, const Band& b) { return v < b.bottom; });
  if (it == bands_.end() || it->top > y) return nullptr;
  return &*it;
}

bool Region::Contains(int32_t x, int32_t y) const {
  const Band* b = BandAt(y);
  if (!b) return false;
  for (size_t i = 0; i < b->xs.size(); i += 2)
    if (x >= b->xs[i] && x < b->xs[i + 1]) return true;
  return false;
}

bool Region::Intersects(const Box& box) const {
  if (box.Empty()) return false;
  bool hit = false;
  ForEachRect(box, [&](const Box&) { hit = true; });
  return hit;
}

void Region::Normalize() {
  std::vector<Band> out;
  for (Band& b : bands_) {
    if (b.xs.empty() || b.bottom <= b.top) continue;
    // Bands join only when they touch and have the same pairs; a gap of one row keeps them apart.
    if (!out.empty() && out.back().bottom == b.top && out.back().xs == b.xs)
      out.back().bottom = b.bottom;
    else
      out.push_back(std::move(b));
  }
  bands_ = std::move(out);
}

Region Region::Combine(const Region& a, const Region& b, Op op) {
  std::vector<int32_t> ys;
  ys.reserve(2 * (a.bands_.size() + b.bands_.size()));
  for (const Band& x : a.bands_) {
    ys.push_back(x.top);
    ys.push_back(x.bottom);
  }
  for (const Band& x : b.bands_) {
    ys.push_back(x.top);
    ys.push_back(x.bottom);
  }
  // Between two neighbouring values of ys neither region changes. Rows 0-10 and 5-15 give the
  // strips 0-5, 5-10 and 10-15.
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  Region r;
  size_t ia = 0, ib = 0;
  for (size_t k = 0; k + 1 < ys.size(); ++k) {
    int32_t y0 = ys[k], y1 = ys[k + 1];
    while (ia < a.bands_.size() && a.bands_[ia].bottom <= y0) ++ia;
    while (ib < b.bands_.size() && b.bands_[ib].bottom <= y0) ++ib;
    const std::vector<int32_t>& xa =
        ia < a.bands_.size() && a.bands_[ia].top <= y0 ? a.bands_[ia].xs : kNone;
    const std::vector<int32_t>& xb =
        ib < b.bands_.size() && b.bands_[ib].top <= y0 ? b.bands_[ib].xs : kNone;
    std::vector<int32_t> xs = CombineRow(xa, xb, op);
    if (!xs.empty()) r.bands_.push_back(Band{y0, y1, std::move(xs)});
  }
  r.Normalize();
  return r;
}

namespace {

// Sorts spans by row, then by left edge. Shapes give many spans over few
// rows, so the rows are counted out first and each row sorted alone.
void SortSpans(std::vector<Span>& spans) {
  auto byX = [](const Span& p, const Span& q) { return p.x0 < q.x0; };
  if (spans.size() < 2) return;
  // Spans made row by row are often in order already.
  if (std::is_sorted(spans.begin(), spans.end(),
                     [](const Span& p, const Span& q) { return p.y != q.y ? p.y < q.y : p.x0 < q.x0; }))
    return;
  int32_t lo = spans[0].y, hi = spans[0].y;
  for (const Span& s : spans) {
    lo = std::min(lo, s.y);
    hi = std::max(hi, s.y);
  }
  // Taken in 64 bits, since hi - lo can overflow 32 when rows lie far apart.
  const size_t rows = size_t(int64_t(hi) - lo + 1);
  if (rows > spans.size() * 4 + 64) {
    std::sort(spans.begin(), spans.end(), [](const Span& p, const Span& q) {
      return p.y != q.y ? p.y < q.y : p.x0 < q.x0;
    });
    return;
  }
  std::vector<uint32_t> start(rows + 1, 0);
  // Counts go one slot up so that the running sum turns them into row starts: rows 5, 7, 5 give
  // {0, 2, 0, 1}, then {0, 2, 2, 3}.
  for (const Span& s : spans) ++start[size_t(s.y - lo) + 1];
  for (size_t r = 0; r < rows; ++r) start[r + 1] += start[r];
  std::vector<Span> out(spans.size());
  // Write positions move on as spans are placed, while start has to keep the row limits for the
  // sorting below.
  std::vector<uint32_t> at(start.begin(), start.end() - 1);
  for (const Span& s : spans) out[at[size_t(s.y - lo)]++] = s;
  for (size_t r = 0; r < rows; ++r) {
    Span* first = out.data() + start[r];
    Span* last = out.data() + start[r + 1];
    if (last - first > 16) {
      std::sort(first, last, byX);
      continue;
    }
    // Rows of a shape hold a few spans, often in order already.
    for (Span* i = first + 1; i < last; ++i) {
      Span v = *i;
      Span* j = i;
      for (; j > first && v.x0 < (j - 1)->x0; --j) *j = *(j - 1);
      *j = v;
    }
  }
  spans = std::move(out);
}

}  // namespace

std::vector<Span> MergeSpans(std::vector<Span> spans) {
  SortSpans(spans);
  std::vector<Span> out;
  out.reserve(spans.size());
  for (const Span& s : spans) {
    if (s.x1 <= s.x0) continue;
    // Touching spans join as well as overlapping ones: 0-5 and 5-8 become 0-8. Only the last span
    // needs a look because of the sort.
    if (!out.empty() && out.back().y == s.y && s.x0 <= out.back().x1)
      out.back().x1 = std::max(out.back().x1, s.x1);
    else
      out.push_back(s);
  }
  return out;
}

Region Region::FromSpans(std::vector<Span> spans) {
  SortSpans(spans);
  Region r;
  size_t i = 0;
  while (i < spans.size()) {
    int32_t y = spans[i].y;
    Band band{y, y + 1, {}};
    for (; i < spans.size() && spans[i].y == y; ++i) {
      const Span& s = spans[i];
      if (s.x1 <= s.x0) continue;
      if (!band.xs.empty() && s.x0 <= band.xs.back())
        band.xs.back() = std::max(band.xs.back(), s.x1);
      else {
        band.xs.push_back(s.x0);
        band.xs.push_back(s.x1);
      }
    }
    // A row whose spans were all empty leaves no band. Each row makes its own band here, and
    // Normalize stacks equal rows into taller ones.
    if (!band.xs.empty()) r.bands_.push_back(std::move(band));
  }
  r.Normalize();
  return r;
}

}  // namespace win16::gdi
