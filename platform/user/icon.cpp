// Icons and bitmaps from a module's resources. An icon is the global block
// of its image: a DIB twice the icon's height, the colour image and then
// the AND mask. DrawIcon draws the mask with SRCAND and the image with
// SRCINVERT, so it records into metafiles as well.
#include <cstring>

#include "user_internal.h"
#include "win16/gdi.h"
#include "win16/resource.h"

namespace win16::user {
namespace {

// Marks of the message-box icons, 5 x 7, drawn three times the size.
const char* const kQuestion[7] = {".###.", "#...#", "....#", "..##.", "..#..", ".....", "..#.."};
const char* const kBang[7] = {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."};
const char* const kInfo[7] = {"..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###."};
const char* const kCross[7] = {".....", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "....."};

// The system's icons, made here: the application icon is a framed box;
// the four message-box icons a disc with a mark (stop, question,
// exclamation, information).
HICON SystemIcon(WORD id) {
  // Icons are made once per id and kept. GlobalSize gives 0 for a block that has been freed, and
  // then the icon is built again.
  static std::map<WORD, HICON>* icons = new std::map<WORD, HICON>;
  auto it = icons->find(id);
  if (it != icons->end() && GlobalSize(it->second)) return it->second;
  // 32 x 32, 4 bits per pixel, then a 1-bit mask.
  const int w = 32, h = 32, colorStride = 16, maskStride = 4;
  // The parts add up to 40 + 64 + 512 + 128 = 744 bytes: header, 16 colours, image and mask.
  DWORD size = sizeof(BITMAPINFOHEADER) + 16 * 4 + colorStride * h + maskStride * h;
  // The zeroed block matters: colour 0 stays black, mask bits start as opaque, and the loop below
  // only ORs bits in.
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  BYTE* p = static_cast<BYTE*>(GlobalLock(g));
  auto* bi = reinterpret_cast<BITMAPINFOHEADER*>(p);
  bi->biSize = sizeof(BITMAPINFOHEADER);
  bi->biWidth = w;
  bi->biHeight = 2 * h;
  bi->biPlanes = 1;
  bi->biBitCount = 4;
  auto* colors = reinterpret_cast<RGBQUAD*>(p + sizeof(BITMAPINFOHEADER));
  // blue, green, red
  colors[1] = RGBQUAD{0, 0, 255, 0};    // red
  colors[2] = RGBQUAD{0, 255, 255, 0};  // yellow
  colors[3] = RGBQUAD{255, 0, 0, 0};    // blue
  colors[4] = RGBQUAD{0, 0, 128, 0};    // dark red
  colors[15] = RGBQUAD{255, 255, 255, 0};
  BYTE disc = 0, markColor = 0;
  const char* const* mark = nullptr;
  // Each case picks palette indexes for the disc and the mark. For another id mark stays null,
  // which selects the framed box.
  switch (id) {
    case 32513: disc = 1, markColor = 15, mark = kCross; break;     // IDI_HAND
    case 32514: disc = 15, markColor = 0, mark = kQuestion; break;  // IDI_QUESTION
    case 32515: disc = 2, markColor = 0, mark = kBang; break;       // IDI_EXCLAMATION
    case 32516: disc = 3, markColor = 15, mark = kInfo; break;      // IDI_ASTERISK
    default: break;
  }
  BYTE* img = p + sizeof(BITMAPINFOHEADER) + 16 * 4;
  BYTE* mask = img + colorStride * h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bool inside;
      BYTE c;
      if (mark) {
        // Rows run bottom up in the DIB.
        int dx = 2 * x - 31, dy = 2 * (h - 1 - y) - 31, r2 = dx * dx + dy * dy;
        // Doubled coordinates put the centre between pixels 15 and 16, so dx and dy are odd
        // numbers from -31 to 31. At x = 1, y = 15, dx is -29 and dy is 1: r2 = 842 is within 900,
        // so inside, but above 729, so part of the black rim.
        inside = r2 <= 30 * 30;
        c = r2 > 27 * 27 ? 0 : disc;
        // Each dot of the mark covers 3 x 3 pixels, which places it in columns 8 to 22 and rows 5
        // to 25 from the top. The tests on x and y below are needed because division rounds toward
        // zero: x = 6 would otherwise give mx = 0.
        int mx = (x - 8) / 3, my = (h - 1 - y - 5) / 3;
        if (x >= 8 && y <= h - 6 && mx < 5 && my < 7 && mark[my][mx] == '#') c = markColor;
      } else {
        // The two outermost pixels on each side are transparent, the next two are the dark red
        // frame, and the rest is white.
        bool edge = x < 4 || x >= w - 4 || y < 4 || y >= h - 4;
        inside = x >= 2 && x < w - 2 && y >= 2 && y < h - 2;
        c = inside ? (edge ? 4 : 15) : 0;
      }
      // Two pixels share a byte, the left one in the high half.
      img[y * colorStride + x / 2] |= static_cast<BYTE>(x % 2 ? c : c << 4);
      // A set mask bit keeps the screen under SRCAND. The colour outside is 0, so SRCINVERT leaves
      // that pixel alone too.
      if (!inside) mask[y * maskStride + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
    }
  GlobalUnlock(g);
  (*icons)[id] = g;
  return g;
}

}  // namespace
}  // namespace win16::user

using namespace win16::user;

HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
  if (!instance) {
    // Without an instance only the system icons can be had, and only by number: 32512 gives the
    // framed box, 32513 to 32516 the discs.
    if (!IS_INTRESOURCE(name)) return 0;
    WORD id = static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
    return id >= 32512 && id <= 32516 ? SystemIcon(id) : 0;
  }
  HRSRC group = FindResource(instance, name, RT_GROUP_ICON);
  if (!group) return 0;
  HGLOBAL g = LoadResource(instance, group);
  const BYTE* dir = static_cast<const BYTE*>(LockResource(g));
  WORD imageId = 0;
  // A 6-byte header is followed by entries of 14 bytes, whose last word, low byte first, is the id
  // of the RT_ICON image. Only the first entry is used, so 20 bytes are enough.
  if (dir && GlobalSize(g) >= 6 + 14) imageId = MAKEWORD(dir[6 + 12], dir[6 + 13]);
  GlobalUnlock(g);
  FreeResource(g);
  HRSRC image = imageId ? FindResource(instance, MAKEINTRESOURCE(imageId), RT_ICON) : 0;
  return image ? LoadResource(instance, image) : 0;
}

BOOL DestroyIcon(HICON) { return TRUE; }

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) {
  if (!hdc || !icon) return FALSE;
  const BYTE* p = static_cast<const BYTE*>(GlobalLock(icon));
  DWORD size = GlobalSize(icon);
  if (!p || size < sizeof(BITMAPINFOHEADER)) {
    if (p) GlobalUnlock(icon);
    return FALSE;
  }
  BITMAPINFOHEADER header;
  std::memcpy(&header, p, sizeof header);
  // The stored height counts image and mask together.
  int w = header.biWidth, h = header.biHeight / 2;
  int bits = header.biBitCount;
  // A zero biClrUsed means a full table: 16 entries at 4 bits, 256 at 8, and none above that.
  DWORD colors = header.biClrUsed ? header.biClrUsed : (bits <= 8 ? 1u << bits : 0);
  // Rows are padded to 32 bits. A width of 32 at 4 bits gives (128 + 31) / 32 * 4 = 16 bytes, and
  // its mask row 4.
  DWORD colorStride = static_cast<DWORD>(((w * bits + 31) / 32) * 4);
  DWORD maskStride = static_cast<DWORD>(((w + 31) / 32) * 4);
  DWORD imageOff = header.biSize + colors * 4;
  DWORD maskOff = imageOff + colorStride * h;
  BOOL ok = FALSE;
  // Both images must lie wholly inside the block before pointers into it are handed on. A 32 x 32
  // system icon fits exactly: 616 + 128 = 744.
  if (w > 0 && h > 0 && maskOff + maskStride * h <= size) {
    // The mask as a monochrome DIB of its own.
    std::vector<BYTE> maskInfo(sizeof(BITMAPINFOHEADER) + 2 * 4);
    auto* mi = reinterpret_cast<BITMAPINFOHEADER*>(maskInfo.data());
    *mi = header;
    mi->biHeight = h;
    mi->biBitCount = 1;
    mi->biClrUsed = 0;
    mi->biSizeImage = 0;
    auto* mc = reinterpret_cast<RGBQUAD*>(maskInfo.data() + sizeof(BITMAPINFOHEADER));
    // A mask bit of 0 is black and clears the screen pixel under SRCAND; a 1 is white and keeps
    // it.
    mc[0] = RGBQUAD{0, 0, 0, 0};
    mc[1] = RGBQUAD{255, 255, 255, 0};
    // The mask has to go first: it blackens the icon's shape, so that the later SRCINVERT gives
    // the image's own colours there.
    StretchDIBits(hdc, x, y, w, h, 0, 0, w, h, p + maskOff,
                  reinterpret_cast<const BITMAPINFO*>(maskInfo.data()), DIB_RGB_COLORS, SRCAND);
    // Header and colour table are copied, since the height must be halved for this call and the
    // icon's own block must keep the double height.
    std::vector<BYTE> imageInfo(p, p + imageOff);
    reinterpret_cast<BITMAPINFOHEADER*>(imageInfo.data())->biHeight = h;
    reinterpret_cast<BITMAPINFOHEADER*>(imageInfo.data())->biSizeImage = 0;
    StretchDIBits(hdc, x, y, w, h, 0, 0, w, h, p + imageOff,
                  reinterpret_cast<const BITMAPINFO*>(imageInfo.data()), DIB_RGB_COLORS, SRCINVERT);
    ok = TRUE;
  }
  GlobalUnlock(icon);
  return ok;
}

HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name) {
  if (!instance) return 0;
  HRSRC r = FindResource(instance, name, RT_BITMAP);
  if (!r) return 0;
  HGLOBAL g = LoadResource(instance, r);
  const BYTE* p = static_cast<const BYTE*>(LockResource(g));
  HBITMAP bitmap = 0;
  if (p && GlobalSize(g) >= sizeof(BITMAPINFOHEADER)) {
    BITMAPINFOHEADER header;
    std::memcpy(&header, p, sizeof header);
    // A header of another size is not read further, and the result is 0.
    if (header.biSize == sizeof(BITMAPINFOHEADER)) {
      DWORD colors = header.biClrUsed ? header.biClrUsed
                                      : (header.biBitCount <= 8 ? 1u << header.biBitCount : 0);
      const BYTE* bits = p + header.biSize + colors * 4;
      // The screen DC makes the bitmap match the display. CBM_INIT copies the bits into it, so the
      // resource can be freed afterwards.
      HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
      bitmap = CreateDIBitmap(screen, reinterpret_cast<const BITMAPINFOHEADER*>(p), CBM_INIT, bits,
                              reinterpret_cast<const BITMAPINFO*>(p), DIB_RGB_COLORS);
      DeleteDC(screen);
    }
  }
  GlobalUnlock(g);
  FreeResource(g);
  return bitmap;
}
