// The hidden "Panel" window: TimeSlice from WIN.INI, the window itself, a
// sound played through the real KGSOUND1 and the file back end with the
// window as notify window, and a close while the sound is busy, also
// against a sound library that never reports.
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <win16/dialogs.h>
#include <win16/mmsystem.h>

#include "library_binding.h"
#include "module_loader.h"
#include "program_fixture.h"
#include "session.h"
#include "sound_panel.h"

namespace kg::movie::testing {
namespace {

using SetTraceProc = win16::Proc<void(std::string*)>;

constexpr char kSound[] = "C:\\TEMP\\TAKE.SND";

class SoundPanelTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    output = session.Root() + "/played.wav";
    win16::mmsystem::SetOutputFile(output);
  }
  void TearDown() override {
    panel.reset();
    UnbindSoundLibrary();
    soundBusy = FALSE;
    if (traced) FreeLibrary(traced);
    ProgramTest::TearDown();
  }
  void Bind(const char* builtFile = "KGSOUND1.DLL") {
    if (std::string(builtFile) == "KGSOUND1.DLL") {
      session.InstallModule(builtFile, "C:\\KINO");
    } else {
      Place("C:\\KINO\\KGSOUND1.DLL", builtFile);
      traced = LoadLibrary("C:\\KINO\\KGSOUND1.DLL");
      ASSERT_GT(traced, 32);
      SetTraceProc(GetProcAddress(traced, "FAKESETTRACE"))(&trace);
    }
    ASSERT_TRUE(BindSoundLibrary());
    ASSERT_TRUE(soundBound);
  }
  void MakePanel(CKGMovieSession* session = nullptr) {
    panel = std::make_unique<CKGSoundPanelWnd>(session);
    ASSERT_TRUE(IsWindow(panel->GetHandle()));
  }
  // Starts a sound the way a sound chunk does.
  void Play(const std::string& samples) {
    session.WriteFile(kSound, samples);
    SoundFormat format{11025, 8, 1, SOUND_COMPRESSION_NONE};
    ASSERT_EQ(pfnPlaySndFile(kSound, 0, DWORD(samples.size()), format, panel->GetHandle(), nullptr, 0), 0);
    soundBusy = TRUE;
  }
  // One step of the message loop: the clock moves on, then every message
  // waiting is dispatched, but a close only once per step, since it may
  // post itself again.
  void Step(DWORD ms) {
    win16::clock::Advance(ms);
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE | PM_NOYIELD)) {
      if (m.message == WM_CLOSE) ++closes;
      DispatchMessage(&m);
      if (m.message == WM_CLOSE) break;
    }
  }
  bool ClosePending() {
    MSG m;
    return PeekMessage(&m, panel->GetHandle(), WM_CLOSE, WM_CLOSE, PM_NOREMOVE | PM_NOYIELD);
  }
  // Steps until the sound is no longer busy; false when it stays busy.
  bool RunUntilQuiet(DWORD limit, DWORD step = 10) {
    for (DWORD t = 0; t < limit && soundBusy; t += step) Step(step);
    return !soundBusy;
  }
  // What the output back end played: its WAVE file's data chunk.
  std::string Played() const {
    std::ifstream wav(output, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(wav)), std::istreambuf_iterator<char>());
    return all.size() >= 44 ? all.substr(44) : std::string();
  }

  std::unique_ptr<CKGSoundPanelWnd> panel;
  std::string output;
  HINSTANCE traced = 0;
  std::string trace;
  int closes = 0;
};

TEST_F(SoundPanelTest, TimeSliceComesFromWinIniWithinItsBounds) {
  struct Case {
    const char* line;
    DWORD slice;
  } cases[] = {
      {"", 100},          {"TimeSlice=250\r\n", 250},     {"TimeSlice=0\r\n", 100},
      {"TimeSlice=10000\r\n", 10000}, {"TimeSlice=10001\r\n", 100}, {"TimeSlice=65535\r\n", 100},
      {"TimeSlice=1\r\n", 1},
  };
  for (const Case& c : cases) {
    session.WriteFile("C:\\WINDOWS\\WIN.INI", std::string("[QWIX]\r\n") + c.line);
    timeSlice = 12345;
    CKGSoundPanelWnd w(nullptr);
    EXPECT_EQ(timeSlice, c.slice) << c.line;
  }
}

TEST_F(SoundPanelTest, AHiddenOneByOnePanelWindowWithoutParent) {
  MakePanel();
  HWND h = panel->GetHandle();
  char name[32] = {};
  GetClassName(h, name, sizeof name);
  EXPECT_STREQ(name, "Panel");
  EXPECT_EQ(GetWindowTextLength(h), 0);
  EXPECT_EQ(DWORD(GetWindowLong(h, GWL_STYLE)) & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE),
            DWORD(WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX));
  RECT r;
  GetWindowRect(h, &r);
  EXPECT_EQ(r.right - r.left, 1);
  EXPECT_EQ(r.bottom - r.top, 1);
  EXPECT_EQ(GetParent(h), 0);
  // Painting validates; other messages go to the class procedure.
  InvalidateRect(h, nullptr, TRUE);
  UpdateWindow(h);
  RECT update;
  EXPECT_FALSE(GetUpdateRect(h, &update, FALSE));
  SetWindowText(h, "x");
  EXPECT_EQ(GetWindowTextLength(h), 1);
  // A close with no sound busy neither closes the window nor comes back.
  SendMessage(h, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(h));
  EXPECT_FALSE(ClosePending());
}

TEST_F(SoundPanelTest, TheWindowRelaysTheSoundLibrarysMessagesWhileBusy) {
  Bind();
  MakePanel();
  std::string samples(11025, '\0');
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = char(i % 199);
  Play(samples);
  ASSERT_TRUE(RunUntilQuiet(5000));
  // The library refilled and closed its device only through the messages
  // the window handed on.
  EXPECT_EQ(Played(), samples);
  EXPECT_TRUE(soundBound);
}

TEST_F(SoundPanelTest, SoundDoneWithAnotherWParamChangesNothing) {
  MakePanel();
  soundBusy = TRUE;
  SendMessage(panel->GetHandle(), WM_SOUND_DONE, 1, 0);
  EXPECT_TRUE(soundBusy);
  SendMessage(panel->GetHandle(), WM_SOUND_DONE, 0, 0);
  EXPECT_FALSE(soundBusy);
  // A session that is not playing keeps its sound track as it is.
  CKGMovieSession idle;
  CKGSoundPanelWnd withSession(&idle);
  soundBusy = TRUE;
  SendMessage(withSession.GetHandle(), WM_SOUND_DONE, 0, 0);
  EXPECT_FALSE(soundBusy);
}

TEST_F(SoundPanelTest, ACloseWhileTheSoundPlaysRepeatsUntilTheSoundEnds) {
  Bind();
  MakePanel();
  Play(std::string(11025 / 2, '\x80'));  // half a second
  PostMessage(panel->GetHandle(), WM_CLOSE, 0, 0);
  ASSERT_TRUE(RunUntilQuiet(3000));
  EXPECT_GT(closes, 10);
  Step(10);
  EXPECT_FALSE(ClosePending());
  EXPECT_TRUE(IsWindow(panel->GetHandle()));
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(SoundPanelTest, ACloseGivesUpOnALibraryThatNeverReports) {
  Bind("SNDQUIET.DLL");
  MakePanel();
  Play("quiet");
  trace.clear();
  win16::user::AnswerNextBox(IDOK);
  DWORD start = win16::clock::Now();
  PostMessage(panel->GetHandle(), WM_CLOSE, 0, 0);
  DWORD gaveUp = 0;
  for (DWORD t = 0; t < 8000 && soundBusy; t += 100) {
    Step(100);
    if (!soundBusy) gaveUp = win16::clock::Now() - start;
  }
  EXPECT_FALSE(soundBusy);
  EXPECT_GE(gaveUp, CKGSoundPanelWnd::kCloseWaitLimit);
  EXPECT_LE(gaveUp, CKGSoundPanelWnd::kCloseWaitLimit + 200);
  EXPECT_EQ(trace, "StopSndFile\n");
  Box driver{"Kan ej f\xE5 tillg\xE5ng till ljuddrivrutiner/ljudkort.\n\n"
             "Se till att ljudutrustningen \xE4r kopplad p\xE5 r\xE4tt s\xE4tt till "
             "datorn  och att den \xE4r p\xE5slagen. Anv\xE4nd kontrollpanelen i "
             "Kinoglyph f\xF6r att aktivera ljudet n\xE4r felet \xE4r avhj\xE4lpt.",
             "", MB_OK};
  EXPECT_EQ(Boxes(), std::vector<Box>{driver});
  Step(100);
  EXPECT_FALSE(ClosePending());
  EXPECT_TRUE(IsWindow(panel->GetHandle()));
}

TEST_F(SoundPanelTest, DeletingThePanelUnbindsTheSoundLibrary) {
  Bind("SNDQUIET.DLL");
  MakePanel();
  HWND h = panel->GetHandle();
  trace.clear();
  panel.reset();
  EXPECT_FALSE(IsWindow(h));
  EXPECT_FALSE(soundBound);
  EXPECT_EQ(pfnPlaySndFile, nullptr);
  EXPECT_FALSE(IsModuleLoaded(MODULE_SOUND));
  EXPECT_EQ(trace, "UnloadSndToolkit\n");
}

}  // namespace
}  // namespace kg::movie::testing
