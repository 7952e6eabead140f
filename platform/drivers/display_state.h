// The display driver's state, shared by its files.
#pragma once

#include <optional>

#include "../gdi/gdi_internal.h"
#include "win16/display.h"

namespace win16::gdi {

struct DisplayState {
  display::Config config;
  Surface screen;
  std::array<PALETTEENTRY, 256> palette{};
  std::vector<BYTE> cursorBits;  // AND mask then XOR mask
  CURSORSHAPE cursor{};
  bool cursorShown = false;
  int cursorX = 0, cursorY = 0;
  std::optional<Surface> saved;
  Box savedBox;
};

DisplayState& DisplayStateRef();

}  // namespace win16::gdi
