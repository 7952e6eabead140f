// What KGMAKER calls in its neighbouring libraries, checked against the
// built modules: every entry found by the mixed-case name the program
// uses, the sound library starting with 1, the compression library
// refusing a pair it cannot convert, the hot-key filter's twelve entries.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <win16.h>

#include "session_fixture.h"
#include "svcodec/svcodec.h"

namespace {

class LibraryContractTest : public win16::testing::SessionTest {
 protected:
  HINSTANCE Load(const std::string& file) {
    HINSTANCE h = LoadLibrary(session.InstallModule(file, "C:\\KINOGLYPH").c_str());
    EXPECT_GT(h, 32) << file;
    return h;
  }
  static void ExpectEntries(HINSTANCE library, std::initializer_list<const char*> names) {
    for (const char* name : names) EXPECT_TRUE(GetProcAddress(library, name)) << name;
  }
};

TEST_F(LibraryContractTest, TheSoundLibraryAnswersTheProgramsNamesAndStarts) {
  HINSTANCE sound = Load("KGSOUND1.DLL");
  ExpectEntries(sound, {"LoadSndToolkit", "UnloadSndToolkit", "RecordSndFile", "PlaySndFile",
                        "PauseSndFile", "ContinueSndFile", "StopSndFile", "ProcessFAVMessage",
                        "DoSndPrefs", "CanPlaySnd"});
  auto load = win16::Proc<BOOL()>(GetProcAddress(sound, "LoadSndToolkit"));
  auto unload = win16::Proc<void()>(GetProcAddress(sound, "UnloadSndToolkit"));
  EXPECT_EQ(load(), 1);
  unload();
  FreeLibrary(sound);
}

TEST_F(LibraryContractTest, TheCompressionLibraryConvertsOnlyTheSupportedPairs) {
  HINSTANCE codec = Load("SVCODEC.DLL");
  ExpectEntries(codec, {"svInitConversion", "svConvert", "svFree"});
  auto init = SvInitConversionProc(GetProcAddress(codec, "svInitConversion"));
  auto free = SvFreeProc(GetProcAddress(codec, "svFree"));
  // Format records as the entries read them: tag, channels, rate, bytes
  // per second, block, bits, extra size, samples per block.
  struct Format {
    WORD tag, channels;
    DWORD rate, bytesPerSecond;
    WORD block, bits, extra, samplesPerBlock;
  };
  Format pcm{1, 1, 11025, 11025, 1, 8, 0, 0};
  Format ima{17, 1, 11025, 5588, 256, 4, 2, 505};
  Format pcm22{1, 1, 22050, 22050, 1, 8, 0, 0};
  struct Case {
    Format* from;
    UINT fromSize;
    Format* to;
    UINT toSize;
    bool supported;
  };
  const Case cases[] = {
      {&pcm, 16, &ima, 20, true},
      {&ima, 20, &pcm, 16, true},
      {&pcm22, 16, &ima, 20, false},  // only 11025 samples a second
      {&pcm, 13, &ima, 20, false},    // a record too short
  };
  for (const Case& c : cases) {
    DWORD conversion = init(c.from, c.fromSize, c.to, c.toSize);
    EXPECT_EQ(conversion != 0, c.supported) << c.from->rate << " " << c.fromSize;
    if (conversion) free(conversion);
  }
  FreeLibrary(codec);
}

TEST_F(LibraryContractTest, TheHotKeyFilterHasItsTwelveEntries) {
  HINSTANCE keys = Load("KGKEYS01.DLL");
  ExpectEntries(keys, {"HKSetRecordingState", "HKSetHandlingState", "HKSetWindowHandle",
                       "HKSetOldKbdHook", "HKSetRecHotkey", "HKSetStopHotkey", "HKSetLogoHotkey",
                       "HKSetClearHotkey", "HKSetPrevHotkey", "HKSetNextHotkey",
                       "HKSetRecCtrlEnabled", "HKKeyboardFilter"});
  // Each setter hands back what it stored (the ALT flag for the keys).
  auto rec = win16::Proc<int(int, int)>(GetProcAddress(keys, "HKSetRecHotkey"));
  EXPECT_EQ(rec(VK_F12, 1), 1);
  auto handling = win16::Proc<int(int)>(GetProcAddress(keys, "HKSetHandlingState"));
  EXPECT_EQ(handling(0), 0);
  FreeLibrary(keys);
}

}  // namespace
