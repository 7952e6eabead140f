// The text-layout helpers of CEStringUtil: line breaking, multi-line
// drawing and path shortening, measured in a device context.
#include <cstring>

#include "foundation/kgexception.h"
#include "foundation/stringutil.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

int TextWidth(HDC dc, LPCSTR text, int n) { return LOWORD(GetTextExtent(dc, text, n)); }

}  // namespace

int CEStringUtil::FindLineEnd(LPCSTR text, HDC dc, int width, LPCSTR breakChars) {
  LPCSTR p = text;
  while (*p && !std::strchr(breakChars, *p)) p = AnsiNext(p);
  int n = static_cast<int>(p - text);
  if (width == 0) return n;

  int whole = n;
  while (n > 0 && TextWidth(dc, text, n) > width) --n;
  if (n == whole) return n;

  if (IsBlank(text[n])) {
    // The blanks where the line breaks stay on this line.
    int end = n;
    while (IsBlank(text[end])) ++end;
    return end;
  }
  LPCSTR q = text + n;
  while (q > text) {
    q = AnsiPrev(text, q);
    if (IsBlank(*q)) return static_cast<int>(q - text) + 1;
  }
  return n;  // one word longer than the line: cut where it stops fitting
}

void CEStringUtil::DrawMultilineText(LPCSTR text, HDC dc, RECT* rect, int lineHeight) {
  CString rest = text;
  int width = rect->right - rect->left;
  int x = rect->left;
  int y = rect->top;
  while (!rest.IsEmpty()) {
    int n = FindLineEnd(rest, dc, width, "\r\n");
    if (n == 0 && rest[0] != '\r' && rest[0] != '\n') {
      // Narrower than one character: take it anyway, or no line would ever
      // be drawn.
      n = static_cast<int>(AnsiNext(rest) - static_cast<LPCSTR>(rest));
    }
    if (n > 0) TextOut(dc, x, y, rest, n);
    rest = rest.Mid(n);
    if (rest.Left(2) == "\r\n" || rest.Left(2) == "\n\r")
      rest = rest.Mid(2);
    else if (!rest.IsEmpty() && (rest[0] == '\n' || rest[0] == '\r'))
      rest = rest.Mid(1);
    y += lineHeight;
    rect->top = static_cast<int16_t>(y);
  }
}

void CEStringUtil::ShortenPathToFit(HWND window, CString& path) {
  HDC dc = GetDC(window);
  if (!dc) return;
  HFONT font = static_cast<HFONT>(SendMessage(window, WM_GETFONT, 0, 0));
  HGDIOBJ oldFont = font ? SelectObject(dc, font) : 0;
  RECT client;
  GetClientRect(window, &client);
  int available = client.right - client.left;
  auto fits = [&](const CString& s) { return TextWidth(dc, s, s.GetLength()) <= available; };

  TRY {
    if (fits(path)) ThrowKinoglyphException(KGERR_NONE);
    CString work = path;
    for (bool first = true;; first = false) {
      int cut = work.ReverseFind('\\');
      if (cut < 0) ThrowKinoglyphException(KGERR_SILENT);
      CString name = work.Mid(cut);
      CString head = work.Left(cut);
      int cut1 = head.ReverseFind('\\');
      if (cut1 < 0) ThrowKinoglyphException(KGERR_SILENT);
      CString head1 = head.Left(cut1 + 1);
      CString shorter = head.Left(cut1);
      int cut2 = shorter.ReverseFind('\\');
      if (cut2 < 0) ThrowKinoglyphException(KGERR_SILENT);
      CString head2 = shorter.Left(cut2 + 1);
      CString candidate = (first ? head1 : head2) + "..." + name;
      if (fits(candidate)) {
        path = candidate;
        ThrowKinoglyphException(KGERR_NONE);
      }
      work = candidate;
    }
  }
  CATCH_ALL(e) {
    // Shortened, given up, or out of memory: the caller learns nothing.
  }
  END_CATCH_ALL

  if (oldFont) SelectObject(dc, oldFont);
  ReleaseDC(window, dc);
}
