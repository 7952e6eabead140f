/*
 * Turns a group into the bytes of a group file and back. Writing lays out the header, the offset
 * table and the item records at fixed places, appends icon planes and texts behind them, and fills
 * in size and checksum last, since both depend on the finished bytes. Reading follows the stored
 * offsets to the names, positions and icon indexes, and passes over the pictures, which are the
 * same for every item written here.
 */
#include "group_file.h"

#include <cstring>

#include "win16/bytes.h"

namespace win16::progman {
namespace {

constexpr char kMagic[4] = {'P', 'M', 'C', 'C'};
constexpr WORD kShowNormal = 1;
constexpr BYTE kPlanes = 1, kBitsPerPixel = 4;
// 32 pixels of 4 bits make 16 bytes a row; the AND plane below has 1 bit a pixel, so 4 bytes.
constexpr WORD kXorRowBytes = kIconSize * kBitsPerPixel / 8;
constexpr WORD kAndRowBytes = kIconSize / 8;
constexpr size_t kIconHeaderSize = 12;

// One picture for every item: a small window, dark blue title bar on a
// light blue face with a black edge, on a transparent ground.
std::string IconPlanes(std::string* andPlane) {
  std::string xorPlane(size_t(kXorRowBytes) * kIconSize, '\0');
  andPlane->assign(size_t(kAndRowBytes) * kIconSize, '\0');
  for (int y = 0; y < kIconSize; ++y) {
    for (int x = 0; x < kIconSize; ++x) {
      bool inside = x >= 3 && x < 29 && y >= 5 && y < 27;
      BYTE colour = 0;
      // An AND bit of 1 with XOR colour 0 leaves the screen as it is, which makes the pixel
      // transparent.
      if (!inside) {
        (*andPlane)[size_t(y) * kAndRowBytes + x / 8] |= static_cast<char>(0x80 >> (x % 8));
      } else if (x == 3 || x == 28 || y == 5 || y == 26) {
        colour = 0;  // black
      } else if (y < 10) {
        colour = 4;  // dark blue
      } else {
        colour = 12;  // light blue
      }
      char& pair = xorPlane[size_t(y) * kXorRowBytes + x / 2];
      // Two pixels share a byte, the even x in the high half. Dark blue at x = 4 and 5 gives 0x44.
      pair = static_cast<char>(x % 2 == 0 ? (pair & 0x0F) | colour << 4 : (pair & 0xF0) | colour);
    }
  }
  return xorPlane;
}

void Put16(std::string& out, size_t at, WORD value) {
  bytes::PutU16(reinterpret_cast<uint8_t*>(&out[at]), value);
}

WORD Get16(const std::string& in, size_t at) {
  return bytes::GetU16(reinterpret_cast<const uint8_t*>(in.data() + at));
}

// The NUL-terminated text at an offset; false when it does not end inside.
bool TextAt(const std::string& in, size_t at, std::string* text) {
  if (at >= in.size()) return false;
  size_t end = in.find('\0', at);
  if (end == std::string::npos) return false;
  *text = in.substr(at, end - at);
  return true;
}

}  // namespace

std::string WriteGroupFile(const Group& group) {
  const size_t n = group.items.size();
  // Room for all fixed parts is made first, so appended data starts behind them. With two items
  // that is 34 + 4 + 48 = 86.
  std::string out(kHeaderSize + 2 * n + kItemSize * n, '\0');
  std::memcpy(&out[0], kMagic, 4);
  Put16(out, 8, kShowNormal);
  const int16_t normal[4] = {40, 40, 440, 300};
  for (int i = 0; i < 4; ++i) Put16(out, 10 + 2 * i, static_cast<WORD>(normal[i]));
  Put16(out, 18, 0xFFFF);
  Put16(out, 20, 0xFFFF);
  Put16(out, 24, kIconSize);
  Put16(out, 26, kIconSize);
  Put16(out, 28, static_cast<WORD>(kPlanes << 8 | kBitsPerPixel));
  Put16(out, 32, static_cast<WORD>(n));

  // Returns the offset at which the data starts. The cast wraps past 64 KB, but the size test at
  // the end then throws the whole result away.
  auto append = [&out](const std::string& data, bool terminate) {
    size_t at = out.size();
    out += data;
    if (terminate) out.push_back('\0');
    return static_cast<WORD>(at);
  };
  std::string andPlane;
  std::string xorPlane = IconPlanes(&andPlane);
  std::string iconHeader(kIconHeaderSize, '\0');
  Put16(iconHeader, 4, kIconSize);
  Put16(iconHeader, 6, kIconSize);
  Put16(iconHeader, 8, kXorRowBytes);
  iconHeader[10] = static_cast<char>(kPlanes);
  iconHeader[11] = static_cast<char>(kBitsPerPixel);

  for (size_t i = 0; i < n; ++i) {
    const GroupItem& item = group.items[i];
    size_t at = kHeaderSize + 2 * n + kItemSize * i;
    Put16(out, kHeaderSize + 2 * i, static_cast<WORD>(at));
    Put16(out, at + 0, static_cast<WORD>(item.x));
    Put16(out, at + 2, static_cast<WORD>(item.y));
    Put16(out, at + 4, item.iconIndex);
    Put16(out, at + 6, static_cast<WORD>(iconHeader.size()));
    Put16(out, at + 8, static_cast<WORD>(andPlane.size()));
    Put16(out, at + 10, static_cast<WORD>(xorPlane.size()));
    Put16(out, at + 12, append(iconHeader, false));
    Put16(out, at + 14, append(andPlane, false));
    Put16(out, at + 16, append(xorPlane, false));
    Put16(out, at + 18, append(item.title, true));
    Put16(out, at + 20, append(item.command, true));
    Put16(out, at + 22, append(item.iconPath, true));
  }
  Put16(out, 22, append(group.name, true));
  // The checksum reads whole words, so an odd length would make its last read run past the data.
  if (out.size() % 2) out.push_back('\0');
  // Every offset is a 16-bit word: a group cannot grow past 64 KB.
  if (out.size() > 0xFFFF) return std::string();
  // The size must be in place before the sum, because it is one of the words summed.
  Put16(out, 6, static_cast<WORD>(out.size()));
  WORD sum = 0;
  for (size_t at = 0; at < out.size(); at += 2) sum = static_cast<WORD>(sum + Get16(out, at));
  // The checksum field is still 0 while summing, so storing the negated sum brings the total to 0:
  // a sum of 0x1234 stores 0xEDCC.
  Put16(out, 4, static_cast<WORD>(0 - sum));
  return out;
}

bool ReadGroupFile(const std::string& in, Group* group) {
  // Having the full header here keeps the fixed reads at 22 and 32 inside the data.
  if (in.size() < kHeaderSize || std::memcmp(in.data(), kMagic, 4) != 0) return false;
  Group g;
  g.file = group->file;
  if (!TextAt(in, Get16(in, 22), &g.name)) return false;
  size_t n = Get16(in, 32);
  if (kHeaderSize + 2 * n > in.size()) return false;
  for (size_t i = 0; i < n; ++i) {
    size_t at = Get16(in, kHeaderSize + 2 * i);
    // Empty slots are dropped, so an item's index in the list can be lower than its slot in the
    // file.
    if (at == 0) continue;
    if (at + kItemSize > in.size()) return false;
    GroupItem item;
    // The cast brings back the sign: 0xFFF6 is read as -10.
    item.x = static_cast<int16_t>(Get16(in, at));
    item.y = static_cast<int16_t>(Get16(in, at + 2));
    item.iconIndex = Get16(in, at + 4);
    if (!TextAt(in, Get16(in, at + 18), &item.title) ||
        !TextAt(in, Get16(in, at + 20), &item.command) ||
        !TextAt(in, Get16(in, at + 22), &item.iconPath))
      return false;
    g.items.push_back(item);
  }
  *group = g;
  return true;
}

}  // namespace win16::progman
