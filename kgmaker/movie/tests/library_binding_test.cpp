// Binding the playback, capture and sound libraries by name: all 21 entries
// against the real libraries, one box naming the full path of a library
// that is damaged, nothing bound without wave devices, and a sound toolkit
// that does not load.
#include <string>
#include <vector>

#include <win16/dialogs.h>
#include <win16/mmsystem.h>

#include "library_binding.h"
#include "module_loader.h"
#include "program_fixture.h"

namespace kg::movie::testing {
namespace {

using SetTraceProc = win16::Proc<void(std::string*)>;

// Binding fills global procedure pointers and the module table, which outlive a test. The tests
// therefore compare three views of the same state: the pointers, the table's loaded marks, and
// what the system says about the module.
class LibraryBindingTest : public ProgramTest {
 protected:
  void TearDown() override {
    // Unbinding comes first, so a test that stopped halfway leaves no pointers into a library for
    // the next one. Only then is the test's own load released.
    UnbindSoundLibrary();
    UnbindPlaybackAndCaptureLibraries();
    if (traced) FreeLibrary(traced);
    ProgramTest::TearDown();
  }
  void InstallAll() {
    session.InstallModule("KGRENDR1.DLL", "C:\\KINO");
    session.InstallModule("KGCAPTR1.DLL", "C:\\KINO");
    session.InstallModule("KGSOUND1.DLL", "C:\\KINO");
  }
  // Loads a stand-in first, so that its trace records the binder's calls.
  void Trace(const char* dosPath) {
    // This extra load also keeps the module in memory after the binder lets go, so a usage count
    // of 1 later proves that the binder released its own load.
    traced = LoadLibrary(dosPath);
    // LoadLibrary reports failure by a value of 32 or less, so comparing with zero would not do.
    ASSERT_GT(traced, 32);
    // The library keeps the pointer and appends to the string on later calls, so it has to be a
    // member that lives as long as the test.
    SetTraceProc(GetProcAddress(traced, "FAKESETTRACE"))(&trace);
  }
  // The order counts, because the lists are compared position by position: six playback entries,
  // then five capture entries.
  static std::vector<DWORD> PlaybackAndCapture() {
    return {pfnStartPlay.Address(),   pfnStopPlay.Address(),        pfnPlayRecord.Address(),
            pfnSetPlayWindowOrg.Address(), pfnPlayBeginPaint.Address(), pfnPlayEndPaint.Address(),
            pfnStartRecord.Address(), pfnStopRecord.Address(),      pfnScreenShot.Address(),
            pfnResetFlushAlways.Address(), pfnSetFlushAlways.Address()};
  }
  static std::vector<DWORD> Sound() {
    return {pfnLoadSndToolkit.Address(),  pfnUnloadSndToolkit.Address(), pfnRecordSndFile.Address(),
            pfnPlaySndFile.Address(),     pfnPauseSndFile.Address(),     pfnContinueSndFile.Address(),
            pfnStopSndFile.Address(),     pfnProcessFAVMessage.Address(), pfnDoSndPrefs.Address(),
            pfnCanPlaySnd.Address()};
  }
  // Looks each name up afresh in the loaded module, independently of the binder, so two pointers
  // bound the wrong way round would be noticed.
  static std::vector<DWORD> Exports(const char* module, std::vector<const char*> names) {
    std::vector<DWORD> out;
    HMODULE h = GetModuleHandle(module);
    for (const char* name : names) out.push_back(GetProcAddress(h, name).address);
    return out;
  }
  static bool AllNull(const std::vector<DWORD>& entries) {
    for (DWORD e : entries)
      if (e) return false;
    return true;
  }

  HINSTANCE traced = 0;
  std::string trace;
};

TEST_F(LibraryBindingTest, TheRealLibrariesBindAllTwentyOneNames) {
  InstallAll();
  ASSERT_TRUE(BindPlaybackAndCaptureLibraries());
  ASSERT_TRUE(BindSoundLibrary());
  EXPECT_TRUE(soundBound);
  std::vector<DWORD> expected = Exports(
      "KGRENDR1", {"STARTPLAY", "STOPPLAY", "PLAYRECORD", "SETPLAYWINDOWORG", "PLAYBEGINPAINT", "PLAYENDPAINT"});
  for (DWORD e : Exports("KGCAPTR1", {"STARTRECORD", "STOPRECORD", "SCREENSHOT", "RESETFLUSHALWAYS",
                                      "SETFLUSHALWAYS"}))
    expected.push_back(e);
  EXPECT_EQ(PlaybackAndCapture(), expected);
  EXPECT_EQ(Sound(), Exports("KGSOUND1", {"LOADSNDTOOLKIT", "UNLOADSNDTOOLKIT", "RECORDSNDFILE",
                                          "PLAYSNDFILE", "PAUSESNDFILE", "CONTINUESNDFILE",
                                          "STOPSNDFILE", "PROCESSFAVMESSAGE", "DOSNDPREFS",
                                          "CANPLAYSND"}));
  // Needed besides the comparison above, where an entry missing on both sides would pass as 0
  // equal to 0.
  for (DWORD e : expected) EXPECT_NE(e, 0u);
  for (int n : {MODULE_SOUND, MODULE_PLAYBACK, MODULE_CAPTURE}) EXPECT_TRUE(IsModuleLoaded(n)) << n;
  EXPECT_TRUE(Boxes().empty());

  UnbindSoundLibrary();
  EXPECT_FALSE(soundBound);
  EXPECT_TRUE(AllNull(Sound()));
  EXPECT_FALSE(IsModuleLoaded(MODULE_SOUND));
  // Nobody else holds the library here, so a released load means that it has left memory
  // altogether.
  EXPECT_EQ(GetModuleHandle("KGSOUND1"), 0);
  UnbindSoundLibrary();  // a second time: nothing
  UnbindPlaybackAndCaptureLibraries();
  EXPECT_TRUE(AllNull(PlaybackAndCapture()));
  EXPECT_EQ(GetModuleHandle("KGRENDR1"), 0);
  EXPECT_EQ(GetModuleHandle("KGCAPTR1"), 0);
}

TEST_F(LibraryBindingTest, ASoundLibraryLackingAnEntryIsUnboundWithOneBox) {
  InstallAll();
  Place("C:\\KINO\\KGSOUND1.DLL", "SNDNOCAN.DLL");
  Trace("C:\\KINO\\KGSOUND1.DLL");
  // The answer is queued beforehand because the box opens and must be closed inside the bind call.
  win16::user::AnswerNextBox(IDOK);
  EXPECT_FALSE(BindSoundLibrary());
  EXPECT_FALSE(soundBound);
  EXPECT_TRUE(AllNull(Sound()));
  EXPECT_FALSE(IsModuleLoaded(MODULE_SOUND));
  EXPECT_EQ(GetModuleUsage(traced), 1);  // only the test's own load is left
  EXPECT_EQ(trace, "");                   // the toolkit was never started
  EXPECT_EQ(Boxes(), std::vector<Box>{BinderBox("C:\\KINO\\KGSOUND1.DLL")});
}

TEST_F(LibraryBindingTest, ADamagedCaptureLibraryUnbindsThePlaybackLibraryToo) {
  InstallAll();
  // A different library under the capture library's name plays the damaged copy.
  Place("C:\\KINO\\KGCAPTR1.DLL", "SVCODEC.DLL");
  win16::user::AnswerNextBox(IDOK);
  EXPECT_FALSE(BindPlaybackAndCaptureLibraries());
  // The two libraries are bound together or not at all: the playback pointers are null as well,
  // although that library is intact.
  EXPECT_TRUE(AllNull(PlaybackAndCapture()));
  EXPECT_FALSE(IsModuleLoaded(MODULE_PLAYBACK));
  EXPECT_FALSE(IsModuleLoaded(MODULE_CAPTURE));
  EXPECT_EQ(GetModuleHandle("KGRENDR1"), 0);
  EXPECT_EQ(Boxes(), std::vector<Box>{BinderBox("C:\\KINO\\KGCAPTR1.DLL")});
}

TEST_F(LibraryBindingTest, AMissingPlaybackLibraryIsReportedByTheLoaderAndTheBinder) {
  session.InstallModule("KGCAPTR1.DLL", "C:\\KINO");
  // Two answers, because this failure brings up two boxes in a row.
  win16::user::AnswerNextBox(IDOK);
  win16::user::AnswerNextBox(IDOK);
  EXPECT_FALSE(BindPlaybackAndCaptureLibraries());
  // Both boxes stand: the loader's names the file, the binder's the path
  // it has, here only the bare name.
  EXPECT_EQ(Boxes(), (std::vector<Box>{LoaderBox("KGRENDR1.DLL"), BinderBox("KGRENDR1.DLL")}));
  // The capture library is present and intact but must not stay loaded without its partner.
  EXPECT_FALSE(IsModuleLoaded(MODULE_CAPTURE));
  EXPECT_TRUE(AllNull(PlaybackAndCapture()));
}

TEST_F(LibraryBindingTest, WithoutWaveDevicesNothingIsBoundAndStartUpGoesOn) {
  InstallAll();
  win16::mmsystem::SetBackend(win16::mmsystem::Backend::None);
  // Success here means only that start-up may continue. Whether the sound entries can be called is
  // told by soundBound, which stays false.
  EXPECT_TRUE(BindSoundLibrary());
  EXPECT_FALSE(soundBound);
  EXPECT_TRUE(AllNull(Sound()));
  EXPECT_FALSE(IsModuleLoaded(MODULE_SOUND));
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(LibraryBindingTest, AToolkitThatDoesNotLoadTakesTheFailurePath) {
  InstallAll();
  Place("C:\\KINO\\KGSOUND1.DLL", "SNDNOLOAD.DLL");
  Trace("C:\\KINO\\KGSOUND1.DLL");
  win16::user::AnswerNextBox(IDOK);
  // All entries are present this time, and the failure comes from the toolkit's own start. The
  // pointers must be cleared again even though each of them was found.
  EXPECT_FALSE(BindSoundLibrary());
  EXPECT_FALSE(soundBound);
  EXPECT_TRUE(AllNull(Sound()));
  EXPECT_FALSE(IsModuleLoaded(MODULE_SOUND));
  EXPECT_EQ(trace, "LoadSndToolkit\n");  // never unloaded: it never loaded
  EXPECT_EQ(Boxes(), std::vector<Box>{BinderBox("C:\\KINO\\KGSOUND1.DLL")});
}

TEST_F(LibraryBindingTest, UnbindingTheSoundLibraryUnloadsItsToolkit) {
  InstallAll();
  Place("C:\\KINO\\KGSOUND1.DLL", "SNDQUIET.DLL");
  Trace("C:\\KINO\\KGSOUND1.DLL");
  ASSERT_TRUE(BindSoundLibrary());
  EXPECT_TRUE(soundBound);
  UnbindSoundLibrary();
  UnbindSoundLibrary();
  // One unload line for two unbind calls: the second finds nothing bound and does not reach the
  // library.
  EXPECT_EQ(trace, "LoadSndToolkit\nUnloadSndToolkit\n");
  EXPECT_EQ(GetModuleUsage(traced), 1);
}

}  // namespace
}  // namespace kg::movie::testing
