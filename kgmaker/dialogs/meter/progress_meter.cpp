/*
 * Paints a progress bar with its percentage in the middle. SetPos and SetRange only store values;
 * Update makes them visible, either by drawing at once or by forcing a WM_PAINT. Both ways end in
 * Draw, which takes its bar from FilledWidth and its text from Percent.
 */
#include "progress_meter.h"

#include <cstdio>
#include <cstring>

BEGIN_MESSAGE_MAP(CKGProgressMeter, CStatic)
  ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CKGProgressMeter::Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  m_x = static_cast<int16_t>(rect.left);
  m_y = static_cast<int16_t>(rect.top);
  // One pixel is taken off at each side: a rectangle 202 wide gives a bar of 200.
  m_width = static_cast<WORD>(rect.right - rect.left - 2);
  m_height = static_cast<WORD>(rect.bottom - rect.top - 2);
  return CStatic::Create(text, style, rect, parent, id);
}

void CKGProgressMeter::Update() {
  // Before the window exists there is nothing to draw on; the stored position shows later.
  if (!m_hWnd) return;
  if (m_immediateDraw) {
    CClientDC dc(this);
    Draw(dc);
  } else {
    // The callers step in loops that pump no messages: paint now, not on
    // the next WM_PAINT.
    Invalidate(TRUE);
    UpdateWindow();
  }
}

void CKGProgressMeter::SetSize(WORD width, WORD height) {
  m_width = width;
  m_height = height;
  SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
}

void CKGProgressMeter::SetOrigin(int16_t x, int16_t y) {
  m_x = x;
  m_y = y;
  SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

WORD CKGProgressMeter::FilledWidth() const {
  WORD width10 = static_cast<WORD>(m_width * 10);
  // The extra digit serves to round to the nearest pixel. Position 20 of 100 at width 200 gives 20
  // * 2000 / 100 = 400, then 405 / 10 = 40 pixels. SetRange keeps the divisor above zero, and a
  // position beyond the range is held to the full width.
  DWORD filled = (static_cast<DWORD>(m_pos) * width10 / m_range + 5) / 10;
  return static_cast<WORD>(filled > m_width ? m_width : filled);
}

int CKGProgressMeter::Percent() const {
  if (m_width == 0) return 0;
  // Taken from the filled pixels, so text and bar agree: 40 of 200 gives 20.
  return static_cast<int>(static_cast<DWORD>(FilledWidth()) * 100 / m_width);
}

void CKGProgressMeter::OnPaint() {
  CPaintDC dc(this);
  Draw(dc);
}

void CKGProgressMeter::Draw(CDC& dc) {
  WORD filled = FilledWidth();
  RECT done{0, 0, int16_t(filled), int16_t(m_height)};
  CBrush doneBrush(m_doneColor);
  dc.FillRect(&done, &doneBrush);
  if (filled < m_width) {
    RECT rest{int16_t(filled), 0, int16_t(m_width), int16_t(m_height)};
    CBrush restBrush(m_restColor);
    dc.FillRect(&rest, &restBrush);
  }

  char text[16];
  std::snprintf(text, sizeof text, "%d%%", Percent());
  int length = static_cast<int>(std::strlen(text));
  DWORD extent = GetTextExtent(dc.m_hDC, text, length);
  int textWidth = LOWORD(extent);
  int textHeight = HIWORD(extent);

  CDC memory;
  if (!memory.CreateCompatibleDC(&dc)) return;
  CBitmap bitmap;
  if (bitmap.CreateCompatibleBitmap(&dc, textWidth, textHeight)) {
    CBitmap* old = memory.SelectObject(&bitmap);
    memory.SetBkColor(m_textBackground);
    memory.SetTextColor(m_textColor);
    memory.TextOut(0, 0, text, length);
    // The text goes on by XOR: its black background leaves the bar as it is, and only the letters
    // change the colours below them.
    dc.BitBlt((m_width - textWidth) / 2, (m_height - textHeight) / 2, textWidth, textHeight,
              &memory, 0, 0, SRCINVERT);
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back first.
    memory.SelectObject(old);
    bitmap.DeleteObject();
  }
  memory.DeleteDC();
}
