/*
 * Runs a push button that paints itself from two prepared images, one raised and one pressed in.
 * Input handlers and button messages change the state bits in m_drawItem, mostly through
 * SetPressed, which repaints at once and tells the parent by WM_COMMAND. Changes to glyph, colour,
 * size, check or enabled state only mark the images stale, and DrawItem rebuilds them before the
 * next copy to the screen. Press and focus need no rebuild: the first picks the other image, the
 * second adds a rectangle on top.
 */
#include "shell/bitmap_button.h"

#include <win16.h>

#include "shell/mono_bitmap.h"

namespace {

// A key-down message of a key that was already down repeats it.
constexpr UINT kRepeatedKey = 0x4000;
// Black source pixels take the brush, white ones keep the face.
constexpr DWORD kGlyphRop = 0x00B8074A;
// Same shade as LTGRAY_BRUSH, so corner pixels and the checkerboard's grey match the plain face.
constexpr COLORREF kLightGrey = RGB(192, 192, 192);

// Empty or negative extents are skipped because PatBlt would draw a negative one the other way: a
// face 3 pixels wide gives w - 4 = -1.
void Fill(HDC dc, int x, int y, int w, int h, HBRUSH brush) {
  if (w <= 0 || h <= 0) return;
  HGDIOBJ old = SelectObject(dc, brush);
  PatBlt(dc, x, y, w, h, PATCOPY);
  SelectObject(dc, old);
}

HBRUSH Stock(int id) { return static_cast<HBRUSH>(GetStockObject(id)); }

}  // namespace

BEGIN_MESSAGE_MAP(CEBitmapButton, CWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_SETFOCUS()
  ON_WM_KILLFOCUS()
  ON_WM_ENABLE()
  ON_WM_KEYDOWN()
  ON_WM_KEYUP()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CEBitmapButton::CEBitmapButton() { m_drawItem.CtlType = ODT_BUTTON; }

CEBitmapButton::~CEBitmapButton() {
  if (m_backgroundBrush) DeleteObject(m_backgroundBrush);
}

// Forces a pending repaint now; Refresh only queues one.
void CEBitmapButton::Update() {
  if (m_hWnd) UpdateWindow();
}

void CEBitmapButton::Refresh() {
  if (m_hWnd) InvalidateRect(nullptr, FALSE);
}

// The second id is stored before the window exists. When it is nonzero, a press posts it and the
// release posts the button's own id, so the parent sees both ends of a hold.
BOOL CEBitmapButton::Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                            UINT secondId) {
  m_secondId = static_cast<uint16_t>(secondId);
  // The class has no background brush: painting copies a whole face, so erasing first would only
  // flicker.
  LPCSTR cls = AfxRegisterWndClass(0, ::LoadCursor(0, IDC_ARROW));
  if (!cls) return FALSE;
  CWnd::Create(cls, text, style | WS_CHILD, rect, parent, id);
  return m_hWnd != 0;
}

// Works before the window exists too: Refresh then does nothing and OnCreate draws the faces.
void CEBitmapButton::SetBitmap(LPCSTR resource) {
  LoadMonochromeBitmap(m_glyph, resource);
  m_facesStale = 1;
  Refresh();
}

// The colour goes to the glyph's black pixels, not to the area behind them. Zero drops the brush,
// and DrawFace falls back to stock black. The old brush can be deleted here because DrawFace
// deselects it after each use.
void CEBitmapButton::SetBackgroundColor(COLORREF color) {
  if (m_backgroundBrush) DeleteObject(m_backgroundBrush);
  m_backgroundBrush = color ? CreateSolidBrush(color) : HBRUSH(0);
  m_facesStale = 1;
  Refresh();
}

void CEBitmapButton::SetStateBit(UINT bit, bool on) {
  if (on)
    m_drawItem.itemState |= bit;
  else
    m_drawItem.itemState &= ~bit;
}

// Posted, so the parent's handler runs after the current input message is done. The low word of
// lParam is the button's window, the high word the notification code 0.
void CEBitmapButton::PostCommand(UINT id) {
  HWND parent = m_hWnd ? ::GetParent(m_hWnd) : HWND(0);
  if (parent) ::PostMessage(parent, WM_COMMAND, id, MAKELONG(m_hWnd, 0));
}

// Paints straight away without waiting for WM_PAINT, so a press is visible before its command is
// sent. The device context is in m_drawItem only for the duration of the call.
void CEBitmapButton::Redraw(UINT action) {
  if (!m_hWnd) return;
  HDC dc = ::GetDC(m_hWnd);
  if (!dc) return;
  m_drawItem.hDC = dc;
  m_drawItem.itemAction = action;
  DrawItem(&m_drawItem);
  m_drawItem.hDC = 0;
  ::ReleaseDC(m_hWnd, dc);
}

// Acts only on a real change, so repeated calls with the same value report nothing. A disabled
// button refuses a press but still accepts a release. notify marks a completed click; it is FALSE
// when the press is cancelled or set from outside. Returns the state after any handler has run.
BOOL CEBitmapButton::SetPressed(BOOL press, BOOL notify) {
  UINT& state = m_drawItem.itemState;
  HWND parent = m_hWnd ? ::GetParent(m_hWnd) : HWND(0);
  if (press) {
    if (!(state & ODS_SELECTED) && !(state & ODS_DISABLED)) {
      state |= ODS_SELECTED;
      Redraw(ODA_SELECT);
      if (m_secondId) PostCommand(m_secondId);
      // Sent, not posted: the parent handles code 2 before SetPressed returns. With auto-repeat
      // on, the later release posts nothing.
      if (m_autoRepeat && parent)
        ::SendMessage(parent, WM_COMMAND, m_drawItem.CtlID, MAKELONG(m_hWnd, 2));
    }
  } else if (state & ODS_SELECTED) {
    state &= ~ODS_SELECTED;
    Redraw(ODA_SELECT);
    // A button with a second id always reports its release, even when it
    // was disabled while held: the held action must learn that it ended.
    bool disabled = (state & ODS_DISABLED) != 0;
    if (!m_autoRepeat && (m_secondId || (notify && !disabled))) PostCommand(m_drawItem.CtlID);
  }
  return (state & ODS_SELECTED) != 0;
}

// Switching off during a hold sends code 3 to end what code 2 began. Switching on during a hold
// sends nothing; code 2 waits for the next press.
void CEBitmapButton::SetAutoRepeat(BOOL on) {
  UINT state = m_drawItem.itemState;
  if (m_autoRepeat && !on && (state & ODS_SELECTED) && !(state & ODS_DISABLED) && m_hWnd) {
    if (HWND parent = ::GetParent(m_hWnd))
      ::SendMessage(parent, WM_COMMAND, m_drawItem.CtlID, MAKELONG(m_hWnd, 3));
  }
  m_autoRepeat = on;
}

// Builds both faces in memory from the current check, enabled and colour state. They share the
// outline and differ in shading and in the glyph's position.
void CEBitmapButton::DrawFace() {
  const int w = m_faceWidth, h = m_faceHeight;
  const bool checked = (m_drawItem.itemState & ODS_CHECKED) != 0;
  const bool disabled = (m_drawItem.itemState & ODS_DISABLED) != 0;
  HBRUSH background = Stock(LTGRAY_BRUSH);
  HBITMAP checkerBits = 0;
  if (checked) {
    static const WORD kRows[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    checkerBits = CreateBitmap(8, 8, 1, 1, kRows);
    background = checkerBits ? CreatePatternBrush(checkerBits) : background;
  }
  // Disabled grey wins over the chosen colour.
  HBRUSH glyphBrush = disabled ? Stock(GRAY_BRUSH)
                      : m_backgroundBrush ? m_backgroundBrush
                                          : Stock(BLACK_BRUSH);

  for (int pressed = 0; pressed < 2; ++pressed) {
    CEImage& face = pressed ? m_pressedFace : m_normalFace;
    HDC dc = face.GetMemoryDC();
    if (!dc || w <= 0 || h <= 0) continue;
    // Overpaints the ends of the black outline, which makes the frame look rounded.
    auto corners = [&] {
      SetPixel(dc, 0, 0, kLightGrey);
      SetPixel(dc, w - 1, 0, kLightGrey);
      SetPixel(dc, 0, h - 1, kLightGrey);
      SetPixel(dc, w - 1, h - 1, kLightGrey);
    };
    HBRUSH black = Stock(BLACK_BRUSH), white = Stock(WHITE_BRUSH), grey = Stock(GRAY_BRUSH);
    Fill(dc, 0, 0, w, 1, black);
    Fill(dc, 0, 0, 1, h, black);
    Fill(dc, w - 1, 1, 1, h - 1, black);
    Fill(dc, 1, h - 1, w - 1, 1, black);
    Fill(dc, 1, 1, w - 2, 1, white);
    Fill(dc, 1, 1, 1, h - 2, white);
    corners();

    // The checkerboard's set bits are white, the others light grey.
    COLORREF oldBack = SetBkColor(dc, RGB(255, 255, 255));
    // A monochrome pattern brush paints its 0 bits in the text colour and its 1 bits in the
    // background colour, so both must be set before the fills below.
    COLORREF oldText = SetTextColor(dc, kLightGrey);
    if (pressed) {
      // Pressed, the fill reaches the right and bottom outline, as no shadow lies there. The grey
      // lines then replace the white highlight at the top and left.
      Fill(dc, 2, 2, w - 3, h - 3, background);
      Fill(dc, 1, 1, w - 2, 1, grey);
      Fill(dc, 1, 1, 1, h - 2, grey);
    } else {
      // Raised, one column and one row stay free for the shadow: with w = 20 the fill covers x 2
      // to 17, the shadow 18 and the outline 19.
      Fill(dc, 2, 2, w - 4, h - 4, background);
      Fill(dc, w - 2, 2, 1, h - 3, grey);
      Fill(dc, 2, h - 2, w - 3, 1, grey);
      corners();
    }

    HDC glyph = m_glyph.GetMemoryDC();
    if (glyph) {
      const int gw = m_glyph.GetWidth(), gh = m_glyph.GetHeight();
      const int shift = pressed ? 1 : 0;
      // A monochrome source is converted with these same two colours. The light grey left from the
      // checkerboard would spoil the raster operation, which needs pure black and white.
      SetBkColor(dc, RGB(255, 255, 255));
      SetTextColor(dc, RGB(0, 0, 0));
      HGDIOBJ oldBrush = SelectObject(dc, glyphBrush);
      // Centred, and moved one pixel right and down when pressed: a 16-pixel glyph on a 24-pixel
      // face starts at x 4, or 5 when pressed.
      BitBlt(dc, (w - gw) / 2 + shift, (h - gh) / 2 + shift, gw, gh, glyph, 0, 0, kGlyphRop);
      SelectObject(dc, oldBrush);
    }
    SetBkColor(dc, oldBack);
    SetTextColor(dc, oldText);
  }
  // Only a checked face made its own brush; otherwise background is a stock object and is left
  // alone.
  if (checkerBits) {
    DeleteObject(background);
    DeleteObject(checkerBits);
  }
  m_facesStale = 0;
}

void CEBitmapButton::DrawItem(LPDRAWITEMSTRUCT item) {
  if (m_facesStale) DrawFace();
  CEImage& face = (item->itemState & ODS_SELECTED) ? m_pressedFace : m_normalFace;
  if (HDC src = face.GetMemoryDC())
    BitBlt(item->hDC, 0, 0, m_faceWidth, m_faceHeight, src, 0, 0, SRCCOPY);
  // DrawFocusRect inverts pixels, so a second call would erase the first. Copying the whole face
  // beforehand gives it a fresh ground each time.
  if (item->itemState & ODS_FOCUS) {
    RECT r = item->rcItem;
    InflateRect(&r, -4, -4);
    DrawFocusRect(item->hDC, &r);
  }
}

LRESULT CEBitmapButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const UINT state = m_drawItem.itemState;
  switch (message) {
    case BM_GETCHECK:
      return (state & ODS_CHECKED) ? 1 : 0;
    case BM_SETCHECK:
      // Rebuilds only when the check really changes; any nonzero wParam counts as checked.
      if (((state & ODS_CHECKED) != 0) != (wParam != 0)) {
        SetStateBit(ODS_CHECKED, wParam != 0);
        m_facesStale = 1;
        Redraw(ODA_DRAWENTIRE);
      }
      return 0;
    case BM_GETSTATE:
      // Pressed, checked and focused together give 4 + 1 + 8 = 13.
      return ((state & ODS_SELECTED) ? 4 : 0) + ((state & ODS_CHECKED) ? 1 : 0) +
             ((state & ODS_FOCUS) ? 8 : 0);
    case BM_SETSTATE:
      // Passes no click, but a second id or auto-repeat still reports to the parent.
      SetPressed(wParam != 0, FALSE);
      return 0;
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

// rcItem must follow the face size, since both the focus rectangle and the mouse hit test use it.
void CEBitmapButton::SizeFaces() {
  m_normalFace.Resize(m_faceWidth, m_faceHeight, FALSE, FALSE);
  m_pressedFace.Resize(m_faceWidth, m_faceHeight, FALSE, FALSE);
  m_drawItem.rcItem = RECT{0, 0, m_faceWidth, m_faceHeight};
  m_facesStale = 1;
}

int CEBitmapButton::OnCreate(CREATESTRUCT* cs) {
  m_faceWidth = cs->cx;
  m_faceHeight = cs->cy;
  // For a child window, hMenu carries the control id.
  m_drawItem.CtlID = static_cast<UINT>(cs->hMenu);
  m_drawItem.hwndItem = m_hWnd;
  m_drawItem.itemData = 0;
  // Read from the style because a window created disabled gets no WM_ENABLE for it.
  SetStateBit(ODS_DISABLED, (cs->style & WS_DISABLED) != 0);
  SizeFaces();
  DrawFace();
  return CWnd::OnCreate(cs);
}

void CEBitmapButton::OnSize(UINT type, int cx, int cy) {
  // Minimizing keeps the old faces.
  if (type == SIZE_RESTORED) {
    m_faceWidth = static_cast<int16_t>(cx);
    m_faceHeight = static_cast<int16_t>(cy);
    SizeFaces();
    Refresh();
  }
  CWnd::OnSize(type, cx, cy);
}

void CEBitmapButton::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  m_drawItem.hDC = dc;
  m_drawItem.itemAction = ODA_DRAWENTIRE;
  DrawItem(&m_drawItem);
  m_drawItem.hDC = 0;
  ::EndPaint(m_hWnd, &ps);
}

void CEBitmapButton::OnSetFocus(CWnd* old) {
  SetStateBit(ODS_FOCUS, true);
  Redraw(ODA_FOCUS);
  CWnd::OnSetFocus(old);
}

void CEBitmapButton::OnKillFocus(CWnd* next) {
  // Losing the focus cancels a held press without a click; a button with a second id still reports
  // the end.
  if (IsPressed()) SetPressed(FALSE, FALSE);
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  SetStateBit(ODS_FOCUS, false);
  Redraw(ODA_FOCUS);
  CWnd::OnKillFocus(next);
}

void CEBitmapButton::OnEnable(BOOL enable) {
  bool disabled = !enable;
  if (disabled != ((m_drawItem.itemState & ODS_DISABLED) != 0)) {
    SetStateBit(ODS_DISABLED, disabled);
    m_facesStale = 1;
    Redraw(ODA_DRAWENTIRE);
  }
  CWnd::OnEnable(enable);
}

void CEBitmapButton::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  // While the mouse holds the capture, the space bar is ignored here and in OnKeyUp, so the two
  // inputs cannot end each other's press.
  if (key == VK_SPACE && !(flags & kRepeatedKey) && ::GetCapture() != m_hWnd) SetPressed(TRUE, FALSE);
  CWnd::OnKeyDown(key, repeat, flags);
}

void CEBitmapButton::OnKeyUp(UINT key, UINT repeat, UINT flags) {
  if (key == VK_SPACE && ::GetCapture() != m_hWnd) SetPressed(FALSE, TRUE);
  CWnd::OnKeyUp(key, repeat, flags);
}

void CEBitmapButton::OnLButtonDown(UINT flags, CPoint point) {
  // The capture brings moves and the release here even when the pointer is outside the button.
  if (::GetCapture() != m_hWnd) ::SetCapture(m_hWnd);
  SetPressed(TRUE, FALSE);
  CWnd::OnLButtonDown(flags, point);
}

void CEBitmapButton::OnMouseMove(UINT flags, CPoint point) {
  // Dragging off lifts the button and dragging back presses it again. The right and bottom edges
  // count as outside: at width 24, x = 24 lifts it.
  if (::GetCapture() == m_hWnd) SetPressed(PtInRect(&m_drawItem.rcItem, point), FALSE);
  CWnd::OnMouseMove(flags, point);
}

void CEBitmapButton::OnLButtonUp(UINT flags, CPoint point) {
  // After a drag off the button, OnMouseMove has already lifted it, so this posts no click.
  SetPressed(FALSE, TRUE);
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  CWnd::OnLButtonUp(flags, point);
}
