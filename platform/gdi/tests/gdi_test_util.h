// Helpers for GDI tests: pictures of small bitmaps as text.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session_fixture.h"
#include "win16.h"
#include "win16/display.h"

namespace gditest {

// A memory DC with a w x h bitmap of the display's format, cleared white.
struct MemDc {
  HDC dc = 0;
  HBITMAP bm = 0;
  HGDIOBJ old = 0;
  MemDc(int w, int h, bool mono = false) {
    HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    dc = CreateCompatibleDC(screen);
    bm = mono ? CreateBitmap(w, h, 1, 1, nullptr) : CreateCompatibleBitmap(screen, w, h);
    DeleteDC(screen);
    old = SelectObject(dc, bm);
    PatBlt(dc, 0, 0, w, h, WHITENESS);
  }
  ~MemDc() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bm);
  }
};

// Rows of '#' (black) and '.' (white), other colours as '?'.
inline std::string Picture(HDC dc, int x0, int y0, int w, int h) {
  std::string s;
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) {
      COLORREF c = GetPixel(dc, x, y);
      s += c == RGB(0, 0, 0) ? '#' : c == RGB(255, 255, 255) ? '.' : '?';
    }
    s += '\n';
  }
  return s;
}

inline std::string Rows(std::initializer_list<const char*> rows) {
  std::string s;
  for (const char* r : rows) {
    s += r;
    s += '\n';
  }
  return s;
}

}  // namespace gditest
