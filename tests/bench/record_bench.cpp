// The record and replay heart under a scripted scene: mixed drawing across
// several windows, timed with recording off and on (mode 2 and mode 0); the
// stream of the scene replayed into a playback window; and, for the
// script, the stream and the screen frames of the scene and the peak
// memory of capture and replay.
//
//   record_bench [--scene=S] [benchmark flags]     the timings (S seconds
//                                                  of scene, 60 by default)
//   record_bench --once [--scene=S] [--mode=M]     one scene recorded in mode
//       [--stream=FILE] [--frames=-] [--kinds=..]  M (2; -1 for none): the
//                                                  stream into FILE, 10 frames
//                                                  a second to stdout (8-bit
//                                                  indices, then the palette)
//   record_bench --replay=FILE                     one replay of a stream
//   record_bench --verify[=print]                  short scenes in each mode
//                                                  and display depth, their
//                                                  streams against the
//                                                  checksums kept below
// The single runs print a line of JSON on stderr (sizes, peak memory, CPU
// seconds). --kinds= (text,shapes,blits,scrolls,menus) narrows the scene;
// --kinds=editor draws the ordinary scene instead: typing in an editor;
// --depth= (1, 4, 8 or 24) sets the display's bits per pixel.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "capture_client.h"
#include "win16.h"
#include "win16/display.h"
#include "win16/faults.h"
#include "win16/host.h"
#include "win16/task.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Timings are CPU seconds: the session runs one task at a time, so the CPU
// time of the process is the work done, without the waits for a processor
// that a busy machine adds to every switch between task threads.
double CpuSeconds(clockid_t which) {
  timespec t{};
  clock_gettime(which, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
double ProcessCpu() { return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID); }
double ThreadCpu() { return CpuSeconds(CLOCK_THREAD_CPUTIME_ID); }

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr DWORD kStepMs = 100;  // one step of the script; also the frame period

using StartPlayProc = win16::Proc<HDC(HWND, int16_t, int16_t, int16_t, DWORD*, LPBYTE*, HDC)>;
using StopPlayProc = win16::Proc<void()>;
using PlayRecordProc = win16::Proc<WORD(DWORD, WORD, win16::Proc<void(DWORD)>, DWORD)>;

// ---- The stream --------------------------------------------------------------

// Chunks as the library delivers them: the length word, then the records.
struct Stream {
  std::vector<BYTE> bytes;  // kept when no file is given
  std::FILE* file = nullptr;
  size_t total = 0;
  size_t chunks = 0;
};

void Collect(LPVOID data, LPBYTE chunk, WORD length, WORD) {
  if (length < 2) return;
  auto* s = static_cast<Stream*>(data);
  s->total += length;
  ++s->chunks;
  if (s->file)
    std::fwrite(chunk, 1, length, s->file);
  else
    s->bytes.insert(s->bytes.end(), chunk, chunk + length);
}

// ---- The scene ---------------------------------------------------------------

struct Scene {
  int steps = 0;          // steps drawn so far
  double drawSeconds = 0;  // time spent drawing, without the session around it
  HWND windows[3] = {};
  HMENU menus[3] = {};
  HBITMAP picture = 0;
  HFONT listed = 0, unlisted = 0;
};
Scene g_scene;

LRESULT SceneProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

void PaintBackground(HWND hwnd, HDC dc) {
  RECT r;
  GetClientRect(hwnd, &r);
  int k = hwnd == g_scene.windows[0] ? 0 : hwnd == g_scene.windows[1] ? 1 : 2;
  HBRUSH b = CreateSolidBrush(k == 0 ? RGB(255, 255, 255) : k == 1 ? RGB(192, 192, 192) : RGB(255, 255, 0));
  FillRect(dc, &r, b);
  DeleteObject(b);
  SetBkMode(dc, TRANSPARENT);
  HGDIOBJ old = SelectObject(dc, g_scene.listed);
  for (int y = 4; y < r.bottom; y += 40) TextOut(dc, 4, y, "Kinoglyph", 9);
  SelectObject(dc, old);
}

// Kinds of call in a step; --kinds= narrows the scene to some of them, to
// see what each costs.
enum Kind { kText = 1, kShapes = 2, kBlits = 4, kScrolls = 8, kMenus = 16, kEditor = 32 };
// Menus stay out of the scene unless asked for: DrawMenuBar here repaints
// the whole window, client area and all, which would make the scene a
// different one.
int g_kinds = kText | kShapes | kBlits | kScrolls;

// One step: every window gets some of each kind of call.
void DrawStep(int step) {
  for (int k = 0; k < 3; ++k) {
    HWND w = g_scene.windows[k];
    HDC dc = GetDC(w);
    RECT client;
    GetClientRect(w, &client);
    const int cw = client.right, ch = client.bottom;
    const int s = step * 3 + k;
    // Text in a listed and an unlisted face, opaque and transparent.
    char line[48];
    int n = std::snprintf(line, sizeof line, "Rad %d: r\xE4kna med \xE5tta %d", s, s * 7 % 1000);
    if (g_kinds & kText) {
      SetBkMode(dc, s % 2 ? OPAQUE : TRANSPARENT);
      SetTextColor(dc, RGB(s * 40 % 256, 0, 128));
      HGDIOBJ oldFont = SelectObject(dc, s % 3 ? g_scene.listed : g_scene.unlisted);
      TextOut(dc, 8 + s * 13 % 40, 20 + s * 17 % (ch - 40), line, n);
      SelectObject(dc, oldFont);
    }
    // Rectangles, lines and a polygon.
    if (g_kinds & kShapes) {
      HBRUSH brush = CreateSolidBrush(RGB(s * 31 % 256, s * 57 % 256, s * 91 % 256));
      HGDIOBJ oldBrush = SelectObject(dc, brush);
      int x = s * 29 % (cw - 60), y = s * 23 % (ch - 40);
      Rectangle(dc, x, y, x + 50, y + 30);
      HPEN pen = CreatePen(PS_SOLID, 1 + s % 3, RGB(0, s * 19 % 256, 0));
      HGDIOBJ oldPen = SelectObject(dc, pen);
      MoveTo(dc, s * 7 % cw, 0);
      LineTo(dc, cw - s * 11 % cw, ch - 1);
      LineTo(dc, 0, s * 5 % ch);
      POINT star[10];
      for (int i = 0; i < 10; ++i) {
        double a = i * 3.14159265 / 5 + s * 0.1, r = (i % 2) ? 12 : 30;
        star[i].x = int16_t(cw / 2 + (s * 37 % 100) - 50 + r * std::sin(a));
        star[i].y = int16_t(ch / 2 + r * std::cos(a));
      }
      Polygon(dc, star, 10);
      SelectObject(dc, oldPen);
      SelectObject(dc, oldBrush);
      DeleteObject(pen);
      DeleteObject(brush);
    }
    // A blit from a memory bitmap.
    if (g_kinds & kBlits) {
      HDC mem = CreateCompatibleDC(dc);
      HGDIOBJ oldBm = SelectObject(mem, g_scene.picture);
      BitBlt(dc, s * 41 % (cw - 64), s * 13 % (ch - 48), 64, 48, mem, 0, 0, SRCCOPY);
      SelectObject(mem, oldBm);
      DeleteDC(mem);
    }
    ReleaseDC(w, dc);
    // The menu bar's items lit in turn, as a pointer moving along it.
    if ((g_kinds & kMenus) && s % 2 == 0) {
      const UINT item = UINT(s / 2 % 4);
      HiliteMenuItem(w, g_scene.menus[k], (item + 3) % 4, MF_BYPOSITION | MF_UNHILITE);
      HiliteMenuItem(w, g_scene.menus[k], item, MF_BYPOSITION | MF_HILITE);
    }
    // Now and then a scroll, which repaints what it uncovers.
    if ((g_kinds & kScrolls) && s % 7 == 0) {
      ScrollWindow(w, 0, -16, nullptr, nullptr);
      UpdateWindow(w);
    }
  }
}

LRESULT SceneProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      PaintBackground(hwnd, dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_TIMER: {
      double t0 = ThreadCpu();
      DrawStep(g_scene.steps++);
      g_scene.drawSeconds += ThreadCpu() - t0;
      return 0;
    }
    case WM_DESTROY:
      if (hwnd == g_scene.windows[0]) PostQuitMessage(0);
      return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

int SceneMain(HINSTANCE instance, const char*, int) {
  WNDCLASS wc{};
  wc.lpfnWndProc = &SceneProc;
  wc.hInstance = instance;
  wc.lpszClassName = "BENCHSCENE";
  RegisterClass(&wc);
  g_scene.listed = CreateFont(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                              DEFAULT_QUALITY, VARIABLE_PITCH, "Arial");
  g_scene.unlisted = CreateFont(-18, 0, 0, 0, FW_BOLD, 1, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH, "Kinoglyph Display");
  const char* titles[3] = {"Anteckningar", "Ritning", "Kalkyl"};
  const int16_t at[3][4] = {{10, 10, 400, 300}, {200, 120, 420, 320}, {60, 250, 560, 220}};
  const char* items[4] = {"&Arkiv", "&Redigera", "&Visa", "&Hj\xE4lp"};
  for (int k = 0; k < 3; ++k) {
    g_scene.menus[k] = CreateMenu();
    for (int i = 0; i < 4; ++i) {
      HMENU popup = CreatePopupMenu();
      AppendMenu(popup, MF_STRING, UINT(100 + i), "&\xD6ppna");
      AppendMenu(g_scene.menus[k], MF_POPUP, UINT(popup), items[i]);
    }
    g_scene.windows[k] = CreateWindow("BENCHSCENE", titles[k], WS_OVERLAPPEDWINDOW | WS_VISIBLE, at[k][0], at[k][1],
                                      at[k][2], at[k][3], 0, g_scene.menus[k], instance, nullptr);
  }
  HDC dc = GetDC(g_scene.windows[0]);
  g_scene.picture = CreateCompatibleBitmap(dc, 64, 48);
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, g_scene.picture);
  PatBlt(mem, 0, 0, 64, 48, WHITENESS);
  for (int i = 0; i < 6; ++i) {
    HBRUSH b = CreateSolidBrush(RGB(i * 50, 255 - i * 40, i * 20));
    HGDIOBJ ob = SelectObject(mem, b);
    Ellipse(mem, i * 8, i * 5, i * 8 + 30, i * 5 + 24);
    SelectObject(mem, ob);
    DeleteObject(b);
  }
  SelectObject(mem, old);
  DeleteDC(mem);
  ReleaseDC(g_scene.windows[0], dc);
  for (HWND w : g_scene.windows) UpdateWindow(w);
  SetTimer(g_scene.windows[0], 1, kStepMs, nullptr);
  MSG m;
  while (GetMessage(&m, 0, 0, 0)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  KillTimer(g_scene.windows[0], 1);
  DeleteObject(g_scene.picture);
  DeleteObject(g_scene.listed);
  DeleteObject(g_scene.unlisted);
  return 0;
}

// ---- The ordinary scene: a person working in an editor -----------------------

// Typing into a multi-line edit control in a listed face, now and then a
// menu of the menu bar lit and, every 15 s, a dialog with a few controls
// that gets a word typed into it and closes.
struct Editor {
  HWND frame = 0, edit = 0, dialog = 0, dialogEdit = 0;
  HMENU menu = 0;
  HFONT font = 0;
  size_t typed = 0;
};
Editor g_editor;

const char kEditorText[] =
    "Kinoglyph spelar in sk\xE4rmen som ritanrop.\r"
    "Varje rad skrivs tecken f\xF6r tecken, som n\xE4r n\xE5gon skriver.\r"
    "Menyer \xF6ppnas och en dialogruta visas d\xE5 och d\xE5.\r"
    "R\xE4kna med \xE5tta rader i minuten och lite till.\r";

LRESULT EditorProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

void EditorStep(int step) {
  Editor& e = g_editor;
  const int phase = step % 150;
  HWND target = e.dialog ? e.dialogEdit : e.edit;
  // About twenty characters a second.
  for (int k = 0; k < 2; ++k) {
    const char c = e.dialog ? "Anteckning "[e.typed % 11] : kEditorText[e.typed % (sizeof kEditorText - 1)];
    SendMessage(target, WM_CHAR, WPARAM(BYTE(c)), 1);
    ++e.typed;
  }
  if (phase == 40 || phase == 45 || phase == 50) {
    const UINT item = UINT(phase - 40) / 5;
    if (item > 0) HiliteMenuItem(e.frame, e.menu, item - 1, MF_BYPOSITION | MF_UNHILITE);
    HiliteMenuItem(e.frame, e.menu, item, MF_BYPOSITION | MF_HILITE);
  }
  if (phase == 55) HiliteMenuItem(e.frame, e.menu, 2, MF_BYPOSITION | MF_UNHILITE);
  if (phase == 100) {
    e.dialog = CreateWindow("BENCHEDITOR", "S\xF6k", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 160, 140, 320,
                            150, e.frame, 0, 0, nullptr);
    CreateWindow("STATIC", "S\xF6k efter:", WS_CHILD | WS_VISIBLE, 10, 16, 80, 16, e.dialog, HMENU(1), 0, nullptr);
    e.dialogEdit = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 96, 12, 200, 24, e.dialog, HMENU(2), 0,
                                nullptr);
    CreateWindow("BUTTON", "OK", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 60, 70, 80, 26, e.dialog, HMENU(IDOK), 0,
                 nullptr);
    CreateWindow("BUTTON", "Avbryt", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 170, 70, 80, 26, e.dialog,
                 HMENU(IDCANCEL), 0, nullptr);
    UpdateWindow(e.dialog);
  }
  if (phase == 130 && e.dialog) {
    DestroyWindow(e.dialog);
    e.dialog = e.dialogEdit = 0;
    UpdateWindow(e.frame);
  }
}

LRESULT EditorProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SIZE:
      if (hwnd == g_editor.frame && g_editor.edit) MoveWindow(g_editor.edit, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    case WM_TIMER: {
      double t0 = ThreadCpu();
      EditorStep(g_scene.steps++);
      g_scene.drawSeconds += ThreadCpu() - t0;
      return 0;
    }
    case WM_DESTROY:
      if (hwnd == g_editor.frame) PostQuitMessage(0);
      return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

int EditorMain(HINSTANCE instance, const char*, int) {
  g_editor = Editor{};
  WNDCLASS wc{};
  wc.lpfnWndProc = &EditorProc;
  wc.hInstance = instance;
  wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
  wc.lpszClassName = "BENCHEDITOR";
  RegisterClass(&wc);
  g_editor.font = CreateFont(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, VARIABLE_PITCH, "Arial");
  const char* items[4] = {"&Arkiv", "&Redigera", "&S\xF6k", "&Hj\xE4lp"};
  g_editor.menu = CreateMenu();
  for (int i = 0; i < 4; ++i) {
    HMENU popup = CreatePopupMenu();
    AppendMenu(popup, MF_STRING, UINT(100 + i), "&\xD6ppna");
    AppendMenu(g_editor.menu, MF_POPUP, UINT(popup), items[i]);
  }
  g_editor.frame = CreateWindow("BENCHEDITOR", "Anteckningar - BREV.TXT", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 600,
                                420, 0, g_editor.menu, instance, nullptr);
  g_scene.windows[0] = g_editor.frame;
  RECT r;
  GetClientRect(g_editor.frame, &r);
  g_editor.edit = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL, 0, 0,
                               r.right, r.bottom, g_editor.frame, HMENU(1), instance, nullptr);
  SendMessage(g_editor.edit, WM_SETFONT, WPARAM(g_editor.font), 0);
  SetFocus(g_editor.edit);
  UpdateWindow(g_editor.frame);
  SetTimer(g_editor.frame, 1, kStepMs, nullptr);
  MSG m;
  while (GetMessage(&m, 0, 0, 0)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  KillTimer(g_editor.frame, 1);
  DeleteObject(g_editor.font);
  return 0;
}

// ---- The recorder: a task holding a recording client -----------------------

struct Recorder {
  int16_t mode = 2;
  Stream* stream = nullptr;
  int16_t id = -1;
  HWND window = 0;
};
Recorder g_recorder;

LRESULT RecorderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CLOSE) {
    DestroyWindow(hwnd);
    return 0;
  }
  if (msg == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

int RecorderMain(HINSTANCE instance, const char*, int) {
  HINSTANCE lib = LoadLibrary("C:\\KINOGLYPH\\KGCAPTR1.DLL");
  if (lib <= 32) return 1;
  StartRecordProc start(GetProcAddress(lib, "STARTRECORD"));
  StopRecordProc stop(GetProcAddress(lib, "STOPRECORD"));
  WNDCLASS wc{};
  wc.lpfnWndProc = &RecorderProc;
  wc.hInstance = instance;
  wc.lpszClassName = "BENCHRECORDER";
  RegisterClass(&wc);
  g_recorder.window = CreateWindow("BENCHRECORDER", "", WS_POPUP, 0, 0, 1, 1, 0, 0, instance, nullptr);
  CaptureClient client{g_recorder.stream, &Collect, nullptr, nullptr, g_recorder.mode};
  g_recorder.id = start(&client);
  MSG m;
  while (GetMessage(&m, 0, 0, 0)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  if (g_recorder.id >= 0) stop(g_recorder.id);
  FreeLibrary(lib);
  return 0;
}

// ---- The player: a task replaying a stream into its window -----------------

struct Player {
  const std::vector<BYTE>* bytes = nullptr;  // or
  std::string file;                          // read chunk by chunk
  double seconds = 0;
  WORD error = 0;
  size_t chunks = 0;
  HWND window = 0;
  StartPlayProc startPlay;
  StopPlayProc stopPlay;
  PlayRecordProc playRecord;
};
Player g_player;
constexpr UINT kPlayNow = WM_USER + 1;

// One playback of the stream, from StartPlay to StopPlay.
void PlayOnce() {
  Player& p = g_player;
  DWORD value = 0;
  LPBYTE buffer = nullptr;
  double t0 = ThreadCpu();
  HDC off = p.startPlay(p.window, kWidth, kHeight, 0, &value, &buffer, 0);
  p.error = off ? 0 : 1;
  p.chunks = 0;
  std::ifstream in;
  if (!p.file.empty()) in.open(p.file, std::ios::binary);
  size_t at = 0;
  while (off && !p.error) {
    WORD n = 0;
    if (p.bytes) {
      if (at + 2 > p.bytes->size()) break;
      n = WORD((*p.bytes)[at] | (*p.bytes)[at + 1] << 8);
      std::memcpy(buffer, p.bytes->data() + at + 2, n);
      at += 2 + n;
    } else {
      BYTE head[2];
      if (!in.read(reinterpret_cast<char*>(head), 2)) break;
      n = WORD(head[0] | head[1] << 8);
      in.read(reinterpret_cast<char*>(buffer), n);
    }
    p.error = p.playRecord(0, n, nullptr, 0);
    ++p.chunks;
  }
  if (off) p.stopPlay();
  p.seconds = ThreadCpu() - t0;
}

LRESULT PlayerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kPlayNow) {
    PlayOnce();
    return 0;
  }
  if (msg == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Loads the playback library and keeps a playback window; each kPlayNow
// replays the stream into it.
int PlayerMain(HINSTANCE instance, const char*, int) {
  HINSTANCE lib = LoadLibrary("C:\\KINOGLYPH\\KGRENDR1.DLL");
  if (lib <= 32) return 1;
  g_player.startPlay = StartPlayProc(GetProcAddress(lib, "STARTPLAY"));
  g_player.stopPlay = StopPlayProc(GetProcAddress(lib, "STOPPLAY"));
  g_player.playRecord = PlayRecordProc(GetProcAddress(lib, "PLAYRECORD"));
  WNDCLASS wc{};
  wc.lpfnWndProc = &PlayerProc;
  wc.hInstance = instance;
  wc.lpszClassName = "BENCHPLAYER";
  RegisterClass(&wc);
  g_player.window = CreateWindow("BENCHPLAYER", "Uppspelning", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, 0, 0,
                                 instance, nullptr);
  MSG m;
  while (GetMessage(&m, 0, 0, 0)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  FreeLibrary(lib);
  return 0;
}

// ---- One session -------------------------------------------------------------

// Bits per pixel of the benchmark's display.
int g_depth = 8;

class BenchSession {
 public:
  BenchSession() {
    root_ = (fs::temp_directory_path() / ("kinoglyph-bench-" + std::to_string(getpid()))).string();
    fs::remove_all(root_);
    win16::host::Options o;
    o.driveC = root_;
    o.width = kWidth;
    o.height = kHeight;
    o.bitsPerPixel = g_depth;
    o.virtualClock = true;
    o.sound = "none";
    session_ = std::make_unique<win16::host::Session>(o);
    fs::create_directories(fs::path(root_) / "KINOGLYPH");
    for (const char* m : {"KGCAPTR1.DLL", "KGRENDR1.DLL"}) {
      std::error_code ec;
      fs::copy_file(fs::path(WIN16_MODULE_DIR) / m, fs::path(root_) / "KINOGLYPH" / m,
                    fs::copy_options::overwrite_existing, ec);
    }
  }
  ~BenchSession() {
    session_.reset();
    fs::remove_all(root_);
  }
  win16::host::Session& operator*() { return *session_; }
  win16::host::Session* operator->() { return session_.get(); }

 private:
  std::string root_;
  std::unique_ptr<win16::host::Session> session_;
};

struct SceneResult {
  double cpuSeconds = 0;   // the whole scene with the session around it
  double wallSeconds = 0;
  double drawSeconds = 0;  // inside the drawing steps
};

// Runs seconds of scene, recording with mode (or not when mode < 0) into
// stream; each frame goes to frame() when given.
template <class Frame>
SceneResult RunScene(BenchSession& s, double seconds, int mode, Stream* stream, Frame frame) {
  g_scene = Scene{};
  if (mode >= 0) {
    g_recorder = Recorder{int16_t(mode), stream};
    s->Start("BENCHRECORDER");
  }
  s->Start(g_kinds & kEditor ? "BENCHEDITOR" : "BENCHSCENE");
  const int steps = int(std::lround(seconds * 1000 / kStepMs));
  auto t0 = Clock::now();
  double c0 = ProcessCpu();
  while (g_scene.steps < steps) {
    int before = g_scene.steps;
    s->Advance(kStepMs);
    if (g_scene.steps == before) break;  // the scene is stuck
    frame();
  }
  SceneResult r{ProcessCpu() - c0, std::chrono::duration<double>(Clock::now() - t0).count(), g_scene.drawSeconds};
  for (HWND w : g_scene.windows)
    if (w) PostMessage(w, WM_CLOSE, 0, 0);
  if (mode >= 0) PostMessage(g_recorder.window, WM_CLOSE, 0, 0);
  s->RunUntilIdle();
  return r;
}

void NoFrame() {}

// The scene of the timings: one minute.
double g_benchScene = 60;

void BM_Scene(benchmark::State& state) {
  const int mode = int(state.range(0));
  BenchSession s;
  double draw = 0, wall = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    Stream stream;
    SceneResult r = RunScene(s, g_benchScene, mode, &stream, NoFrame);
    state.SetIterationTime(r.cpuSeconds);
    draw += r.drawSeconds;
    wall += r.wallSeconds;
    bytes += stream.total;
  }
  state.counters["scene_s"] = g_benchScene;
  state.counters["draw_s"] = draw / double(state.iterations());
  state.counters["wall_s"] = wall / double(state.iterations());
  state.counters["stream_bytes"] = double(bytes) / double(state.iterations());
}
BENCHMARK(BM_Scene)->ArgName("mode")->Arg(-1)->Arg(2)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Replay(benchmark::State& state) {
  BenchSession s;
  Stream stream;
  SceneResult drawn = RunScene(s, g_benchScene, 2, &stream, NoFrame);
  g_player = Player{};
  g_player.bytes = &stream.bytes;
  s->Start("BENCHPLAYER");
  size_t blocks = win16::faults::LiveGlobalBlocks();
  for (auto _ : state) {
    SendMessage(g_player.window, kPlayNow, 0, 0);
    if (g_player.error) {
      std::string why = "the playback library refused the stream: " + std::to_string(g_player.error) +
                        " after chunks " + std::to_string(g_player.chunks);
      state.SkipWithError(why.c_str());
      break;
    }
    state.SetIterationTime(g_player.seconds);
  }
  state.counters["scene_s"] = g_benchScene;
  state.counters["draw_s"] = drawn.drawSeconds;
  state.counters["stream_bytes"] = double(stream.total);
  state.counters["chunks"] = double(stream.chunks);
  state.counters["leaked_blocks"] = double(win16::faults::LiveGlobalBlocks() - blocks);
  PostMessage(g_player.window, WM_CLOSE, 0, 0);
  s->RunUntilIdle();
}
BENCHMARK(BM_Replay)->UseManualTime()->Unit(benchmark::kMillisecond);

// The peak resident size of this process (VmHWM: unlike ru_maxrss it
// starts afresh at exec, so a parent's size does not show).
long PeakKiB() {
  std::ifstream in("/proc/self/status");
  std::string key;
  while (in >> key) {
    if (key == "VmHWM:") {
      long kib = 0;
      in >> kib;
      return kib;
    }
    in.ignore(1 << 12, '\n');
  }
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// ---- The fixed streams ------------------------------------------------------

// FNV-1a over the stream's bytes.
uint64_t Checksum(const std::vector<BYTE>& bytes) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (BYTE b : bytes) h = (h ^ b) * 0x100000001B3ull;
  return h;
}

// The streams of short scenes, as the record format fixes them. A change
// that alters one has to say why and take the new value from --verify=print.
struct FixedStream {
  int kinds;
  int mode;
  int depth;
  size_t bytes;
  uint64_t checksum;
};
constexpr double kFixedScene = 3;
constexpr double kFixedEditorScene = 14;
constexpr FixedStream kFixedStreams[] = {
#include "fixed_streams.inc"
};

int Verify(bool print) {
  const int kindSets[] = {kText | kShapes | kBlits | kScrolls, kMenus, kEditor};
  int failed = 0;
  for (int kinds : kindSets)
    for (int mode : {2, 0})
      for (int depth : {1, 4, 8, 24}) {
        g_depth = depth;
        g_kinds = kinds;
        Stream stream;
        {
          BenchSession s;
          // The editor's scene runs on to its menus and its dialog.
          RunScene(s, kinds == kEditor ? kFixedEditorScene : kFixedScene, mode, &stream, NoFrame);
        }
        const uint64_t sum = Checksum(stream.bytes);
        if (print) {
          std::printf("    {%d, %d, %d, %zu, 0x%016llXull},\n", kinds, mode, depth, stream.bytes.size(),
                      static_cast<unsigned long long>(sum));
          continue;
        }
        const FixedStream* want = nullptr;
        for (const FixedStream& f : kFixedStreams)
          if (f.kinds == kinds && f.mode == mode && f.depth == depth) want = &f;
        if (!want || want->bytes != stream.bytes.size() || want->checksum != sum) {
          std::fprintf(stderr, "stream of kinds %d, mode %d, %d bits per pixel: %zu bytes, checksum %016llX; kept: %s\n",
                       kinds, mode, depth, stream.bytes.size(), static_cast<unsigned long long>(sum),
                       want ? (std::to_string(want->bytes) + " bytes").c_str() : "none");
          ++failed;
        }
      }
  return failed ? 1 : 0;
}

std::string Flag(int& argc, char** argv, const char* name) {
  std::string bare = std::string("--") + name, prefix = bare + "=";
  for (int i = 1; i < argc; ++i)
    if (bare == argv[i] || std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0) {
      std::string v = bare == argv[i] ? "1" : argv[i] + prefix.size();
      for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
      --argc;
      return v;
    }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  win16::host::RegisterBuiltinTask("BENCHSCENE", &SceneMain);
  win16::host::RegisterBuiltinTask("BENCHEDITOR", &EditorMain);
  win16::host::RegisterBuiltinTask("BENCHRECORDER", &RecorderMain);
  win16::host::RegisterBuiltinTask("BENCHPLAYER", &PlayerMain);
  std::string scene = Flag(argc, argv, "scene"), frames = Flag(argc, argv, "frames");
  std::string streamFile = Flag(argc, argv, "stream"), replay = Flag(argc, argv, "replay");
  const bool once = !Flag(argc, argv, "once").empty();
  std::string kinds = Flag(argc, argv, "kinds"), mode = Flag(argc, argv, "mode");
  if (!kinds.empty()) {
    g_kinds = 0;
    const std::pair<const char*, int> names[] = {
        {"text", kText},     {"shapes", kShapes}, {"blits", kBlits},
        {"scrolls", kScrolls}, {"menus", kMenus},   {"editor", kEditor}};
    for (const auto& [name, bit] : names)
      if (kinds.find(name) != std::string::npos) g_kinds |= bit;
  }
  if (!scene.empty()) g_benchScene = std::stod(scene);
  std::string verify = Flag(argc, argv, "verify"), depth = Flag(argc, argv, "depth");
  if (!depth.empty()) g_depth = std::stoi(depth);
  if (!verify.empty()) return Verify(verify == "print");

  if (once || !replay.empty()) {
    BenchSession s;
    long before = PeakKiB();
    if (!replay.empty()) {
      g_player = Player{};
      g_player.file = replay;
      s->Start("BENCHPLAYER");
      SendMessage(g_player.window, kPlayNow, 0, 0);
      PostMessage(g_player.window, WM_CLOSE, 0, 0);
      s->RunUntilIdle();
      std::fprintf(stderr, "{\"peak_kib\": %ld, \"base_kib\": %ld, \"chunks\": %zu, \"error\": %u, \"cpu_s\": %g}\n",
                   PeakKiB(), before, g_player.chunks, g_player.error, g_player.seconds);
      return g_player.error ? 1 : 0;
    }
    Stream stream;
    stream.file = std::fopen(streamFile.empty() ? "/dev/null" : streamFile.c_str(), "wb");
    if (!stream.file) return 2;
    std::vector<BYTE> frame(size_t(kWidth) * kHeight + 1024);
    HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    size_t frameCount = 0;
    auto writeFrame = [&] {
      if (frames.empty()) return;
      // 8-bit indices, then the palette as 0xAARRGGBB words (ffmpeg's pal8).
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
          frame[size_t(y) * kWidth + size_t(x)] = BYTE(win16::display::ReadPhysical(x, y));
      PALETTEENTRY pal[256];
      GetSystemPaletteEntries(screen, 0, 256, pal);
      for (int i = 0; i < 256; ++i) {
        uint32_t v = 0xFF000000u | uint32_t(pal[i].peRed) << 16 | uint32_t(pal[i].peGreen) << 8 | pal[i].peBlue;
        std::memcpy(&frame[size_t(kWidth) * kHeight + size_t(i) * 4], &v, 4);
      }
      std::fwrite(frame.data(), 1, frame.size(), stdout);
      ++frameCount;
    };
    SceneResult r = RunScene(s, g_benchScene, mode.empty() ? 2 : std::stoi(mode), &stream, writeFrame);
    DeleteDC(screen);
    std::fclose(stream.file);
    std::fflush(stdout);
    std::fprintf(stderr,
                 "{\"scene_s\": %g, \"stream_bytes\": %zu, \"chunks\": %zu, \"frames\": %zu, \"peak_kib\": %ld, "
                 "\"base_kib\": %ld, \"wall_s\": %g, \"cpu_s\": %g, \"draw_s\": %g}\n",
                 g_benchScene, stream.total, stream.chunks, frameCount, PeakKiB(), before, r.wallSeconds, r.cpuSeconds,
                 r.drawSeconds);
    return 0;
  }

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
