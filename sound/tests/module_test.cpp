// KGSOUND1.DLL as KGMAKER binds it: names ignoring case, ordinals, entry.
#include "sound_fixture.h"

namespace kgsound::testing {
namespace {

class ModuleTest : public win16::testing::SessionTest {};

TEST_F(ModuleTest, ExportsBindByNameAndOrdinal) {
  std::string path = session.InstallModule("KGSOUND1.DLL", "C:\\KINOGLYPH");
  HINSTANCE lib = LoadLibrary(path.c_str());
  ASSERT_GT(lib, 32);
  for (const char* name : {"LoadSndToolkit", "UnloadSndToolkit", "RecordSndFile", "PlaySndFile",
                           "PauseSndFile", "ContinueSndFile", "StopSndFile", "ProcessFAVMessage",
                           "DoSndPrefs", "CanPlaySnd", "GetSndPos", "NormalizeSampleRate",
                           "SndPrefsProc"})
    EXPECT_TRUE(GetProcAddress(lib, name)) << name;
  const std::pair<WORD, const char*> ordinals[] = {
      {1, "WEP"},           {2, "CANPLAYSND"},      {3, "LIBMAIN"},           {4, "PLAYSNDFILE"},
      {5, "STOPSNDFILE"},   {7, "DOSNDPREFS"},      {8, "NORMALIZESAMPLERATE"}, {9, "SNDPREFSPROC"},
      {10, "CONTINUESNDFILE"}, {11, "UNLOADSNDTOOLKIT"}, {12, "RECORDSNDFILE"}, {13, "GETSNDPOS"},
      {14, "PAUSESNDFILE"}, {15, "PROCESSFAVMESSAGE"}, {16, "LOADSNDTOOLKIT"}};
  for (auto [ordinal, name] : ordinals)
    EXPECT_EQ(GetProcAddress(lib, MAKEINTRESOURCE(ordinal)), GetProcAddress(lib, name)) << name;

  win16::Proc<BOOL()> load(GetProcAddress(lib, "LoadSndToolkit"));
  win16::Proc<WORD(UINT, WPARAM, LPARAM)> process(GetProcAddress(lib, "ProcessFAVMessage"));
  win16::Proc<WORD(WORD)> normalize(GetProcAddress(lib, "NormalizeSampleRate"));
  win16::Proc<void()> unload(GetProcAddress(lib, "UnloadSndToolkit"));
  EXPECT_EQ(process(MM_WOM_DONE, 0, 0), 1);  // not loaded yet
  EXPECT_TRUE(load());
  EXPECT_EQ(process(0x000F, 0, 0), 1);
  EXPECT_EQ(process(MM_WOM_DONE, 0, 0), 0);
  EXPECT_EQ(normalize(22100), 22050);
  unload();
  FreeLibrary(lib);
}

}  // namespace
}  // namespace kgsound::testing
