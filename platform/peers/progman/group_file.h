// Program Manager group files (.GRP), in the Windows 3.1 layout. All
// numbers little-endian, offsets from the start of the file.
//
// Header:
//   0  4 bytes  "PMCC"
//   4  WORD     checksum: the 16-bit words of the group sum to 0
//   6  WORD     size of the group in bytes
//   8  WORD     show command of the group window
//   10 4 x int16 normal rectangle (left, top, right, bottom)
//   18 2 x int16 minimised position
//   22 WORD     offset of the group name (NUL-terminated)
//   24 WORD     icon width, 26 icon height
//   28 WORD     icon format (planes in the high byte, bits per pixel low)
//   30 WORD     reserved
//   32 WORD     number of item slots n
//   34 n WORDs  offset of each item, 0 for an empty slot
// Item (24 bytes):
//   0 2 x int16 position, 4 icon index, 6 size of the icon header,
//   8 size of the AND plane, 10 size of the XOR plane, 12 offset of the
//   icon header, 14 of the AND plane, 16 of the XOR plane, 18 of the name,
//   20 of the command line, 22 of the icon path.
// The icon header: hot spot x and y, width, height, bytes per XOR row
// (WORDs), planes and bits per pixel (BYTEs).
#pragma once

#include <string>

#include "win16/progman.h"

namespace win16::progman {

inline constexpr size_t kHeaderSize = 34;
inline constexpr size_t kItemSize = 24;
inline constexpr WORD kIconSize = 32;

// The bytes of a group file holding the group's name and items.
std::string WriteGroupFile(const Group& group);
// Reads a group file; false when it is not one or an offset, a count or a
// text runs outside it. The file path is left as it was.
bool ReadGroupFile(const std::string& bytes, Group* group);

}  // namespace win16::progman
