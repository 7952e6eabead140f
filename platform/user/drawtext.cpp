// DrawText, GrayString and DrawFocusRect, drawn through GDI.
#include <algorithm>
#include <cstring>

#include "dialogs_internal.h"
#include "win16/gdi.h"

namespace win16::user {
namespace {

// Widths come from the device context when there is one. A zero context, or a zero extent for text
// that isn't empty, falls back to the system font.
struct Measure {
  HDC dc;
  // Distance between tab stops, in the same units as Width. ExpandTabs divides by it, so it must
  // not be zero.
  int tab;
  int Width(const std::string& s) const {
    if (s.empty()) return 0;
    if (dc) {
      DWORD e = GetTextExtent(dc, s.c_str(), static_cast<int>(s.size()));
      if (e) return LOWORD(e);
    }
    return SystemTextWidth(s);
  }
};

struct Line {
  std::string text;   // without prefix marks
  int underline = -1; // index of the character a '&' marked
};

// Takes the '&' marks out of a line of text.
Line StripPrefix(const std::string& s, bool prefix) {
  // "Save &As" gives "Save As" with underline 5, and "A&&B" gives "A&B" with none. A '&' at the
  // very end stays as text, and of several marks the last one wins.
  Line l;
  for (size_t i = 0; i < s.size(); ++i) {
    if (prefix && s[i] == '&' && i + 1 < s.size()) {
      ++i;
      if (s[i] != '&') l.underline = static_cast<int>(l.text.size());
    }
    l.text += s[i];
  }
  return l;
}

// Runs before the words are wrapped, so the spaces it puts in are places where a line can break.
std::string ExpandTabs(const std::string& s, const Measure& m, bool expand) {
  if (!expand || s.find('\t') == std::string::npos) return s;
  std::string out;
  for (char c : s) {
    if (c != '\t') {
      out += c;
      continue;
    }
    // Spaces up to the next stop.
    int w = m.Width(out), stop = (w / m.tab + 1) * m.tab;
    // With stops every 64 and text 70 wide, the next stop is (70 / 64 + 1) * 64 = 128. Text ending
    // exactly on a stop moves on to the following one, so a tab gives at least one space.
    do out += ' ';
    while (m.Width(out) < stop);
  }
  return out;
}

// Gives at least one line: an empty text or paragraph becomes an empty line and still takes up
// height.
std::vector<Line> Layout(const std::string& text, UINT format, int width, const Measure& m) {
  bool prefix = !(format & DT_NOPREFIX);
  std::vector<std::string> paras;
  if (format & DT_SINGLELINE) {
    paras.push_back(text);
  } else {
    size_t start = 0;
    for (;;) {
      size_t nl = text.find_first_of("\r\n", start);
      paras.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
      if (nl == std::string::npos) break;
      // CR LF counts as one break, a lone CR or LF as one each. A break at the end of the text
      // leaves an empty last line.
      start = nl + ((text[nl] == '\r' && nl + 1 < text.size() && text[nl + 1] == '\n') ? 2 : 1);
    }
  }
  std::vector<Line> lines;
  for (const std::string& p : paras) {
    std::string para = ExpandTabs(p, m, (format & DT_EXPANDTABS) != 0);
    if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) {
      lines.push_back(StripPrefix(para, prefix));
      continue;
    }
    // Words go on a line while they fit; a word longer than the line is cut.
    size_t at = 0;
    do {
      // lastBreak is the end of the last word taken. The first word is taken whatever its width,
      // which keeps the loop moving. With characters 10 wide and a width of 50, "aaa bb cccc"
      // takes "aaa" (30), refuses "aaa bb" (60), and so ends the line at 3.
      size_t end = at, lastBreak = std::string::npos;
      while (end < para.size()) {
        size_t next = para.find(' ', end);
        size_t wordEnd = next == std::string::npos ? para.size() : next;
        if (m.Width(StripPrefix(para.substr(at, wordEnd - at), prefix).text) > width && lastBreak != std::string::npos)
          break;
        lastBreak = wordEnd;
        end = wordEnd == para.size() ? wordEnd : wordEnd + 1;
        if (next == std::string::npos) break;
      }
      size_t cut = lastBreak == std::string::npos ? para.size() : lastBreak;
      lines.push_back(StripPrefix(para.substr(at, cut - at), prefix));
      // The spaces at the break belong to neither line.
      at = cut;
      while (at < para.size() && para[at] == ' ') ++at;
    } while (at < para.size());
  }
  return lines;
}

}  // namespace

// Returns the height of all lines, whether it draws or only measures. A negative count means the
// text ends at its NUL.
int DrawTextImpl(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT format) {
  if (!text || !rect) return 0;
  std::string s(text, count < 0 ? std::strlen(text) : static_cast<size_t>(count));
  TEXTMETRIC tm{};
  bool haveMetrics = hdc && GetTextMetrics(hdc, &tm);
  CharCell cell = SystemCharCell();
  int lineH = haveMetrics ? tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0) : cell.cy;
  int ave = haveMetrics && tm.tmAveCharWidth > 0 ? tm.tmAveCharWidth : cell.cx;
  int tabChars = (format & DT_TABSTOP) ? std::max(1, static_cast<int>(HIBYTE(format))) : 8;
  Measure m{haveMetrics ? hdc : static_cast<HDC>(0), ave * tabChars};
  // With DT_TABSTOP the high byte is the tab size, read just above. It is cleared here so that its
  // bits aren't taken for flags such as DT_CALCRECT or DT_NOCLIP.
  if (format & DT_TABSTOP) format &= 0x00FF | DT_TABSTOP;
  int width = rect->right - rect->left;
  std::vector<Line> lines = Layout(s, format, width, m);
  int height = static_cast<int>(lines.size()) * lineH;
  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const Line& l : lines) widest = std::max(widest, m.Width(l.text));
    // Text wrapped onto several lines keeps the caller's width; otherwise the right edge moves to
    // fit the widest line.
    if (lines.size() <= 1 || !(format & DT_WORDBREAK)) rect->right = static_cast<int16_t>(rect->left + widest);
    rect->bottom = static_cast<int16_t>(rect->top + height);
    return height;
  }
  int y = rect->top;
  if (format & DT_SINGLELINE) {
    // Vertical placement is for single lines only. For a top of 10, a bottom of 50 and a line
    // height of 16, y is 10 + 24 / 2 = 22.
    if (format & DT_VCENTER) y = rect->top + (rect->bottom - rect->top - lineH) / 2;
    else if (format & DT_BOTTOM) y = rect->bottom - lineH;
  }
  UINT options = (format & DT_NOCLIP) ? 0 : ETO_CLIPPED;
  for (const Line& l : lines) {
    int w = m.Width(l.text);
    int x = rect->left;
    if (format & DT_CENTER) x = rect->left + (width - w) / 2;
    else if (format & DT_RIGHT) x = rect->right - w;
    ExtTextOut(hdc, x, y, options, rect, l.text.c_str(), static_cast<UINT>(l.text.size()), nullptr);
    if (l.underline >= 0 && l.underline < static_cast<int>(l.text.size())) {
      // The mnemonic's underline, in the text colour.
      int ux = x + m.Width(l.text.substr(0, static_cast<size_t>(l.underline)));
      int uw = m.Width(l.text.substr(static_cast<size_t>(l.underline), 1));
      // One pixel below the baseline, or near the foot of the line when there are no metrics.
      int uy = y + (haveMetrics ? tm.tmAscent + 1 : lineH - 2);
      HBRUSH b = CreateSolidBrush(GetTextColor(hdc));
      HGDIOBJ old = SelectObject(hdc, b);
      PatBlt(hdc, ux, uy, uw, 1, PATCOPY);
      // The brush has to be out of the device context before it is deleted.
      SelectObject(hdc, old);
      DeleteObject(b);
    }
    y += lineH;
  }
  return height;
}

BOOL GrayStringImpl(HDC hdc, HBRUSH, GRAYSTRINGPROC proc, LPARAM data, int count, int x, int y, int, int) {
  COLORREF gray = GetSysColor(COLOR_GRAYTEXT);
  COLORREF old = SetTextColor(hdc, gray);
  BOOL ok;
  if (proc) {
    ok = proc(hdc, data, count);
  } else {
    auto* s = reinterpret_cast<LPCSTR>(data);
    // A count of zero means the whole string here, while a callback gets the count as it came.
    int n = count ? count : (s ? static_cast<int>(std::strlen(s)) : 0);
    ok = s ? TextOut(hdc, x, y, s, n) : FALSE;
  }
  SetTextColor(hdc, old);
  return ok;
}

void DrawFocusRectImpl(HDC hdc, LPCRECT r) {
  if (!r || r->right <= r->left || r->bottom <= r->top) return;
  // A dotted outline drawn by inverting every other pixel, so that a
  // second call takes it away.
  for (int x = r->left; x < r->right; x += 2) {
    PatBlt(hdc, x, r->top, 1, 1, DSTINVERT);
    if (r->bottom - 1 > r->top) PatBlt(hdc, x, r->bottom - 1, 1, 1, DSTINVERT);
  }
  // Starts two below the top because the first loop has already done the corners: a pixel inverted
  // twice would vanish. For a 5 by 5 rectangle at 0, 0 the rows use x = 0, 2, 4 and the sides only
  // y = 2. The checks on the last row and column guard one-pixel-thin rectangles the same way.
  for (int y = r->top + 2; y < r->bottom - 1; y += 2) {
    PatBlt(hdc, r->left, y, 1, 1, DSTINVERT);
    if (r->right - 1 > r->left) PatBlt(hdc, r->right - 1, y, 1, 1, DSTINVERT);
  }
}

}  // namespace win16::user

int DrawText(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT format) {
  return win16::CallExport<&win16::user::DrawTextImpl>(hdc, text, count, rect, format);
}

BOOL GrayString(HDC hdc, HBRUSH brush, GRAYSTRINGPROC proc, LPARAM data, int count, int x, int y,
                int cx, int cy) {
  return win16::CallExport<&win16::user::GrayStringImpl>(hdc, brush, proc, data, count, x, y, cx, cy);
}

void DrawFocusRect(HDC hdc, LPCRECT rect) {
  win16::CallExport<&win16::user::DrawFocusRectImpl>(hdc, rect);
}
