// Cursors and icons. A cursor is a global block holding a CURSORSHAPE and
// its AND and XOR masks; SetCursor hands the shape to the display driver's
// SetCursor entry (null hides it). The system's shapes are drawn here.
#include <cstring>

#include "user_internal.h"
#include "win16/charset.h"
#include "win16/display.h"
#include "win16/resource.h"

namespace win16::user {
namespace {

constexpr int kSize = 32;
constexpr int kRowBytes = kSize / 8;

// The system cursors in the order of their ids 32512..32516, 32640..32645.
const WORD kSystemIds[] = {32512, 32513, 32514, 32515, 32516, 32640,
                           32641, 32642, 32643, 32644, 32645};

// The pointer shows while showCount is 0 or more. Both maps keep the handles already made, so
// asking again for the same cursor returns the same handle.
struct Cursors {
  HCURSOR current = 0;
  int showCount = 0;
  std::map<std::pair<HINSTANCE, std::string>, HCURSOR> loaded;
  std::map<WORD, HCURSOR> system;
};

Cursors& C() {
  // Allocated once and never deleted, so it stays usable while other static objects are being
  // destroyed.
  static Cursors* c = new Cursors;
  return *c;
}

// A shape from a picture: '#' black, '.' white, anything else shows the
// screen through.
HCURSOR MakeCursor(int hotX, int hotY, const std::vector<std::string>& rows) {
  // One block holds the header, then the AND mask, then the XOR mask, each mask 4 * 32 = 128
  // bytes. The pointers below rely on this order.
  DWORD n = sizeof(CURSORSHAPE) + 2 * kRowBytes * kSize;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, n);
  if (!h) return 0;
  auto* shape = static_cast<CURSORSHAPE*>(GlobalLock(h));
  *shape = CURSORSHAPE{static_cast<int16_t>(hotX), static_cast<int16_t>(hotY), kSize, kSize,
                       kRowBytes, 1, 1};
  BYTE* andMask = reinterpret_cast<BYTE*>(shape + 1);
  BYTE* xorMask = andMask + kRowBytes * kSize;
  // AND bits of 1 with XOR bits of 0 leave the screen as it is, so pixels the picture doesn't
  // mention are transparent.
  std::memset(andMask, 0xFF, kRowBytes * kSize);
  for (int y = 0; y < kSize && y < static_cast<int>(rows.size()); ++y)
    for (int x = 0; x < kSize && x < static_cast<int>(rows[y].size()); ++x) {
      char c = rows[y][x];
      if (c != '#' && c != '.') continue;
      // The leftmost pixel is the highest bit. Column 10 is in byte 1 with bit 0x20.
      BYTE bit = static_cast<BYTE>(0x80 >> (x % 8));
      // Clearing the AND bit blacks out the screen pixel; setting the XOR bit as well turns it
      // white.
      andMask[y * kRowBytes + x / 8] &= static_cast<BYTE>(~bit);
      if (c == '.') xorMask[y * kRowBytes + x / 8] |= bit;
    }
  GlobalUnlock(h);
  return h;
}

std::vector<std::string> Arrow() {
  return {"#",          "##",          "#.#",         "#..#",        "#...#",
          "#....#",     "#.....#",     "#......#",    "#.......#",   "#........#",
          "#.....#####", "#..#..#",    "#.# #..#",    "##  #..#",    "#    #..#",
          "     #..#",  "      #..#",  "      #..#",  "       ##"};
}

// Simple line pictures for the other system cursors.
std::vector<std::string> Picture(WORD id) {
  // Starts with a fully transparent 32 by 32 grid. The drawing helpers include both end points and
  // expect them within 0 to 31.
  std::vector<std::string> p(kSize, std::string(kSize, ' '));
  auto hline = [&](int y, int x0, int x1) {
    for (int x = x0; x <= x1; ++x) p[y][x] = '#';
  };
  auto vline = [&](int x, int y0, int y1) {
    for (int y = y0; y <= y1; ++y) p[y][x] = '#';
  };
  switch (id) {
    case 32513:  // I-beam
      vline(15, 2, 28);
      hline(2, 12, 18);
      hline(28, 12, 18);
      break;
    case 32514:  // hourglass
      hline(2, 6, 24);
      hline(28, 6, 24);
      // The sides start at columns 7 and 23, meet at column 15 when i is 8 and then cross. The
      // white filling stops there as well, because 8 + i is no longer below 23 - i. The lower half
      // mirrors the lines without the filling.
      for (int i = 0; i < 13; ++i) {
        p[3 + i][7 + i] = '#';
        p[3 + i][23 - i] = '#';
        p[27 - i][7 + i] = '#';
        p[27 - i][23 - i] = '#';
        for (int x = 8 + i; x < 23 - i; ++x) p[3 + i][x] = '.';
      }
      break;
    case 32515:  // cross
    case 32640:  // size
      vline(15, 2, 28);
      hline(15, 2, 28);
      break;
    case 32516:  // up arrow
      vline(15, 2, 28);
      for (int i = 0; i < 6; ++i) p[2 + i][15 - i] = p[2 + i][15 + i] = '#';
      break;
    case 32642:  // north-west to south-east
    case 32643:  // north-east to south-west
      // The second diagonal is the first one mirrored: row 4 is set at column 27 instead of 4.
      for (int i = 4; i < 28; ++i) p[i][id == 32642 ? i : 31 - i] = '#';
      break;
    case 32644:  // west-east
      hline(15, 2, 28);
      for (int i = 0; i < 5; ++i) p[15 - i][2 + i] = p[15 + i][2 + i] = p[15 - i][28 - i] = p[15 + i][28 - i] = '#';
      break;
    case 32645:  // north-south
      vline(15, 2, 28);
      for (int i = 0; i < 5; ++i) p[2 + i][15 - i] = p[2 + i][15 + i] = p[28 - i][15 - i] = p[28 - i][15 + i] = '#';
      break;
    // Of the known ids only 32641 comes here, and it gets a solid 16 by 16 block.
    default:  // icon
      for (int y = 8; y < 24; ++y) hline(y, 8, 23);
      break;
  }
  return p;
}

// Builds a shape the first time it is asked for and caches it; an id outside kSystemIds gives 0.
HCURSOR SystemCursor(WORD id) {
  Cursors& c = C();
  auto it = c.system.find(id);
  if (it != c.system.end()) return it->second;
  bool known = false;
  for (WORD k : kSystemIds) known = known || k == id;
  if (!known) return 0;
  // The arrow points with its tip at the top left; the others use 15, 15, the column and row on
  // which most of the lines in Picture are centred.
  HCURSOR h = id == 32512 ? MakeCursor(0, 0, Arrow()) : MakeCursor(15, 15, Picture(id));
  c.system[id] = h;
  return h;
}

// A cursor resource: the group names its image; the image is the hot spot
// and a monochrome DIB twice the cursor's height (XOR mask, then AND mask,
// bottom-up rows).
HCURSOR CursorFromResource(HINSTANCE instance, LPCSTR name) {
  HRSRC group = FindResource(instance, name, RT_GROUP_CURSOR);
  if (!group) return 0;
  HGLOBAL g = LoadResource(instance, group);
  const BYTE* dir = static_cast<const BYTE*>(LockResource(g));
  DWORD gsize = GlobalSize(g);
  // The group must hold its 6-byte header and at least one 14-byte entry. Only the first entry is
  // used, and its last two bytes are the id of the image resource.
  if (!dir || gsize < 6 + 14) {
    FreeResource(g);
    return 0;
  }
  WORD imageId = MAKEWORD(dir[6 + 12], dir[6 + 13]);
  GlobalUnlock(g);
  FreeResource(g);
  HRSRC image = FindResource(instance, MAKEINTRESOURCE(imageId), RT_CURSOR);
  if (!image) return 0;
  HGLOBAL im = LoadResource(instance, image);
  const BYTE* p = static_cast<const BYTE*>(LockResource(im));
  DWORD size = GlobalSize(im);
  HCURSOR result = 0;
  // Reads little-endian bytes one by one, so alignment doesn't matter. Offsets count from the
  // start of the resource, so fields of the bitmap header are 4 further on, after the hot spot.
  auto dword = [&](DWORD off) {
    return static_cast<DWORD>(p[off] | (p[off + 1] << 8) | (p[off + 2] << 16) | (p[off + 3] << 24));
  };
  if (p && size >= 4 + 40) {
    int hotX = MAKEWORD(p[0], p[1]), hotY = MAKEWORD(p[2], p[3]);
    const BYTE* bi = p + 4;
    int width = static_cast<int>(dword(4 + 4));
    // The header's height covers both masks: 64 stands for a cursor 32 high.
    int height = static_cast<int>(dword(4 + 8)) / 2;
    int bits = MAKEWORD(bi[14], bi[15]);
    DWORD header = dword(4);
    // Bitmap rows are padded to 4 bytes, so a width of 9 takes as much room as one of 32.
    int stride = ((width + 31) / 32) * 4;
    DWORD colors = 2 * 4;
    // The masks follow the header and its two colour entries. For a 32 by 32 cursor with a 40-byte
    // header the XOR mask starts at 52, the AND mask at 180, and the data ends at 308.
    DWORD xorOff = 4 + header + colors;
    DWORD andOff = xorOff + static_cast<DWORD>(stride * height);
    if (bits == 1 && width > 0 && width <= kSize && height > 0 && height <= kSize &&
        andOff + static_cast<DWORD>(stride * height) <= size) {
      std::vector<std::string> rows(kSize, std::string(kSize, ' '));
      for (int y = 0; y < height; ++y) {
        int src = height - 1 - y;
        for (int x = 0; x < width; ++x) {
          bool andBit = p[andOff + src * stride + x / 8] & (0x80 >> (x % 8));
          bool xorBit = p[xorOff + src * stride + x / 8] & (0x80 >> (x % 8));
          // A set AND bit counts as transparent whatever the XOR bit says, since the picture rows
          // have no sign for inverting the screen.
          rows[y][x] = andBit ? ' ' : (xorBit ? '.' : '#');
        }
      }
      result = MakeCursor(hotX, hotY, rows);
    }
  }
  GlobalUnlock(im);
  FreeResource(im);
  return result;
}

// Leaves the block locked; whoever gets a shape must unlock the handle when done with it.
const CURSORSHAPE* ShapeOf(HCURSOR h) {
  return h ? static_cast<const CURSORSHAPE*>(GlobalLock(h)) : nullptr;
}

void ShowOnDisplay() {
  Cursors& c = C();
  // A negative count and a missing cursor both end in a null shape, which hides the pointer.
  const CURSORSHAPE* shape = c.showCount >= 0 ? ShapeOf(c.current) : nullptr;
  DisplaySetCursor(shape);
  if (shape) GlobalUnlock(c.current);
}

}  // namespace

HCURSOR ArrowCursor() { return SystemCursor(32512); }

void ResetCursors() { C() = Cursors{}; }

}  // namespace win16::user

using namespace win16::user;

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
  // Without an instance the name has to be a system cursor's id; a string gives 0.
  if (!instance)
    return IS_INTRESOURCE(name) ? SystemCursor(static_cast<WORD>(reinterpret_cast<uintptr_t>(name)))
                                : 0;
  // Ids become text such as "#101" and names are put in upper case, so one map serves both and
  // "Hand" and "HAND" find the same entry.
  std::string key = IS_INTRESOURCE(name)
                        ? "#" + std::to_string(reinterpret_cast<uintptr_t>(name))
                        : win16::charset::AnsiUpperString(name);
  auto& loaded = C().loaded;
  auto it = loaded.find({instance, key});
  if (it != loaded.end()) return it->second;
  HCURSOR h = CursorFromResource(instance, name);
  // A failure is not remembered, so the next call searches the resources again.
  if (h) loaded[{instance, key}] = h;
  return h;
}

HCURSOR SetCursor(HCURSOR cursor) {
  Cursors& c = C();
  HCURSOR old = c.current;
  if (cursor == old) return old;
  c.current = cursor;
  // While the pointer is hidden the new cursor is only recorded; ShowCursor displays it once the
  // count is back at 0.
  if (c.showCount >= 0) ShowOnDisplay();
  return old;
}

HCURSOR GetCursor() { return C().current; }

int ShowCursor(BOOL show) {
  Cursors& c = C();
  int before = c.showCount;
  c.showCount += show ? 1 : -1;
  // The display is touched only when the count crosses between 0 and -1. Going from -1 to -2
  // changes nothing on screen, so each hide needs its own show.
  if ((before < 0) != (c.showCount < 0)) ShowOnDisplay();
  return c.showCount;
}

