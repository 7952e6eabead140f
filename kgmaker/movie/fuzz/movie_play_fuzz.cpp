// Opens arbitrary bytes as a movie in the movie document, plays it and runs
// a bounded number of play steps through the playback library: a damaged
// movie may be refused or play what it can, but it must not crash, read
// outside its items or leave the document unable to go.
//
// Input: one mode byte, then the movie bytes. Mode bit 0 stamps a valid
// signature and magic over the first 10 bytes, so the fuzzer gets past
// the header at once. Mode bit 1 ends the play inside the play loop by a
// message that deletes the document, which the loop must survive.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <framework/resources.h>

#include "library_binding.h"
#include "session_fixture.h"
#include "shell/app.h"
#include "stage.h"
#include "win16/display.h"
#include "win16/task.h"

namespace {

struct Setup {
  Setup() {
    // Files in memory keep the runs fast.
    struct stat st;
    if (stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode)) setenv("TMPDIR", "/dev/shm", 1);
    session = new win16::testing::TempSession;
    win16::display::Boot({320, 240, win16::display::Mode::Palette8});
    HINSTANCE res = LoadLibrary(session->InstallModule("KGMKRES.DLL", "C:\\KINO").c_str());
    AfxSetResourceHandle(res);
    HINSTANCE playback = LoadLibrary(session->InstallModule("KGRENDR1.DLL", "C:\\KINO").c_str());
    pfnStartPlay = StartPlayProc(GetProcAddress(playback, "STARTPLAY"));
    pfnStopPlay = StopPlayProc(GetProcAddress(playback, "STOPPLAY"));
    pfnPlayRecord = PlayRecordProc(GetProcAddress(playback, "PLAYRECORD"));
    pfnSetPlayWindowOrg = SetPlayWindowOrgProc(GetProcAddress(playback, "SETPLAYWINDOWORG"));
    pfnPlayBeginPaint = PlayPaintProc(GetProcAddress(playback, "PLAYBEGINPAINT"));
    pfnPlayEndPaint = PlayPaintProc(GetProcAddress(playback, "PLAYENDPAINT"));
    app = new CKGApp;
    host = session->Host("C:\\FUZZ.KGM");
  }
  win16::testing::TempSession* session;
  CKGApp* app;
  std::string host;
};

Setup& S() {
  static Setup* s = new Setup;
  return *s;
}

[[noreturn]] void Fail() { __builtin_trap(); }

constexpr UINT kDeleteStage = WM_USER + 1;

LRESULT CALLBACK DeleterProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kDeleteStage) {
    delete reinterpret_cast<CKGStage*>(lParam);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

HWND Deleter() {
  static HWND window = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = &DeleterProc;
    wc.lpszClassName = "FUZZDELETER";
    RegisterClass(&wc);
    return CreateWindow("FUZZDELETER", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
  }();
  return window;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Setup& s = S();
  if (size == 0) return 0;
  std::string movie(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] & 1) {
    if (movie.size() < 40) movie.resize(40, '\0');
    movie[0] = static_cast<char>(0x80);
    std::memcpy(&movie[1], "KGMOVv2.0", 9);
  }
  std::ofstream(s.host, std::ios::binary | std::ios::trunc) << movie;
  if (data[0] & 2) {
    auto* stage = new CKGStage;
    if (stage->OnOpenDocument("C:\\FUZZ.KGM")) {
      stage->OnPlay();
      for (int i = 0; i < 8 && stage->GetMovieSession().IsPlaying(); ++i) {
        win16::clock::Advance(25);
        stage->GetMovieSession().Step();
      }
    }
    if (stage->GetMovieSession().IsPlaying()) {
      PostMessage(Deleter(), kDeleteStage, 0, reinterpret_cast<LPARAM>(stage));
      stage->RunPlayLoop();
    } else {
      delete stage;
    }
    if (CKGStage::GetCurrent() || CKGStage::IsAlive()) Fail();
    return 0;
  }
  {
    CKGStage stage;
    if (stage.OnOpenDocument("C:\\FUZZ.KGM")) {
      stage.OnPlay();
      for (int i = 0; i < 64 && stage.GetMovieSession().IsPlaying(); ++i) {
        win16::clock::Advance(25);
        stage.GetMovieSession().Step();
      }
      stage.FlushPlayQueue();
      if (stage.GetSegmentDepth() != 1 || CKGStage::GetPlaybackWnd()) Fail();
    }
  }
  if (CKGStage::GetCurrent() || CKGStage::IsAlive()) Fail();
  return 0;
}
