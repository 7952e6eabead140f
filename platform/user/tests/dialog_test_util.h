// Helpers for the dialog, control and menu tests: templates built byte by
// byte in Windows 3.1's layout, and key and mouse input through the
// drivers.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "user_test_util.h"
#include "win16/bytes.h"

namespace dlgtest {

class TemplateBytes {
 public:
  TemplateBytes(DWORD style, int x, int y, int cx, int cy, const std::string& caption,
                const std::string& face = "", int points = 0) {
    Dword(style);
    countAt_ = bytes_.size();
    Byte(0);
    Word(x), Word(y), Word(cx), Word(cy);
    Byte(0);  // no menu
    Byte(0);  // the dialog class
    Sz(caption);
    if (style & 0x40) {
      Word(points);
      Sz(face);
    }
  }
  // cls: 0x80.. for the predefined classes.
  TemplateBytes& Item(int x, int y, int cx, int cy, int id, DWORD style, BYTE cls,
                      const std::string& text) {
    Word(x), Word(y), Word(cx), Word(cy), Word(id);
    Dword(style | WS_CHILD | WS_VISIBLE);
    Byte(cls);
    Sz(text);
    Byte(0);
    bytes_[countAt_]++;
    return *this;
  }
  const std::vector<BYTE>& Bytes() const { return bytes_; }
  // A global block holding the template, as LoadResource gives one.
  HGLOBAL Block() const {
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, bytes_.size());
    std::memcpy(GlobalLock(g), bytes_.data(), bytes_.size());
    GlobalUnlock(g);
    return g;
  }

 private:
  void Byte(int b) { bytes_.push_back(static_cast<BYTE>(b)); }
  void Word(int w) {
    Byte(w & 0xFF);
    Byte((w >> 8) & 0xFF);
  }
  void Dword(DWORD d) {
    Word(d & 0xFFFF);
    Word(d >> 16);
  }
  void Sz(const std::string& s) {
    for (char c : s) Byte(static_cast<unsigned char>(c));
    Byte(0);
  }
  std::vector<BYTE> bytes_;
  size_t countAt_ = 0;
};

inline void Key(BYTE vk) {
  win16::drivers::KeyboardInput(vk, 0, false);
  win16::drivers::KeyboardInput(vk, 0, true);
  win16::kernel::RunUntilIdle();
}

inline void KeyWith(BYTE modifier, BYTE vk) {
  win16::drivers::KeyboardInput(modifier, 0, false);
  win16::drivers::KeyboardInput(vk, 0, false);
  win16::drivers::KeyboardInput(vk, 0, true);
  win16::drivers::KeyboardInput(modifier, 0, true);
  win16::kernel::RunUntilIdle();
}

inline void Type(const std::string& s) {
  for (char c : s) Key(static_cast<BYTE>(c >= 'a' && c <= 'z' ? c - 32 : c));
}

inline void ClickAt(int x, int y) {
  win16::drivers::MouseInput(x, y, 0);
  win16::drivers::MouseInput(x, y, MOUSEEVENTF_LEFTDOWN);
  win16::drivers::MouseInput(x, y, MOUSEEVENTF_LEFTUP);
  win16::kernel::RunUntilIdle();
}

// A click in the middle of a window (screen coordinates from its rect).
inline void ClickOn(HWND hwnd, int dx = -1, int dy = -1) {
  RECT r;
  GetWindowRect(hwnd, &r);
  ClickAt(dx < 0 ? (r.left + r.right) / 2 : r.left + dx, dy < 0 ? (r.top + r.bottom) / 2 : r.top + dy);
}

}  // namespace dlgtest
