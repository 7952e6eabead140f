// End to end: a scene drawn by a task of the session is recorded through
// KGCAPTR1, stamped and framed as a recording frames it, wrapped into a
// movie, opened by the movie document and played by its play loop; the
// playback window must show what the screen showed.
#include <gtest/gtest.h>

#include <cstring>

#include "capture_client.h"
#include "stage_fixture.h"
#include "win16/task.h"

namespace kg::movie::testing {
namespace {

// What the recording client collects: the stamped chunks up to and with
// the first screen grab, and those after it.
struct Recording {
  Bytes initial;
  Bytes stream;
  bool toStream = false;
  std::vector<DWORD> stamps;
};

Recording& Rec() {
  static Recording r;
  return r;
}

void OnChunk(LPVOID, LPBYTE chunk, WORD length, WORD) {
  if (length < 2) return;
  DWORD t = GetTickCount();
  Bytes& out = Rec().toStream ? Rec().stream : Rec().initial;
  BYTE stamp[4];
  std::memcpy(stamp, &t, 4);
  out.insert(out.end(), stamp, stamp + 4);
  out.insert(out.end(), chunk, chunk + length);
  if (Rec().toStream) Rec().stamps.push_back(t);
}

bool g_sceneDrawn = false;

LRESULT CALLBACK SceneProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  static int step = 0;
  switch (msg) {
    case WM_TIMER: {
      HDC dc = GetDC(hwnd);
      HBRUSH brush = CreateSolidBrush(RGB(40 * step, 0, 255 - 30 * step));
      RECT r{int16_t(10 + 20 * step), int16_t(10 + 12 * step), int16_t(60 + 20 * step), int16_t(50 + 12 * step)};
      FillRect(dc, &r, brush);
      DeleteObject(brush);
      Ellipse(dc, 150, 20 + 10 * step, 220, 60 + 10 * step);
      TextOut(dc, 10, 150, "Kinoglyph spelar", 16);
      ReleaseDC(hwnd, dc);
      if (++step == 6) {
        KillTimer(hwnd, 1);
        g_sceneDrawn = true;
      }
      return 0;
    }
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      step = 0;
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

int SceneTask() {
  WNDCLASS wc{};
  wc.lpfnWndProc = &SceneProc;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = "KGSCENE";
  RegisterClass(&wc);
  HWND w = CreateWindow("KGSCENE", "Scen", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 280, 200, 0, 0, 0, nullptr);
  UpdateWindow(w);
  SetTimer(w, 1, 150, nullptr);
  MSG m;
  while (GetMessage(&m, 0, 0, 0)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  return 0;
}

// Watches the play loop: once the movie holds at its end the screen is
// taken and the movie stopped, which ends the loop.
std::string g_replayed;
LRESULT CALLBACK WatchProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_TIMER) {
    CKGStage* stage = CKGStage::GetCurrent();
    if (stage && stage->GetPlayState() == 4) {
      win16::display::ReadScreenRgb(&g_replayed, false);
      stage->GetMovieSession().Stop();
    }
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

class MoviePlaybackTest : public StageTest {
 protected:
  static void Settle(DWORD ms) {
    win16::clock::Advance(ms);
    win16::kernel::RunUntilIdle();
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE | PM_NOYIELD)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
};

TEST_F(MoviePlaybackTest, ARecordedSceneReplaysIntoThePlaybackWindowAtItsStamps) {
  HINSTANCE capture = LoadLibrary(session.InstallModule("KGCAPTR1.DLL", "C:\\KINO").c_str());
  ASSERT_GT(capture, 32);
  StartRecordProc startRecord(GetProcAddress(capture, "STARTRECORD"));
  StopRecordProc stopRecord(GetProcAddress(capture, "STOPRECORD"));
  win16::Proc<void()> screenShot(GetProcAddress(capture, "SCREENSHOT"));
  FlushAlwaysProc setFlush(GetProcAddress(capture, "SETFLUSHALWAYS"));
  FlushAlwaysProc resetFlush(GetProcAddress(capture, "RESETFLUSHALWAYS"));
  ASSERT_TRUE(startRecord && stopRecord && screenShot && setFlush && resetFlush);

  Rec() = {};
  g_sceneDrawn = false;
  SetCursorPos(300, 230);
  CaptureClient client{nullptr, &OnChunk, nullptr, nullptr, 2};
  int16_t id = startRecord(&client);
  ASSERT_GT(id, 0);
  screenShot();
  Rec().toStream = true;
  HTASK task = win16::kernel::StartTask("KGSCENE", 0, &SceneTask);
  for (int i = 0; i < 100 && !g_sceneDrawn; ++i) Settle(55);
  ASSERT_TRUE(g_sceneDrawn);
  Settle(200);
  setFlush();
  resetFlush();
  std::string expected;
  win16::display::ReadScreenRgb(&expected, true);
  stopRecord(id);
  FreeLibrary(capture);
  HWND scene = FindWindow("KGSCENE", nullptr);
  PostMessage(scene, WM_CLOSE, 0, 0);
  Settle(0);
  (void)task;
  // Without the replay the screen no longer shows the scene.
  std::string before;
  win16::display::ReadScreenRgb(&before, true);
  ASSERT_NE(before, expected);
  ASSERT_FALSE(Rec().initial.empty());
  ASSERT_GE(Rec().stamps.size(), 6u);

  const DWORD first = Rec().stamps.front();
  const DWORD length = Rec().stamps.back() - first + 100;
  PictureClipHeader clip;
  clip.endAction = CLIP_ACTION_PAUSE;
  Put(PictureMovie(Rec().initial, Rec().stream, length, clip));

  ASSERT_TRUE(Stage().OnOpenDocument(kPath));
  WNDCLASS wc{};
  wc.lpfnWndProc = &WatchProc;
  wc.lpszClassName = "KGWATCH";
  RegisterClass(&wc);
  HWND watch = CreateWindow("KGWATCH", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
  SetTimer(watch, 1, 50, nullptr);
  g_replayed.clear();
  Stage().OnPlay();
  ASSERT_NE(CKGStage::GetPlaybackWnd(), nullptr);
  const DWORD start = win16::clock::Now();
  Stage().RunPlayLoop();
  DestroyWindow(watch);

  ASSERT_FALSE(g_replayed.empty());
  EXPECT_TRUE(g_replayed == expected) << "the replay differs from the recorded screen";
  // Every stream record went to the library no earlier than its stamp
  // and within a pass of it.
  std::vector<PlayedRecord> played = Spy().played;
  ASSERT_GE(played.size(), Rec().stamps.size());
  size_t offset = played.size() - Rec().stamps.size();
  for (size_t i = 0; i < Rec().stamps.size(); ++i) {
    DWORD due = Rec().stamps[i] - first;
    EXPECT_GE(played[offset + i].movieTime, due) << i;
    EXPECT_LE(played[offset + i].movieTime, due + 2) << i;
  }
  EXPECT_GE(win16::clock::Now() - start, length - 100);

  // Played again with every record taking 200 ms, passes end at the time
  // slice and the replay falls behind its stamps, yet ends on the same
  // picture.
  ASSERT_TRUE(Stage().OnOpenDocument(kPath));
  watch = CreateWindow("KGWATCH", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
  SetTimer(watch, 1, 50, nullptr);
  g_replayed.clear();
  Spy().played.clear();
  Spy().advancePerRecord = 200;
  Stage().OnPlay();
  Stage().RunPlayLoop();
  DestroyWindow(watch);
  Spy().advancePerRecord = 0;
  EXPECT_EQ(Spy().played.size(), played.size());
  EXPECT_GT(Spy().played.back().movieTime, played.back().movieTime);
  EXPECT_TRUE(g_replayed == expected) << "the sliced replay differs from the recorded screen";
}

}  // namespace
}  // namespace kg::movie::testing
