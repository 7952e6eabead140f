/*
 * Lays a slider out vertically and paints its thumb and groove. SetRangeVertical works out the two
 * ends of the track from the client height and the thumb's height; drawing, hit testing and
 * invalidation then treat the thumb position as a y coordinate. The thumb must be in place before
 * the range is set, because half its height decides where the track begins. Without a thumb its
 * sizes count as zero and nothing is drawn for it.
 */
#include "shell/bitmap_slider.h"

#include <win16.h>

#include <algorithm>
#include <cstring>

#include <foundation/draw3d.h>

namespace {
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kWhite = RGB(255, 255, 255);
}  // namespace

// ---- CEBitmapSlider ------------------------------------------------------------------------

std::unique_ptr<CESliderThumb> CEBitmapSlider::DefaultThumb(int width, int height,
                                                            const char* normal, const char* mask,
                                                            const char* disabled) {
  ThumbDescriptor d{};
  d.width = static_cast<int16_t>(width);
  d.height = static_cast<int16_t>(height);
  // The descriptor starts zeroed and at most 19 characters are copied, so each 20-byte name stays
  // terminated; a longer name is cut.
  auto copy = [](char (&to)[20], const char* from) {
    std::memcpy(to, from, std::min(std::strlen(from), sizeof to - 1));
  };
  copy(d.normal, normal);
  copy(d.mask, mask);
  copy(d.disabled, disabled);
  return std::make_unique<CEBitmapThumb>(d);
}

CEBitmapSlider::CEBitmapSlider() { m_thumb = DefaultThumb(8, 17, "VTHUMB", "VTHUMBMASK", "VTHUMBDIS"); }

int CEBitmapSlider::GetThumbHalfHeight() { return m_thumb ? m_thumb->GetHeight() / 2 : 0; }

void CEBitmapSlider::SetRangeVertical(LONG minimum, LONG maximum) {
  m_minimum = minimum;
  m_maximum = maximum;
  // The value and the thumb go back to the minimum, so a caller that wants another position must
  // set it after the range.
  m_value = minimum;
  RECT client{};
  if (m_hWnd) GetClientRect(&client);
  const int half = GetThumbHalfHeight(), height = m_thumb ? m_thumb->GetHeight() : 0;
  // The ends are positions of the thumb's centre that keep the thumb one pixel inside the client
  // area. With a height of 17 (half 8) and a client height of 100 they are 9 and 90, so the thumb
  // spans 1 to 18 at one end and 82 to 99 at the other.
  m_trackStart = static_cast<int16_t>(half + client.top + 1);
  m_trackEnd = static_cast<int16_t>(client.bottom + half - height - 1);
  m_thumbPos = m_trackStart;
  Redraw();
}

int CEBitmapSlider::GetThumbStart() { return m_thumbPos - GetThumbHalfHeight(); }
int CEBitmapSlider::GetThumbEnd() { return GetThumbStart() + (m_thumb ? m_thumb->GetHeight() : 0); }
int CEBitmapSlider::GetAxisCoord(POINT point) { return point.y; }

BOOL CEBitmapSlider::IsInThumbBand(POINT point) {
  const int across = m_thumb ? m_thumb->GetWidth() : 0;
  return point.x >= 0 && point.x <= across;
}

void CEBitmapSlider::InvalidateBand(int from, int to) {
  if (!m_hWnd) return;
  RECT client;
  GetClientRect(&client);
  RECT band{static_cast<int16_t>(client.left + 1), static_cast<int16_t>(from),
            static_cast<int16_t>(client.right - 1), static_cast<int16_t>(to)};
  InvalidateRect(&band, TRUE);
  UpdateWindow();
}

void CEBitmapSlider::DrawThumb(HDC dc, const RECT& client) {
  if (!m_thumb) return;
  const BOOL disabled = !IsWindowEnabled();
  const int half = GetThumbHalfHeight();
  const int x = client.left + 1;
  // When disabled, the thumb is shown at the bottom whatever its position; m_thumbPos itself is
  // left alone.
  const int y = disabled ? client.bottom - 2 * half - 1 : m_thumbPos - half;
  m_thumb->Draw(dc, x, y, disabled);
}

// ---- CEVertSlider ----------------------------------------------------------------------------

// The program has no pictures by these names: the default thumb is blank
// until the owner gives the slider its own.
CEVertSlider::CEVertSlider() { m_thumb = DefaultThumb(17, 8, "volthumb", "volthumbmask", "volthumbdis"); }

void CEVertSlider::DrawTrack(HDC dc, const RECT& client) {
  const RECT groove{8, static_cast<int16_t>(client.top + 4), 12, static_cast<int16_t>(client.bottom - 4)};
  HPEN greyPen = IsWindowEnabled() ? HPEN(0) : CreatePen(PS_SOLID, 1, kGrey);
  HGDIOBJ oldPen = greyPen ? SelectObject(dc, greyPen) : HGDIOBJ(0);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(GRAY_BRUSH));
  Rectangle(dc, groove.left, groove.top, groove.right, groove.bottom);
  SelectObject(dc, oldBrush);
  // The pen must leave the DC before it is deleted. An enabled slider uses the DC's own pen, so
  // there is nothing to undo.
  if (greyPen) {
    SelectObject(dc, oldPen);
    DeleteObject(greyPen);
  }
  // Rectangle leaves out its right and bottom edges, so the groove from 8 to 12 paints columns 8
  // to 11; the frame names that last column.
  const RECT frame{groove.left, groove.top, static_cast<int16_t>(groove.right - 1),
                   static_cast<int16_t>(groove.bottom - 1)};
  CEDraw3D::DrawFrameRect(dc, frame, kGrey, kWhite);
}
