/*
 * Draws timed shapes, pictures, lines and buttons over a playing movie and works out the screen
 * area they cover. Create decodes a locked record once, and drawing, hit tests and button actions
 * then read that decoded copy. The list sorted by start time owns the objects; Update puts those
 * that are due into two inner lists, one by layer for drawing and one by end time for taking them
 * off again. The m_changed flag tells UpdateWindowRegion when the joined regions must go to the
 * playback window. A clock that jumps back needs Reset first, because the scan for due objects
 * only moves forward.
 */
#include "stage_objects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <framework.h>

#include "picture_clip.h"
#include "playback_wnd.h"
#include "session.h"
#include "stage.h"

namespace kg::movie {

// Width 1 takes the record's values as they are. Wider lines scale them by half the width, rounded
// down, and add the width: width 4 with length 10 and half width 5 gives 2 * 10 + 4 = 24 and 2 * 5
// + 4 = 14.
ArrowHeadSize ArrowHeadSizeFor(WORD lineWidth, WORD length, WORD halfWidth) {
  if (lineWidth == 1) return {length, halfWidth};
  const int32_t h = lineWidth / 2;
  return {int32_t(length) * h + lineWidth, int32_t(halfWidth) * h + lineWidth};
}

// Works in 64-bit integers with the direction scaled by 100000, so the products cannot overflow.
// For tip (100, 50), other end (0, 50), length 12 and half width 5, the wings are (88, 45) and
// (88, 55). The notch is (88, 50) for a plain head, otherwise (92, 50), two thirds of the length
// behind the tip.
std::optional<ArrowHead> ArrowHeadPolygon(POINT tip, POINT other, ArrowHeadSize size, bool plain) {
  const int64_t dx = int64_t(tip.x) - other.x, dy = int64_t(tip.y) - other.y;
  // The distance is cut to a whole number, so very short lines get a longer head: a step of (1, 1)
  // counts as distance 1, not 1.41.
  const int64_t d = static_cast<int64_t>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
  if (d == 0) return std::nullopt;
  const int64_t c = dx * 100000 / d, s = dy * 100000 / d;
  const int64_t L = size.length, W = size.halfWidth;
  auto at = [](int64_t x, int64_t y) { return POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)}; };
  const int64_t bx = tip.x - L * c / 100000, by = tip.y - L * s / 100000;
  // (s, -c) is the line's direction turned by a right angle, which puts the wings at equal
  // distances on both sides of the base point.
  const int64_t wx = W * s / 100000, wy = -W * c / 100000;
  const POINT wing1 = at(bx + wx, by + wy), wing2 = at(bx - wx, by - wy);
  const POINT notch = plain ? at(bx, by) : at(tip.x - L * c * 2 / 300000, tip.y - L * s * 2 / 300000);
  return ArrowHead{{notch, wing1, tip, wing2, notch}, notch};
}

// The body is the outline swept by a square of the line's width moved from a to b. From (10, 10)
// to (30, 20) with width 4 the squares start at (8, 8) and (28, 18), and the outline runs (8, 8),
// (12, 8), (32, 18), (32, 22), (28, 22), (8, 12) and back.
std::array<POINT, 7> LineBodyPolygon(POINT a, POINT b, WORD width) {
  const int w = width, h = width / 2;
  auto at = [](int x, int y) { return POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)}; };
  a = at(a.x - h, a.y - h);
  b = at(b.x - h, b.y - h);
  // With a as the upper end only two outlines remain, one leaning right and one leaning left or
  // upright; both return to their first point.
  if (b.y < a.y) std::swap(a, b);
  if (b.x > a.x)
    return {a, at(a.x + w, a.y), at(b.x + w, b.y), at(b.x + w, b.y + w), at(b.x, b.y + w), at(a.x, a.y + w), a};
  return {a, at(a.x + w, a.y), at(a.x + w, a.y + w), at(b.x + w, b.y + w), at(b.x, b.y + w), b, a};
}

std::vector<std::vector<POINT>> LinePolygons(const StageObjectRecord& r) {
  const ArrowHeadSize size = ArrowHeadSizeFor(r.width, r.headLength, r.headHalfWidth);
  POINT a{r.x1, r.y1}, b{r.x2, r.y2};
  std::vector<std::vector<POINT>> heads;
  if (r.headAtFirst) {
    if (auto head = ArrowHeadPolygon(a, b, size, r.plainHead != 0)) {
      heads.emplace_back(head->polygon.begin(), head->polygon.end());
      // The body now ends at the notch, so its square end does not stick out past the tip. The
      // second head is then aimed from this moved point, and is dropped if the two points have
      // become equal.
      a = head->notch;
    }
  }
  if (r.headAtSecond) {
    if (auto head = ArrowHeadPolygon(b, a, size, r.plainHead != 0)) {
      heads.emplace_back(head->polygon.begin(), head->polygon.end());
      b = head->notch;
    }
  }
  std::array<POINT, 7> body = LineBodyPolygon(a, b, r.width);
  std::vector<std::vector<POINT>> all{std::vector<POINT>(body.begin(), body.end())};
  all.insert(all.end(), heads.begin(), heads.end());
  return all;
}

}  // namespace kg::movie

namespace {

using kg::movie::kStageObjectRecordSize;

// The GDI state a drawing changes, put back when it ends.
class SavedDC {
 public:
  // RestoreDC also puts back the clip region and the selected objects. Locals declared after a
  // SavedDC are destroyed before it restores, so a brush they own must be deselected by hand
  // first.
  explicit SavedDC(HDC dc) : m_dc(dc), m_saved(SaveDC(dc)) {}
  ~SavedDC() {
    if (m_saved) RestoreDC(m_dc, m_saved);
  }

 private:
  HDC m_dc;
  int m_saved;
};

// Takes over a region handle and deletes it at the end of the scope. Copying is barred because two
// owners would delete the same handle twice; a null handle is allowed and must be tested through
// get().
class Region {
 public:
  explicit Region(HRGN rgn) : m_rgn(rgn) {}
  ~Region() {
    if (m_rgn) DeleteObject(m_rgn);
  }
  Region(const Region&) = delete;
  Region& operator=(const Region&) = delete;
  HRGN get() const { return m_rgn; }

 private:
  HRGN m_rgn;
};

class Brush {
 public:
  explicit Brush(HBRUSH brush) : m_brush(brush) {}
  ~Brush() {
    if (m_brush) DeleteObject(m_brush);
  }
  Brush(const Brush&) = delete;
  Brush& operator=(const Brush&) = delete;
  HBRUSH get() const { return m_brush; }

 private:
  HBRUSH m_brush;
};

// A pattern in 1..35 fills; 0 and numbers past the table do not.
bool FillsWith(WORD pattern) { return pattern != 0 && pattern < kg::movie::kPatternCount; }

RECT Moved(RECT r, int dx, int dy) {
  OffsetRect(&r, dx, dy);
  return r;
}

}  // namespace

// ---- Shapes ---------------------------------------------------------------

CKGStageShape::CKGStageShape(CKGMovieSession* session, CEFile* file, DWORD offset, DWORD size)
    : CKGDataItem(file, offset, size, size <= kWindowSize), m_session(session) {}

// The window drops its pointer before the object goes away, so it cannot be left with a dangling
// one. Unlock gives up the lock held since Create.
CKGStageShape::~CKGStageShape() {
  if (CKGPlaybackWnd* wnd = CKGStage::GetPlaybackWnd()) wnd->ForgetStageObject(this);
  Unlock();
}

// The type selects the class: arrows and buttons have their own, and the other types share the
// base class and are told apart by m_kind. A short item gives null, while a failed load deletes
// the object and passes the exception on, so callers must be ready for both.
CKGStageShape* CKGStageShape::Create(CKGMovieSession* session, CEFile* file, DWORD offset,
                                     const kg::movie::DirectoryEntry& entry) {
  if (entry.size < kStageObjectRecordSize) return nullptr;
  CKGStageShape* object;
  if (entry.type == kg::movie::DIR_STAGE_ARROW)
    object = new CKGStageLine(session, file, offset, entry.size);
  else if (entry.type == kg::movie::DIR_STAGE_BUTTON)
    object = new CKGStageButton(session, file, offset, entry.size);
  else
    object = new CKGStageShape(session, file, offset, entry.size);
  object->SetEntryFields(entry);
  object->m_kind = entry.type;
  try {
    object->Load();
    object->Lock();
  } catch (...) {
    delete object;
    throw;
  }
  // The file may end before the entry says.
  if (object->GetSize() < kStageObjectRecordSize || !object->GetData()) {
    delete object;
    return nullptr;
  }
  object->m_record =
      kg::movie::ReadStageObjectRecord(std::span<const BYTE, kStageObjectRecordSize>(object->GetData(), kStageObjectRecordSize));
  object->m_hasRecord = TRUE;
  return object;
}

// Cuts the duration so that start plus duration stays within 32 bits. A start of 0xFFFFFF00 with
// duration 0x200 yields 0xFF, so the end is 0xFFFFFFFF instead of wrapping to a small number and
// sorting first in the end list.
DWORD CKGStageShape::GetDuration() const {
  const DWORD start = GetStartTime(), duration = CKGDataItem::GetDuration();
  return duration > 0xFFFFFFFFu - start ? 0xFFFFFFFFu - start : duration;
}

POINT CKGStageShape::Origin() {
  CKGPlaybackWnd* wnd = CKGStage::GetPlaybackWnd();
  return wnd ? wnd->GetOrigin() : POINT{0, 0};
}

// The record is in movie coordinates. The origin is added at each call, so the result follows
// scrolling and must not be kept across it.
RECT CKGStageShape::GetBoundingRect() const {
  POINT o = Origin();
  RECT r{m_record.left, m_record.top, m_record.right, m_record.bottom};
  OffsetRect(&r, o.x, o.y);
  return r;
}

HRGN CKGStageShape::MakeRegion() const {
  RECT r = GetBoundingRect();
  switch (m_kind) {
    case kg::movie::DIR_STAGE_ELLIPSE:
      return CreateEllipticRgnIndirect(&r);
    case kg::movie::DIR_STAGE_ROUNDRECT:
      return CreateRoundRectRgn(r.left, r.top, r.right, r.bottom, m_record.cornerSize, m_record.cornerSize);
    case kg::movie::DIR_STAGE_FRAMED_PICTURE: {
      HRGN rgn = CreateRectRgnIndirect(&r);
      if (m_record.borderStyle == 2 && rgn) {
        // The shadow of border style 2 lies two pixels right and down, outside the record's
        // rectangle, so it has to be joined in for the window to leave it room.
        RECT shadow = Moved(r, 2, 2);
        Region more(CreateRectRgnIndirect(&shadow));
        CombineRgn(rgn, rgn, more.get(), RGN_OR);
      }
      return rgn;
    }
    default:
      return CreateRectRgnIndirect(&r);
  }
}

HBRUSH CKGStageShape::MakePatternBrush(WORD pattern) {
  const std::array<BYTE, 8>& rows = kg::movie::FillPattern(pattern);
  // Monochrome bitmaps have word-aligned rows.
  WORD bits[8];
  // Widening the byte puts it first in memory on a little-endian machine, and the first byte of a
  // monochrome row holds its eight leftmost pixels.
  for (int i = 0; i < 8; ++i) bits[i] = static_cast<WORD>(rows[size_t(i)]);
  HBITMAP bitmap = CreateBitmap(8, 8, 1, 1, bits);
  if (!bitmap) return 0;
  HBRUSH brush = CreatePatternBrush(bitmap);
  // The brush keeps its own copy of the pattern, so the bitmap can go at once. The caller owns the
  // brush.
  DeleteObject(bitmap);
  return brush;
}

void CKGStageShape::Draw() {
  if (CKGPlaybackWnd* wnd = CKGStage::GetPlaybackWnd()) DrawOn(wnd->GetDC());
}

void CKGStageShape::DrawOn(HDC dc) {
  m_lastDC = dc;
  SavedDC saved(dc);
  // A monochrome pattern brush takes its two colours from the DC at the moment of filling, so
  // these must be set before any fill. A 1-bit picture gets its colours the same way.
  SetBkColor(dc, m_record.background);
  SetTextColor(dc, m_record.foreground);
  const WORD w = m_record.width;
  if (m_kind == kg::movie::DIR_STAGE_FRAMED_PICTURE || m_kind == kg::movie::DIR_STAGE_PICTURE) {
    RECT r = GetBoundingRect();
    DWORD pictureId = m_record.pictureId;
    if (m_kind == kg::movie::DIR_STAGE_FRAMED_PICTURE) {
      pictureId = m_record.framedPictureId;
      if (m_record.borderStyle == 2) {
        HPEN pen = CreatePen(PS_SOLID, 2, RGB(0, 0, 0));
        HGDIOBJ old = SelectObject(dc, pen);
        MoveTo(dc, r.left + 3, r.bottom + 1);
        LineTo(dc, r.right + 1, r.bottom + 1);
        LineTo(dc, r.right + 1, r.top + 3);
        // The pen has to leave the DC before it is deleted, as GDI does not delete a selected pen.
        SelectObject(dc, old);
        DeleteObject(pen);
      }
      if (m_record.borderStyle == 1 || m_record.borderStyle == 2) {
        Region frame(CreateRectRgnIndirect(&r));
        Brush brush(CreateSolidBrush(m_record.frameColour));
        if (frame.get() && brush.get()) FrameRgn(dc, frame.get(), brush.get(), w, w);
        // The picture fills what the frame leaves: a rectangle (10, 10, 110, 90) with width 3
        // becomes (13, 13, 107, 87). Other border styles skip this and give the picture the whole
        // rectangle.
        InflateRect(&r, -w, -w);
      }
    }
    DrawPicture(dc, pictureId, r);
    return;
  }
  Region rgn(MakeRegion());
  if (!rgn.get()) return;
  if (FillsWith(m_record.pattern)) {
    Brush pattern(MakePatternBrush(m_record.pattern));
    if (pattern.get()) FillRgn(dc, rgn.get(), pattern.get());
  }
  // The frame comes after the fill because FrameRgn paints inside the region's edge and would
  // otherwise be covered.
  Brush frame(CreateSolidBrush(m_record.frameColour));
  if (frame.get()) FrameRgn(dc, rgn.get(), frame.get(), w, w);
}

// Loads the picture item just for this drawing, rebuilds it as a DIB and stretches it into r. A
// missing item, a short read or a header that fails its check draws nothing. The reads follow one
// another from offset 0: header, colours, then rows.
void CKGStageShape::DrawPicture(HDC dc, DWORD pictureId, const RECT& r) {
  CKGDataItem* item = m_session ? m_session->FindItem(pictureId) : nullptr;
  if (!item) return;
  struct Held {
    CKGDataItem* item;
    ~Held() {
      // An exception leaving a destructor could end the program, so it is swallowed here.
      try {
        item->Unlock();
        item->Unload();
      } catch (CException* e) {
        e->Delete();
      }
    }
  };
  try {
    item->Load();
    item->Lock();
  } catch (CException* e) {
    e->Delete();
    item->Unlock();
    return;
  }
  // Made only after both Load and Lock have succeeded; from here on every return unlocks and
  // unloads the item.
  Held held{item};
  BYTE head[kg::movie::kStagePictureHeaderSize];
  item->Seek(0);
  if (item->Read(head, sizeof head) != sizeof head) return;
  const kg::movie::StagePictureHeader header =
      kg::movie::ReadStagePictureHeader(std::span<const BYTE, kg::movie::kStagePictureHeaderSize>(head));
  // The header is checked against the item's real size before its dimensions are used to size any
  // buffer.
  const auto layout = kg::movie::CheckStagePicture(header, item->GetSize());
  if (!layout) return;
  std::vector<BYTE> colours(layout->colourCount * 3);
  if (!colours.empty() && item->Read(colours.data(), DWORD(colours.size())) != colours.size()) return;
  // The picture's rows are bytesPerRow apart; a DIB's are four-byte aligned.
  const size_t stride = (layout->rowBytes + 3) & ~size_t(3);
  std::vector<BYTE> bits(stride * header.height);
  std::vector<BYTE> row(header.bytesPerRow);
  for (size_t y = 0; y < header.height; ++y) {
    if (item->Read(row.data(), DWORD(row.size())) != row.size()) return;
    std::memcpy(bits.data() + y * stride, row.data(), layout->rowBytes);
  }
  const UINT infoSize = UINT(sizeof(BITMAPINFOHEADER) + 4 * layout->colourCount);
  // LPTR memory is zeroed, so the header fields not set below are 0; a zero biClrUsed means the
  // full colour table for the bit count.
  HLOCAL memory = LocalAlloc(LPTR, infoSize);
  if (!memory) return;
  auto* info = static_cast<BITMAPINFO*>(LocalLock(memory));
  if (!info) {
    LocalFree(memory);
    return;
  }
  BITMAPINFOHEADER& bih = info->bmiHeader;
  bih.biSize = sizeof(BITMAPINFOHEADER);
  bih.biWidth = header.width;
  // A positive height makes the DIB bottom-up, so the first stored row is the lowest one on
  // screen.
  bih.biHeight = header.height;
  bih.biPlanes = header.planes;
  bih.biBitCount = header.bitCount;
  bih.biCompression = BI_RGB;
  bih.biSizeImage = DWORD(header.height) * header.bytesPerRow;
  // Colours are stored as red, green, blue, while RGBQUAD begins with blue, hence the reversed
  // indexes.
  for (size_t i = 0; i < layout->colourCount; ++i)
    info->bmiColors[i] = RGBQUAD{colours[3 * i + 2], colours[3 * i + 1], colours[3 * i], 0};
  HDC memoryDC = CreateCompatibleDC(dc);
  if (memoryDC) {
    // A fresh memory DC holds a monochrome bitmap, so creating a 1-bit picture against it keeps it
    // monochrome. StretchBlt then paints its 0 bits in the text colour and its 1 bits in the
    // background colour that DrawOn set.
    HBITMAP bitmap = CreateDIBitmap(header.bitCount == 1 ? memoryDC : dc, &bih, CBM_INIT, bits.data(), info,
                                    DIB_RGB_COLORS);
    if (bitmap) {
      HGDIOBJ old = SelectObject(memoryDC, bitmap);
      StretchBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, memoryDC, 0, 0, header.width,
                 header.height, SRCCOPY);
      SelectObject(memoryDC, old);
      DeleteObject(bitmap);
    }
    DeleteDC(memoryDC);
  }
  LocalUnlock(memory);
  LocalFree(memory);
}

// ---- Lines ----------------------------------------------------------------

HRGN CKGStageLine::MakeRegion() const {
  HRGN rgn = 0;
  // Joins the body and heads with RGN_OR, so places where they overlap stay filled. The first
  // region made becomes the result and the later ones are merged into it and deleted.
  for (const std::vector<POINT>& polygon : kg::movie::LinePolygons(m_record)) {
    HRGN part = CreatePolygonRgn(polygon.data(), int(polygon.size()), WINDING);
    if (!part) continue;
    if (!rgn) {
      rgn = part;
      continue;
    }
    CombineRgn(rgn, rgn, part, RGN_OR);
    DeleteObject(part);
  }
  // With no usable polygon the result is an empty region, which can still be offset and combined
  // like any other.
  if (!rgn) rgn = CreateRectRgn(0, 0, 0, 0);
  POINT o = Origin();
  if (rgn) OffsetRgn(rgn, o.x, o.y);
  return rgn;
}

void CKGStageLine::DrawOn(HDC dc) {
  m_lastDC = dc;
  if (m_record.width == 0) return;
  SavedDC saved(dc);
  SetBkColor(dc, m_record.background);
  // The frame colour stands in for the foreground here, so the pattern's 0 bits take the line's
  // colour. Lines are filled but get no separate frame.
  SetTextColor(dc, m_record.frameColour);
  if (!FillsWith(m_record.pattern)) return;
  Region rgn(MakeRegion());
  Brush pattern(MakePatternBrush(m_record.pattern));
  if (rgn.get() && pattern.get()) FillRgn(dc, rgn.get(), pattern.get());
}

// ---- Buttons --------------------------------------------------------------

namespace {

// The rounded face of style 4 and its corner size.
RECT RoundFace(const RECT& r, int* corner) {
  // Leaves two pixels at the right and bottom for the shadow. The corner is half the shorter side:
  // (0, 0, 82, 32) gives a face of 80 by 30 and a corner of 15.
  RECT face{r.left, r.top, static_cast<int16_t>(r.right - 2), static_cast<int16_t>(r.bottom - 2)};
  *corner = std::min(face.right - face.left, face.bottom - face.top) / 2;
  return face;
}

}  // namespace

HRGN CKGStageButton::MakeRegion() const {
  // Styles 3 and 4 join the face with its shadow, so a change to the offsets in DrawOn has to be
  // made here too. Style 0 and unknown styles give a one-pixel ring, which DrawOn uses as the clip
  // for style 0.
  const RECT r = GetBoundingRect();
  switch (m_record.style) {
    case 1:
    case 2:
      return CreateRectRgnIndirect(&r);
    case 3: {
      HRGN rgn = CreateRectRgn(r.left, r.top, r.right - 3, r.bottom - 3);
      Region shadow(CreateRectRgn(r.left + 3, r.top + 3, r.right, r.bottom));
      if (rgn && shadow.get()) CombineRgn(rgn, rgn, shadow.get(), RGN_OR);
      return rgn;
    }
    case 4: {
      const int c = std::min(r.right + 1 - r.left, r.bottom + 1 - r.top) / 2;
      HRGN rgn = CreateRoundRectRgn(r.left, r.top, r.right - 2, r.bottom - 2, c, c);
      Region shadow(CreateRoundRectRgn(r.left + 3, r.top + 3, r.right + 1, r.bottom + 1, c, c));
      if (rgn && shadow.get()) CombineRgn(rgn, rgn, shadow.get(), RGN_OR);
      return rgn;
    }
    default: {
      HRGN rgn = CreateRectRgnIndirect(&r);
      Region inside(CreateRectRgn(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1));
      if (rgn && inside.get()) CombineRgn(rgn, rgn, inside.get(), RGN_DIFF);
      return rgn;
    }
  }
}

// Tests the whole rectangle, not the region, so the inside of a style 0 ring takes the mouse as
// well. The right and bottom edges are excluded.
BOOL CKGStageButton::HitTest(POINT point) const {
  RECT r = GetBoundingRect();
  return PtInRect(&r, point);
}

// Redraws only when the mouse crosses the edge, as kOutside remembers the side it was on. This
// matters because the pressed look is an inversion, and a second one would undo the first. The
// return value is nonzero while the mouse is outside.
WORD CKGStageButton::TrackMouse(POINT point) {
  const BOOL hit = HitTest(point);
  if (!(m_state & kOutside) && !hit) {
    ShowReleased();
    m_state |= kOutside;
  } else if ((m_state & kTracking) && (m_state & kOutside) && hit) {
    m_state &= ~kOutside;
    ShowPressed();
  }
  return m_state & kOutside;
}

// kFeedback is set just for the length of the drawing; it is what lets style 0 draw at all, so an
// ordinary repaint leaves such a button invisible. Calls must alternate with ShowReleased.
void CKGStageButton::ShowPressed() {
  m_state |= kPressedLook | kFeedback;
  DrawFeedback();
  m_state &= ~kFeedback;
}

void CKGStageButton::ShowReleased() {
  m_state = static_cast<WORD>((m_state | kFeedback) & ~kPressedLook);
  DrawFeedback();
  m_state &= ~kFeedback;
}

void CKGStageButton::DrawFeedback() {
  CKGPlaybackWnd* wnd = CKGStage::GetPlaybackWnd();
  if (!wnd) return;
  wnd->BeginPlaybackPaint(1);
  Draw();
  wnd->EndPlaybackPaint(0);
}

// Leaves its font, text colour and background mode in the DC, relying on the caller's SavedDC to
// restore them. Pattern fills must come before it, since the text colour it sets would recolour
// the brush.
void CKGStageButton::DrawLabel(HDC dc, const RECT& r) {
  const int length = static_cast<int>(m_record.label.size());
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  const DWORD extent = GetTextExtent(dc, m_record.label.c_str(), length);
  const int textWidth = LOWORD(extent), textHeight = HIWORD(extent);
  const int width = r.right - r.left;
  int height = r.bottom - r.top;
  // A style 3 button two pixels high has a face height of -1 after its shadow is taken off; 2 is
  // used instead.
  if (height < 0) height = 2;
  // Text of 30 pixels in a width of 80 starts 25 from the left. Text that is too wide starts one
  // pixel in and is cut at the right by the clip region.
  const int x = textWidth > width ? r.left + 1 : r.left + (width - textWidth) / 2;
  const int y = r.top + (height - textHeight) / 2;
  TextOut(dc, x, y, m_record.label.c_str(), length);
}

void CKGStageButton::DrawOn(HDC dc) {
  m_lastDC = dc;
  SavedDC saved(dc);
  RECT r = GetBoundingRect();
  {
    Region clip(CreateRectRgnIndirect(&r));
    // SelectClipRgn works with a copy, so the region can be deleted at the end of this block.
    SelectClipRgn(dc, clip.get());
  }
  SetBkColor(dc, m_record.background);
  SetTextColor(dc, m_record.foreground);
  // FillsWith is not asked here, so a button fills with pattern 0 too.
  Brush pattern(MakePatternBrush(m_record.pattern));
  const BOOL pressed = (m_state & kPressedLook) != 0;
  const WORD w = m_record.width;
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  switch (m_record.style) {
    case 0: {
      if (!(m_state & kFeedback)) return;
      Region frame(MakeRegion());
      SelectClipRgn(dc, frame.get());
      HGDIOBJ old = SelectObject(dc, pattern.get());
      // PATINVERT is an exclusive or, so drawing the ring once shows it and drawing it again on
      // release restores the pixels beneath.
      PatBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, PATINVERT);
      SelectObject(dc, old);
      return;
    }
    case 2: {
      if (pressed) {
        InvertRect(dc, &r);
        return;
      }
      FillRect(dc, &r, pattern.get());
      DrawLabel(dc, r);
      Region face(CreateRectRgnIndirect(&r));
      FrameRgn(dc, face.get(), black, w, w);
      return;
    }
    case 3: {
      r.right -= 3;
      r.bottom -= 3;
      Region face(CreateRectRgnIndirect(&r));
      if (pressed) {
        InvertRgn(dc, face.get());
        return;
      }
      // For (0, 0, 60, 30) the face is (0, 0, 57, 27) and the shadow (3, 3, 60, 30). The shadow
      // goes first so that the face covers all but its right and bottom strips.
      RECT shadow = Moved(r, 3, 3);
      FillRect(dc, &shadow, black);
      FillRect(dc, &r, pattern.get());
      DrawLabel(dc, r);
      FrameRgn(dc, face.get(), black, w, w);
      return;
    }
    case 4: {
      int c = 0;
      RECT face = RoundFace(r, &c);
      Region rgn(CreateRoundRectRgn(face.left, face.top, face.right, face.bottom, c, c));
      if (!rgn.get()) return;
      if (pressed) {
        InvertRgn(dc, rgn.get());
        return;
      }
      // One region serves as shadow and face: it moves out for the black fill and must move back
      // by the same amount before the fill and frame that follow.
      OffsetRgn(rgn.get(), 3, 3);
      FillRgn(dc, rgn.get(), black);
      OffsetRgn(rgn.get(), -3, -3);
      FillRgn(dc, rgn.get(), pattern.get());
      DrawLabel(dc, face);
      FrameRgn(dc, rgn.get(), black, w, w);
      return;
    }
    default:
      if (pressed) {
        InvertRect(dc, &r);
        return;
      }
      FillRect(dc, &r, pattern.get());
      DrawLabel(dc, r);
      return;
  }
}

// Stage and track can each be null, so every case tests what it uses. Action numbers without a
// case do nothing.
void CKGStageButton::DoAction() {
  CKGMovieSession* session = m_session;
  if (!session) return;
  CKGStage* stage = CKGStage::GetCurrent();
  CKGPictureTrack* track = session->GetPictureTrack();
  switch (m_record.action) {
    case 0:
      if (session->IsPaused())
        session->Resume(FALSE);
      else
        session->Pause();
      break;
    case 1:
      session->Resume(FALSE);
      break;
    case 2:
      if (stage) stage->FlushPlayQueue();
      break;
    case 3: {
      // The document must outlive this handler: its end comes through the
      // main window's queue.
      CWinApp* app = AfxGetApp();
      if (app && app->m_pMainWnd && app->m_pMainWnd->m_hWnd) PostMessage(app->m_pMainWnd->m_hWnd, WM_CLOSE, 0, 0);
      break;
    }
    case 4:
      if (track) track->PlayPrevious();
      break;
    case 5:
      if (track) track->PlayNext();
      break;
    case 6:
      if (track) track->GoToSegmentStart();
      break;
    case 7:
      if (stage) stage->PlayNextQueued(TRUE);
      break;
    case 8:
    case 9:
      if (stage) stage->PlaySegment(m_record.targetId);
      break;
    case 12: {
      CKGDataItem* item = session->FindItem(m_record.targetId);
      if (!item || !stage || !track) break;
      BYTE id[4] = {};
      try {
        item->Load();
        item->Lock();
        item->Seek(0);
        DWORD got = item->GetSize() >= 4 ? item->Read(id, 4) : 0;
        item->Unlock();
        item->Unload();
        if (got != 4) break;
      } catch (CException* e) {
        e->Delete();
        item->Unlock();
        break;
      }
      // The item holds a clip id, low byte first: 2C 01 00 00 is 300.
      const DWORD clipId = DWORD(id[0]) | DWORD(id[1]) << 8 | DWORD(id[2]) << 16 | DWORD(id[3]) << 24;
      auto* clip = static_cast<CKGDataItem*>(track->FindById(clipId));
      // Checked before Stop, so a target that is missing or out of range leaves the movie running.
      // The start time is also read first, so StartAt does not need the clip after the stop.
      if (!clip || !stage->IsInPlayRange(clip->GetStartTime())) break;
      const DWORD start = clip->GetStartTime();
      session->Stop();
      session->StartAt(start);
      break;
    }
    default:
      break;
  }
}

// ---- The list -------------------------------------------------------------

CKGStageObjectList::CKGStageObjectList(WORD sortMode, CKGMovieSession* session)
    : CEKeyedList(sortMode), m_owner(sortMode == kByStartTime), m_session(session) {
  // Only the list sorted by start time goes on; without this test each inner list would build
  // inner lists of its own without end.
  if (!m_owner) return;
  m_drawingList = new CKGStageObjectList(kByExtraKey, session);
  m_endList = new CKGStageObjectList(kByEndTime, session);
}

CKGStageObjectList::~CKGStageObjectList() {
  // The inner lists go first and are set to null because Clear would otherwise call into them.
  // Clear then deletes the objects if this list owns them.
  delete m_drawingList;
  delete m_endList;
  m_drawingList = m_endList = nullptr;
  Clear(m_owner);
}

// Empties the inner lists before any object is deleted, so they never hold pointers to dead
// objects. m_current points at a node of this list and has to be dropped with it.
void CKGStageObjectList::Clear(BOOL deleteElements) {
  if (m_drawingList) m_drawingList->Clear(FALSE);
  if (m_endList) m_endList->Clear(FALSE);
  RemoveAll(deleteElements);
  m_current = nullptr;
}

void CKGStageObjectList::InvalidateObject(const CKGStageShape& object) const {
  CKGPlaybackWnd* wnd = CKGStage::GetPlaybackWnd();
  if (!wnd) return;
  Region rgn(object.MakeRegion());
  if (!rgn.get()) return;
  RECT box;
  GetRgnBox(rgn.get(), &box);
  InvalidateRect(wnd->GetHandle(), &box, FALSE);
}

// Continues after the last node brought in, so no object is inserted twice. At t = 500 an object
// running from 100 to 400 is skipped and one starting at 600 ends the scan, as the list is in
// start order. An object with zero duration never comes in.
BOOL CKGStageObjectList::ActivateDue(DWORD t) {
  if (!m_owner) return FALSE;
  BOOL cameIn = FALSE;
  KeyedListNode* node = nullptr;
  if (m_current)
    node = m_current->next;
  else
    PeekHead(&node);
  for (; node; node = node->next) {
    auto* object = static_cast<CKGStageShape*>(node->element);
    if (object->GetStartTime() > t) break;
    if (object->GetEndTime() <= t) continue;
    m_drawingList->Insert(object);
    m_endList->Insert(object);
    m_changed = TRUE;
    InvalidateObject(*object);
    m_current = node;
    cameIn = TRUE;
  }
  return cameIn;
}

BOOL CKGStageObjectList::Update() {
  if (!m_owner) return FALSE;
  const DWORD t = m_session->GetSoundClock();
  if (!ActivateDue(t) && m_endList->IsEmpty()) return FALSE;
  while (auto* first = static_cast<CKGStageShape*>(m_endList->PeekHead())) {
    // An object ending at 400 stays at t = 400 and leaves at 401. The end list is sorted, so the
    // first one that stays ends the loop.
    if (first->GetEndTime() >= t) break;
    m_endList->RemoveHead();
    m_drawingList->Remove(first);
    InvalidateObject(*first);
    m_changed = TRUE;
  }
  return TRUE;
}

// Setting m_changed makes UpdateWindowRegion act, and with the end list already empty it clears
// the window's regions.
void CKGStageObjectList::Reset() {
  if (!m_owner) return;
  m_drawingList->Clear(FALSE);
  m_endList->Clear(FALSE);
  m_changed = TRUE;
  UpdateWindowRegion();
  m_current = nullptr;
}

void CKGStageObjectList::UpdateWindowRegion() {
  if (!m_owner || !m_changed) return;
  CKGPlaybackWnd* wnd = CKGStage::GetPlaybackWnd();
  if (!wnd) return;
  // Cleared only once a window exists, so a change made without one is kept for a later call.
  m_changed = FALSE;
  wnd->SetStageRegion(0);
  if (m_endList->IsEmpty()) {
    wnd->SetClipRegions(0, 0);
    return;
  }
  const POINT o = wnd->GetOrigin();
  KeyedListNode* node = nullptr;
  for (m_endList->PeekHead(&node); node; node = node->next) {
    auto* object = static_cast<CKGStageShape*>(node->element);
    HRGN rgn = object->MakeRegion();
    if (!rgn) continue;
    // MakeRegion answers in window coordinates; taking the origin off again gives the window a
    // region in movie coordinates.
    OffsetRgn(rgn, -o.x, -o.y);
    if (HRGN stage = wnd->GetStageRegion()) {
      CombineRgn(stage, stage, rgn, RGN_OR);
      DeleteObject(rgn);
      wnd->SetClipRegions(0, 0);
    } else {
      // The first region is handed to the window and not deleted here. Later ones are merged into
      // the window's stage region and deleted.
      wnd->SetClipRegions(0, rgn);
    }
  }
}

void CKGStageObjectList::DrawInRect(const RECT& r) {
  if (!m_owner) return;
  KeyedListNode* node = nullptr;
  for (m_drawingList->PeekHead(&node); node; node = node->next) {
    auto* object = static_cast<CKGStageShape*>(node->element);
    RECT bounds = object->GetBoundingRect(), common;
    if (IntersectRect(&common, &bounds, &r)) object->Draw();
  }
}

CKGStageButton* CKGStageObjectList::FindButtonAt(POINT point) const {
  if (!m_owner) return nullptr;
  KeyedListNode* node = nullptr;
  for (m_endList->PeekHead(&node); node; node = node->next) {
    auto* object = static_cast<CKGStageShape*>(node->element);
    // The cast holds because the button is the one class whose HitTest can return TRUE; another
    // class that overrides it would break this.
    if (object->HitTest(point)) return static_cast<CKGStageButton*>(object);
  }
  return nullptr;
}
