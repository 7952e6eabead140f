/*
 * Draws a slider and turns mouse input into messages posted to its parent. SetRange lays out the
 * track from the client area and the thumb, ValueToPixel and PixelToValue convert between values
 * and thumb positions, and MoveThumb clamps, stores and repaints a move. A press on the thumb
 * starts a drag; a press beside it starts page messages paced by a timer. Neither changes the
 * value: the owner answers with SetPos, and the end of a drag puts the thumb at the value held
 * then. A new size or thumb runs SetRange again, which resets the value to the minimum.
 */
#include "shell/slider.h"

#include <win16.h>

#include <cstring>
#include <string>

#include <framework/resources.h>

namespace {

// The timer that paces the repeats while the track is held. A chain of
// posted messages would keep the queue from ever emptying, and playback
// runs only when it is empty.
constexpr UINT kRepeatTimer = 1025;
constexpr DWORD kRepeatStepMs = 150;

CPoint PointOf(LPARAM l) { return CPoint(static_cast<DWORD>(l)); }

bool ButtonDown() {
  // The high bit tells that the button is down at this moment. Both buttons are asked because
  // either one can start a press.
  return (GetAsyncKeyState(VK_LBUTTON) & 0x8000) || (GetAsyncKeyState(VK_RBUTTON) & 0x8000);
}

HCURSOR Arrow() { return LoadCursor(0, IDC_ARROW); }

}  // namespace

// ---- Thumbs ------------------------------------------------------------------------------

void CESliderThumb::Draw(HDC, int, int, BOOL) {}
void CESliderThumb::ChooseCursor(int) {}
// A width of 7 gives 3 in the low word and 1 in the high word; ThumbHalfWidth uses the low word
// alone.
DWORD CESliderThumb::GetHalfWidth() const { return MAKELONG(m_width / 2, m_width % 2); }

CEBitmapThumb::CEBitmapThumb(UINT normal, UINT mask, UINT disabled, int minWidth) {
  m_normal.LoadResource(normal);
  m_mask.LoadResource(mask);
  m_disabled.LoadResource(disabled);
  m_width = static_cast<int16_t>(m_normal.GetWidth());
  m_height = static_cast<int16_t>(m_normal.GetHeight());
  if (m_width < minWidth) {
    // Mask and pictures have to keep one common width, since Draw copies all of them with the same
    // m_width.
    for (CEImage* image : {&m_normal, &m_mask, &m_disabled})
      if (image->GetBitmap()) image->Resize(minWidth, image->GetHeight(), FALSE, TRUE);
    m_width = static_cast<int16_t>(minWidth);
  }
  m_before = m_after = m_on = m_default = Arrow();
}

CEBitmapThumb::CEBitmapThumb(const ThumbDescriptor& d) : CESliderThumb(d.width, d.height) {
  // The descriptor's names are fixed arrays. strnlen stops at the array's end, so a name that
  // fills all 20 bytes needs no closing zero.
  auto named = [](const char* name, size_t size) { return std::string(name, strnlen(name, size)); };
  std::string normal = named(d.normal, sizeof d.normal);
  std::string mask = named(d.mask, sizeof d.mask);
  std::string disabled = named(d.disabled, sizeof d.disabled);
  // Without this a descriptor that names no disabled picture would leave a disabled thumb with
  // nothing but its mask to draw.
  if (disabled.empty()) disabled = normal;
  if (!normal.empty()) m_normal.LoadResource(normal.c_str());
  if (!mask.empty()) m_mask.LoadResource(mask.c_str());
  if (!disabled.empty()) m_disabled.LoadResource(disabled.c_str());
  // Without its picture the thumb keeps the size the descriptor gives.
  if (m_normal.GetBitmap()) {
    m_width = static_cast<int16_t>(m_normal.GetWidth());
    m_height = static_cast<int16_t>(m_normal.GetHeight());
  }
  auto cursor = [&](const char* name, size_t size) {
    std::string n = named(name, size);
    HCURSOR c = n.empty() ? HCURSOR(0) : LoadCursor(AfxGetResourceHandle(), n.c_str());
    return c ? c : Arrow();
  };
  m_before = cursor(d.cursorBefore, sizeof d.cursorBefore);
  m_after = cursor(d.cursorAfter, sizeof d.cursorAfter);
  m_on = cursor(d.cursorOn, sizeof d.cursorOn);
  m_default = Arrow();
}

void CEBitmapThumb::Draw(HDC dc, int x, int y, BOOL disabled) {
  // The order matters: where the mask is black, SRCAND clears the background so that SRCINVERT
  // puts in the picture's own colour. Where the mask is white and the picture black, the
  // background stays.
  if (HDC mask = m_mask.GetMemoryDC()) BitBlt(dc, x, y, m_width, m_height, mask, 0, 0, SRCAND);
  CEImage& picture = disabled ? m_disabled : m_normal;
  if (HDC image = picture.GetMemoryDC()) BitBlt(dc, x, y, m_width, m_height, image, 0, 0, SRCINVERT);
}

void CEBitmapThumb::ChooseCursor(int direction) {
  HCURSOR c = direction == 0 ? m_on : direction < 0 ? m_before : m_after;
  SetCursor(c ? c : m_default);
}

// ---- CESlider ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CESlider, CWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_SETCURSOR()
  ON_WM_TIMER()
  ON_MESSAGE(WM_LBUTTONDOWN, OnButtonDownMessage)
  ON_MESSAGE(WM_RBUTTONDOWN, OnButtonDownMessage)
  ON_MESSAGE(WM_LBUTTONUP, OnButtonUpMessage)
  ON_MESSAGE(WM_RBUTTONUP, OnButtonUpMessage)
  ON_MESSAGE(WM_MOUSEMOVE, OnMouseMoveMessage)
END_MESSAGE_MAP()

CESlider::CESlider() = default;

// Takes the maximum first, while SetRange takes the minimum first.
CESlider::CESlider(LONG maximum, LONG minimum)
    : m_value(minimum), m_maximum(maximum), m_minimum(minimum) {}

CESlider::~CESlider() = default;

// WM_CREATE arrives during CWnd::Create and runs SetRange, so a value set before the window exists
// is lost and has to be set again.
BOOL CESlider::Create(const RECT& rect, CWnd* parent, UINT id) {
  LPCSTR cls = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, 0,
                                   static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)), 0);
  if (!cls) return FALSE;
  return CWnd::Create(cls, "", WS_CHILD | WS_VISIBLE, rect, parent, id) && m_hWnd;
}

void CESlider::SetThumb(std::unique_ptr<CESliderThumb> thumb) {
  m_thumb = std::move(thumb);
  // The ends of the track depend on the thumb's width. The value falls back to the minimum here,
  // so SetPos has to follow.
  SetRange(m_minimum, m_maximum, FALSE);
}

int CESlider::ThumbHalfWidth() const { return m_thumb ? LOWORD(m_thumb->GetHalfWidth()) : 0; }
int CESlider::ThumbWidth() const { return m_thumb ? m_thumb->GetWidth() : 0; }

void CESlider::SetRange(LONG minimum, LONG maximum, BOOL redraw) {
  m_minimum = minimum;
  m_maximum = maximum;
  m_value = minimum;
  RECT client{};
  if (m_hWnd) GetClientRect(&client);
  const int h = ThumbHalfWidth(), w = ThumbWidth();
  // Positions stand for the thumb's middle. In a client 100 wide, a thumb 10 wide gives a track
  // from 0 + 5 + 1 = 6 to 100 + 5 - 10 - 1 = 94; the thumb then starts at 1 or at 89, which leaves
  // one pixel free at either end.
  m_trackStart = static_cast<int16_t>(h + client.left + 1);
  m_trackEnd = static_cast<int16_t>(client.right + h - w - 1);
  m_thumbPos = m_trackStart;
  if (redraw) Redraw();
}

void CESlider::SetPos(LONG value) {
  if (value > m_maximum) value = m_maximum;
  if (value < m_minimum) value = m_minimum;
  m_value = value;
  FollowValue(ValueToPixel(value));
}

// During a drag the mouse owns the thumb. SetPos still stores its value, and EndDrag shows it
// through SnapThumb.
BOOL CESlider::FollowValue(int pixel) { return m_dragging ? FALSE : MoveThumb(pixel); }
BOOL CESlider::DragThumbTo(int pixel) { return MoveThumb(pixel); }
BOOL CESlider::BeginDragAt(int pixel) { return MoveThumb(pixel); }
BOOL CESlider::SnapThumb() { return MoveThumb(ValueToPixel(m_value)); }
void CESlider::OnThumbDragged(int, LONG) {}

BOOL CESlider::MoveThumb(int pixel) {
  if (pixel > m_trackEnd) pixel = m_trackEnd;
  if (pixel < m_trackStart) pixel = m_trackStart;
  // FALSE for an unmoved thumb keeps OnMouseMove from posting again while the mouse is past the
  // end of the track.
  if (pixel == m_thumbPos) return FALSE;
  // Read before m_thumbPos changes, since both are computed from it. The band has to cover the old
  // place as well, or the old picture would stay on the screen.
  const int oldStart = GetThumbStart(), oldEnd = GetThumbEnd();
  const bool forward = pixel > m_thumbPos;
  m_thumbPos = static_cast<int16_t>(pixel);
  if (forward)
    InvalidateBand(oldStart, GetThumbEnd());
  else
    InvalidateBand(GetThumbStart(), oldEnd);
  return TRUE;
}

int CESlider::GetThumbStart() { return m_thumbPos - ThumbHalfWidth(); }
int CESlider::GetThumbEnd() { return GetThumbStart() + ThumbWidth(); }
int CESlider::GetAxisCoord(POINT point) { return point.x; }

BOOL CESlider::IsInThumbBand(POINT point) {
  const int across = m_thumb ? m_thumb->GetHeight() : 0;
  return point.y >= 0 && point.y <= across;
}

// Products in 64 bits: the same results as 32-bit arithmetic wherever that
// does not overflow, and none for wide ranges.
int CESlider::ValueToPixel(LONG value) {
  if (value <= m_minimum) return m_trackStart;
  if (value >= m_maximum) return m_trackEnd;
  const int64_t span = int64_t(m_maximum) - m_minimum;
  const int64_t length = int64_t(m_trackEnd) - m_trackStart;
  // Half the span is added to round to the nearest pixel. For values 0 to 100 on a track from 6 to
  // 94, value 33 gives (50 + 33 * 88) / 100 = 29, so pixel 35.
  const int64_t offset = span ? (span / 2 + (int64_t(value) - m_minimum) * length) / span : 0;
  int64_t pixel = m_trackStart + offset;
  if (pixel > m_trackEnd) pixel = m_trackEnd;
  if (pixel < m_trackStart) pixel = m_trackStart;
  return static_cast<int>(pixel);
}

LONG CESlider::PixelToValue(int pixel) {
  if (pixel <= m_trackStart) return m_minimum;
  if (pixel >= m_trackEnd) return m_maximum;
  const int64_t span = int64_t(m_maximum) - m_minimum;
  const int64_t length = int64_t(m_trackEnd) - m_trackStart;
  const int16_t half = static_cast<int16_t>(length / 2);
  // Rounds in the same way: pixel 35 of that track gives (44 + 100 * 29) / 88 = 33 again. When the
  // range is wider than the track, several values share a pixel and a drag cannot reach them all.
  const int64_t offset = length ? (half + span * (pixel - m_trackStart)) / length : 0;
  int64_t value = m_minimum + offset;
  if (value > m_maximum) value = m_maximum;
  if (value < m_minimum) value = m_minimum;
  return static_cast<LONG>(value);
}

void CESlider::InvalidateBand(int from, int to) {
  if (!m_hWnd) return;
  RECT client;
  GetClientRect(&client);
  const int h = ThumbHalfWidth(), w = ThumbWidth();
  // Adds half a thumb on either side. A thumb 10 wide that moves from 30 to 40 passes 25 and 45,
  // and 20 to 50 is repainted.
  RECT band{static_cast<int16_t>(from - h), client.top, static_cast<int16_t>(to + w - h),
            client.bottom};
  InvalidateRect(&band, TRUE);
  // Paints at once; a WM_PAINT left in the queue would wait behind other messages and the thumb
  // would lag behind the mouse.
  UpdateWindow();
}

void CESlider::Redraw() {
  if (!m_hWnd) return;
  Invalidate(TRUE);
  UpdateWindow();
}

void CESlider::DrawTrack(HDC, const RECT&) {}
void CESlider::DrawExtras(HDC, const RECT&) {}

void CESlider::DrawThumb(HDC dc, const RECT&) {
  if (!m_thumb) return;
  const BOOL disabled = !IsWindowEnabled();
  const int x = disabled ? m_trackEnd : m_thumbPos - ThumbHalfWidth();
  m_thumb->Draw(dc, x, 0, disabled);
}

void CESlider::Notify(UINT message, LONG value) {
  HWND parent = m_hWnd ? ::GetParent(m_hWnd) : HWND(0);
  // Posted and not sent, so the parent's answer cannot change the slider in the middle of the
  // handler that reports.
  if (parent) ::PostMessage(parent, message, static_cast<WPARAM>(GetDlgCtrlID()), value);
}

BOOL CESlider::HitTest(POINT point) {
  RECT client;
  GetClientRect(&client);
  if (!PtInRect(&client, point)) return FALSE;
  const int p = GetAxisCoord(point);
  // m_pressBefore keeps the side of the first press. Once the thumb has reached or passed the held
  // point neither test holds, so the paging stops instead of swinging back and forth.
  if (p > GetThumbEnd() && !m_pressBefore) Notify(SLIDER_MSG_PAGE_UP, m_value);
  if (p < GetThumbStart() && m_pressBefore) Notify(SLIDER_MSG_PAGE_DOWN, m_value);
  return TRUE;
}

void CESlider::OnLButtonDown(POINT point) {
  m_lastPoint = point;
  const int p = GetAxisCoord(point);
  m_pressBefore = p < m_thumbPos;
  Notify(SLIDER_MSG_PRESSED, m_value);
  if (!IsInThumbBand(point)) return;
  if (p < GetThumbStart() || p > GetThumbEnd()) {
    ::SetCapture(m_hWnd);
    HitTest(point);
    // The first repeat waits for more than 2 * 150 = 300 ms; after it OnAutoRepeat goes down to
    // one step of 150 ms.
    m_repeatSteps = 2;
    m_repeatTick = GetTickCount();
    ScheduleRepeat();
  } else {
    ::SetCapture(m_hWnd);
    m_dragging = 1;
    // Keeps the thumb from jumping to the mouse: grabbed at 43 with the thumb at 40, the offset is
    // 3, and a move to 53 puts the thumb at 50.
    m_grabOffset = static_cast<int16_t>(p - m_thumbPos);
    BeginDragAt(m_thumbPos);
  }
}

void CESlider::ScheduleRepeat() {
  // Due once more than the wait has passed since the last step.
  const DWORD wait = m_repeatSteps * kRepeatStepMs;
  // The unsigned difference stays right when the tick count wraps. With 100 of 300 ms passed the
  // timer is set to 201 ms; setting it under the same id replaces the one that runs.
  const DWORD passed = GetTickCount() - m_repeatTick;
  const DWORD due = passed > wait ? 1 : wait + 1 - passed;
  ::SetTimer(m_hWnd, kRepeatTimer, due, nullptr);
}

void CESlider::OnAutoRepeat() {
  // EndDrag leaves the timer running, and this check ends it at the next tick. It also ends the
  // repeats when the button-up message never reached the slider.
  if (!ButtonDown()) {
    ::KillTimer(m_hWnd, kRepeatTimer);
    return;
  }
  const DWORD now = GetTickCount();
  if (now - m_repeatTick > m_repeatSteps * kRepeatStepMs) {
    m_repeatTick = now;
    // m_lastPoint follows the mouse during the hold. Outside the window HitTest posts nothing, and
    // the wait keeps its length.
    if (HitTest(m_lastPoint)) m_repeatSteps = 1;
  }
  ScheduleRepeat();
}

void CESlider::OnMouseMove(POINT point) {
  m_lastPoint = point;
  const int p = GetAxisCoord(point);
  if (!m_dragging) {
    if (m_thumb && IsInThumbBand(point))
      m_thumb->ChooseCursor(p < GetThumbStart() ? -1 : p > GetThumbEnd() ? 1 : 0);
    return;
  }
  if (m_thumb) m_thumb->ChooseCursor(0);
  const int pixel = p - m_grabOffset;
  if (DragThumbTo(pixel)) {
    // The pixel may lie beyond the track. PixelToValue stops at the same ends as MoveThumb, so the
    // value posted fits the place of the thumb.
    const LONG value = PixelToValue(pixel);
    Notify(SLIDER_MSG_POSITION, value);
    OnThumbDragged(pixel, value);
  }
}

void CESlider::EndDrag(POINT point) {
  m_lastPoint = point;
  Notify(SLIDER_MSG_RELEASED, m_value);
  // Goes to MoveThumb directly, because FollowValue would refuse while m_dragging is set. If the
  // owner handles a posted position only later, its SetPos moves the thumb then, as the flag is
  // clear by that time.
  if (m_dragging) SnapThumb();
  m_dragging = 0;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
}

int CESlider::OnCreate(CREATESTRUCT* cs) {
  int result = CWnd::OnCreate(cs);
  SetRange(m_minimum, m_maximum, TRUE);
  return result;
}

void CESlider::OnSize(UINT type, int cx, int cy) {
  SetRange(m_minimum, m_maximum, TRUE);
  CWnd::OnSize(type, cx, cy);
}

void CESlider::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT client;
  GetClientRect(&client);
  DrawTrack(dc, client);
  DrawExtras(dc, client);
  DrawThumb(dc, client);
  ::EndPaint(m_hWnd, &ps);
}

// The slider sets the cursor itself as the mouse moves.
BOOL CESlider::OnSetCursor(CWnd*, UINT, UINT) { return TRUE; }

void CESlider::OnTimer(UINT id) {
  if (id == kRepeatTimer)
    OnAutoRepeat();
  else
    CWnd::OnTimer(id);
}

LRESULT CESlider::OnButtonDownMessage(WPARAM, LPARAM lParam) {
  OnLButtonDown(PointOf(lParam));
  return 0;
}

LRESULT CESlider::OnButtonUpMessage(WPARAM, LPARAM lParam) {
  EndDrag(PointOf(lParam));
  return 0;
}

LRESULT CESlider::OnMouseMoveMessage(WPARAM, LPARAM lParam) {
  OnMouseMove(PointOf(lParam));
  return 0;
}
