// Writes the seed inputs of playrecord_fuzz: record streams that KGCAPTR1
// recorded of small scenes on the virtual screen (lines and shapes, text in
// two faces, blits and DIBs, regions and clipping), in both recording
// modes, in the fuzz target's form: each chunk's length (16 bits,
// little-endian), then its records.
#include <cstdio>
#include <string>
#include <vector>

#include "capture/capture_client.h"
#include "session_fixture.h"
#include "win16/display.h"
#include "win16/task.h"

namespace {

// Holds one seed at a time. main empties it before a scene, OnChunk appends to it while the
// recorder delivers chunks, and main writes it out once stopRecord has returned.
std::vector<BYTE> g_stream;

// Drops the first two bytes of a chunk and puts the length of the rest in their place. A length of
// 300 gives n = 298, stored as 0x2A 0x01 and followed by 298 bytes. Lengths below 2 are skipped,
// since the subtraction would wrap to a huge WORD.
void OnChunk(LPVOID, LPBYTE chunk, WORD length, WORD) {
  if (length < 2) return;
  WORD n = WORD(length - 2);
  g_stream.push_back(BYTE(n));
  g_stream.push_back(BYTE(n >> 8));
  g_stream.insert(g_stream.end(), chunk + 2, chunk + length);
}

LRESULT PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Moves the virtual clock in steps of 55 ms and empties the message queue after each, so timers
// and paints due by then get handled. Settle(110) makes two steps; a value between multiples is
// rounded up.
void Settle(int ms) {
  for (int t = 0; t < ms; t += 55) {
    win16::clock::Advance(55);
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE | PM_NOYIELD)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
}

void Shapes(HDC dc) {
  HPEN pen = CreatePen(PS_DASH, 1, RGB(200, 0, 0));
  HBRUSH brush = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 160));
  HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, brush);
  MoveTo(dc, 5, 5);
  LineTo(dc, 120, 60);
  Rectangle(dc, 10, 70, 60, 110);
  Ellipse(dc, 70, 70, 130, 120);
  RoundRect(dc, 140, 10, 200, 50, 12, 12);
  Pie(dc, 140, 60, 200, 120, 200, 90, 140, 60);
  const POINT tri[3] = {{210, 10}, {260, 60}, {210, 60}};
  Polygon(dc, tri, 3);
  // The polyline retraces two sides of the triangle, now with XOR and a transparent background, so
  // its result depends on what is already drawn.
  SetROP2(dc, R2_XORPEN);
  SetBkMode(dc, TRANSPARENT);
  Polyline(dc, tri, 3);
  // The old pen and brush go back first, because GDI objects must not be deleted while a DC has
  // them selected.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
}

void Text(HDC dc) {
  // A negative height asks for the character height rather than the cell height. The second font
  // is also italic and underlined.
  HFONT arial = CreateFont(-14, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  HFONT courier = CreateFont(-12, 0, 0, 0, FW_NORMAL, 1, 1, 0, 0, 0, 0, 0, 0, "Courier New");
  HGDIOBJ old = SelectObject(dc, arial);
  SetTextColor(dc, RGB(0, 128, 0));
  TextOut(dc, 10, 10, "Hej då, världen", 15);
  SelectObject(dc, courier);
  RECT r{10, 40, 200, 60};
  ExtTextOut(dc, 12, 42, ETO_OPAQUE | ETO_CLIPPED, &r, "Kinoglyph", 9, nullptr);
  SelectObject(dc, old);
  DeleteObject(arial);
  DeleteObject(courier);
}

void Bitmaps(HDC dc) {
  HDC mem = CreateCompatibleDC(dc);
  // Made from dc, not mem: a fresh memory DC holds a monochrome bitmap, and one compatible with it
  // would have no colours.
  HBITMAP bm = CreateCompatibleBitmap(dc, 32, 24);
  HGDIOBJ old = SelectObject(mem, bm);
  PatBlt(mem, 0, 0, 32, 24, WHITENESS);
  Ellipse(mem, 2, 2, 30, 22);
  BitBlt(dc, 5, 5, 32, 24, mem, 0, 0, SRCCOPY);
  StretchBlt(dc, 40, 5, 64, 36, mem, 0, 0, 32, 24, SRCINVERT);
  SelectObject(mem, old);
  DeleteObject(bm);
  DeleteDC(mem);
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD c[16];
  } info{};
  // A 16 x 8 DIB with 4 bits per pixel. The zero colour count means the full table of 16 entries.
  info.h = {40, 16, 8, 1, 4, BI_RGB, 0, 0, 0, 0, 0};
  for (int i = 0; i < 16; ++i) info.c[i] = {BYTE(i * 16), BYTE(255 - i * 16), BYTE(i * 8), 0};
  // A row of 16 pixels at 4 bits takes 8 bytes, already a multiple of the 4 that DIB rows are
  // padded to, so 8 rows need 64 bytes.
  std::vector<BYTE> bits(8 * 8);
  for (size_t i = 0; i < bits.size(); ++i) bits[i] = BYTE(i * 37);
  SetDIBitsToDevice(dc, 120, 5, 16, 8, 0, 0, 0, 8, bits.data(), reinterpret_cast<BITMAPINFO*>(&info),
                    DIB_RGB_COLORS);
  // The same DIB enlarged three times each way, from 16 x 8 to 48 x 24.
  StretchDIBits(dc, 140, 5, 48, 24, 0, 0, 16, 8, bits.data(), reinterpret_cast<BITMAPINFO*>(&info),
                DIB_RGB_COLORS, SRCCOPY);
}

void Regions(HDC dc) {
  HRGN a = CreateEllipticRgn(10, 10, 90, 70);
  HRGN b = CreateRectRgn(50, 30, 150, 110);
  // The overlap drops out of a: the point (60, 50) lies in both the ellipse and the rectangle, so
  // it is no longer covered. b stays whole for FrameRgn.
  CombineRgn(a, a, b, RGN_XOR);
  HBRUSH brush = CreateSolidBrush(RGB(250, 200, 0));
  FillRgn(dc, a, brush);
  FrameRgn(dc, b, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), 2, 2);
  SelectClipRgn(dc, a);
  PatBlt(dc, 0, 0, 200, 120, DSTINVERT);
  // Lifts the clipping again. The DC keeps its own copy of a clip region, so a can then be
  // deleted.
  SelectClipRgn(dc, 0);
  DeleteObject(a);
  DeleteObject(b);
  DeleteObject(brush);
}

}  // namespace

// Writes eight files, four scenes in each of two modes, into the directory given. The result is 2
// for a wrong argument count and 1 when the library or a recording does not start.
int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::string dir = argv[1];
  win16::testing::TempSession session;
  win16::display::Boot({320, 240, win16::display::Mode::Palette8});
  HINSTANCE capture = LoadLibrary(session.InstallModule("KGCAPTR1.DLL", "C:\\KINOGLYPH").c_str());
  // In Win16, LoadLibrary reports failure with values below 32, not with zero alone.
  if (capture < 32) return 1;
  StartRecordProc startRecord(GetProcAddress(capture, "STARTRECORD"));
  StopRecordProc stopRecord(GetProcAddress(capture, "STOPRECORD"));
  FlushAlwaysProc setFlush(GetProcAddress(capture, "SETFLUSHALWAYS"));
  FlushAlwaysProc resetFlush(GetProcAddress(capture, "RESETFLUSHALWAYS"));
  WNDCLASS wc{};
  wc.lpfnWndProc = &PlainProc;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = "SEEDSCENE";
  RegisterClass(&wc);

  const struct {
    const char* name;
    void (*draw)(HDC);
  } scenes[] = {{"shapes", &Shapes}, {"text", &Text}, {"bitmaps", &Bitmaps}, {"regions", &Regions}};
  for (int16_t mode : {int16_t(0), int16_t(2)}) {
    for (const auto& scene : scenes) {
      g_stream.clear();
      CaptureClient client{nullptr, &OnChunk, nullptr, nullptr, mode};
      // Recording starts before the window exists, so that its creation and first painting happen
      // under the recorder too.
      int16_t id = startRecord(&client);
      if (id <= 0) return 1;
      HWND w = CreateWindow("SEEDSCENE", "Scen", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 260, 160, 0, 0, 0,
                            nullptr);
      Settle(110);
      HDC dc = GetDC(w);
      scene.draw(dc);
      ReleaseDC(w, dc);
      Settle(110);
      DestroyWindow(w);
      // The records still held reach the stream before the stop.
      setFlush();
      resetFlush();
      stopRecord(id);
      std::string path = dir + "/" + scene.name + (mode ? "-mode2" : "-mode0");
      if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(g_stream.data(), 1, g_stream.size(), f);
        std::fclose(f);
      }
    }
  }
  FreeLibrary(capture);
  return 0;
}
