// KGSOUND1.DLL as KGMAKER binds it: names ignoring case, ordinals, entry.
#include <set>

#include "sound_fixture.h"

namespace kgsound::testing {
namespace {

// Built on the plain session rather than SoundTest, so the tests reach the library only through
// its module handle, exports and resources.
class ModuleTest : public win16::testing::SessionTest {};

TEST_F(ModuleTest, ExportsBindByNameAndOrdinal) {
  std::string path = session.InstallModule("KGSOUND1.DLL", "C:\\KINOGLYPH");
  HINSTANCE lib = LoadLibrary(path.c_str());
  // In 16-bit Windows a failed LoadLibrary returns a small error number, not null, so a usable
  // handle has to be above 32.
  ASSERT_GT(lib, 32);
  for (const char* name : {"LoadSndToolkit", "UnloadSndToolkit", "RecordSndFile", "PlaySndFile",
                           "PauseSndFile", "ContinueSndFile", "StopSndFile", "ProcessFAVMessage",
                           "DoSndPrefs", "CanPlaySnd", "GetSndPos", "NormalizeSampleRate",
                           "SndPrefsProc"})
    EXPECT_TRUE(GetProcAddress(lib, name)) << name;
  // Number 6 is left out of the sequence. WEP and LIBMAIN are looked up only here, and the
  // capitals differ from the mixed case used above, which the lookup has to ignore.
  const std::pair<WORD, const char*> ordinals[] = {
      {1, "WEP"},           {2, "CANPLAYSND"},      {3, "LIBMAIN"},           {4, "PLAYSNDFILE"},
      {5, "STOPSNDFILE"},   {7, "DOSNDPREFS"},      {8, "NORMALIZESAMPLERATE"}, {9, "SNDPREFSPROC"},
      {10, "CONTINUESNDFILE"}, {11, "UNLOADSNDTOOLKIT"}, {12, "RECORDSNDFILE"}, {13, "GETSNDPOS"},
      {14, "PAUSESNDFILE"}, {15, "PROCESSFAVMESSAGE"}, {16, "LOADSNDTOOLKIT"}};
  for (auto [ordinal, name] : ordinals) {
    // MAKEINTRESOURCE puts the number in the low word of a pointer whose high word is zero, which
    // marks it as an ordinal and not a name.
    FARPROC byOrdinal = GetProcAddress(lib, MAKEINTRESOURCE(ordinal));
    // Checked before the comparison, since two failed lookups would both be null and compare
    // equal.
    EXPECT_TRUE(byOrdinal) << name;
    EXPECT_EQ(byOrdinal, GetProcAddress(lib, name)) << name;
  }

  // GetProcAddress gives an untyped address, so each signature here must match the exported
  // function.
  win16::Proc<BOOL()> load(GetProcAddress(lib, "LoadSndToolkit"));
  win16::Proc<WORD(UINT, WPARAM, LPARAM)> process(GetProcAddress(lib, "ProcessFAVMessage"));
  win16::Proc<WORD(WORD)> normalize(GetProcAddress(lib, "NormalizeSampleRate"));
  win16::Proc<void()> unload(GetProcAddress(lib, "UnloadSndToolkit"));
  // A result of 1 means the message was not taken. Before loading that holds even for a device
  // message; afterwards MM_WOM_DONE gives 0, while 0x000F, which is no device message, still gives
  // 1.
  EXPECT_EQ(process(MM_WOM_DONE, 0, 0), 1);  // not loaded yet
  EXPECT_TRUE(load());
  EXPECT_EQ(process(0x000F, 0, 0), 1);
  EXPECT_EQ(process(MM_WOM_DONE, 0, 0), 0);
  EXPECT_EQ(normalize(22100), 22050);
  unload();
  FreeLibrary(lib);
}

TEST_F(ModuleTest, ErrorTextsAreTheLibrarysStrings) {
  HINSTANCE lib = LoadLibrary(session.InstallModule("KGSOUND1.DLL", "C:\\KINOGLYPH").c_str());
  ASSERT_GT(lib, 32);
  char text[256];
  // The match is byte for byte, including the double space before "kopplad". Accented letters are
  // single bytes of the Windows code page, and a hex escape runs on through any hex digit after
  // it, so the next character must not be one.
  const std::pair<UINT, const char*> strings[] = {
      {1, "Mervo Kinoglyph Ljudbibliotek"},
      {65515, "Saknar meddelandef\xF6nster."},
      {65516, "Ljudtillbeh\xF6ren har inte blivit laddade."},
      {65521, "Kunde inte f\xE5 tillg\xE5ng ljuddrivrutinerna eller ljudutrustningen.\n\nKontrollera att "
              "din ljudutrustning \xE4r  kopplad p\xE5 r\xE4tt s\xE4tt till din PC samt p\xE5slagen."},
      {65525, "Felaktig l\xE4ngd"},
      {65535, "Maskin anv\xE4nds inte i reall\xE4ge."},
  };
  for (auto [id, expected] : strings) {
    LoadString(lib, id, text, sizeof text);
    EXPECT_STREQ(text, expected) << id;
  }
  // The error texts fill 65515 to 65535 without a gap. The counter is a DWORD because a 16-bit one
  // would wrap from 65535 to 0 and never end the loop.
  for (DWORD id = 65515; id <= 65535; ++id) EXPECT_GT(LoadString(lib, static_cast<UINT>(id), text, sizeof text), 0) << id;
  EXPECT_EQ(LoadString(lib, 65437, text, sizeof text), 0);
  FreeLibrary(lib);
}

// The preferences template: buttons 1 and 2, radio buttons 101 to 112 in
// one group.
TEST_F(ModuleTest, PreferencesTemplateHasTheRequiredControls) {
  HINSTANCE lib = LoadLibrary(session.InstallModule("KGSOUND1.DLL", "C:\\KINOGLYPH").c_str());
  ASSERT_GT(lib, 32);
  HRSRC found = FindResource(lib, "SndPrefs", RT_DIALOG);
  ASSERT_NE(found, 0);
  HGLOBAL block = LoadResource(lib, found);
  const BYTE* p = static_cast<const BYTE*>(LockResource(block));
  const BYTE* end = p + SizeofResource(lib, found);
  // Words are stored low byte first, and each reader moves p past what it read, so the calls below
  // must follow the template's layout exactly.
  auto word = [&] { WORD w = static_cast<WORD>(p[0] | p[1] << 8); p += 2; return w; };
  // The low word is read in its own statement, which fixes the order of the two reads.
  auto dword = [&] { DWORD lo = word(); return lo | static_cast<DWORD>(word()) << 16; };
  auto text = [&] { std::string s(reinterpret_cast<const char*>(p)); p += s.size() + 1; return s; };
  DWORD style = dword();
  int count = *p++;
  // Skips the dialog's position and size, four words.
  p += 8;
  text();  // menu
  text();  // class
  text();  // caption
  // 0x40 is DS_SETFONT; only then do a point size and a face name follow the caption.
  if (style & 0x40) {
    word();
    text();
  }
  std::vector<std::pair<WORD, DWORD>> buttons;
  int groups = 0;
  for (int i = 0; i < count && p < end; ++i) {
    p += 8;
    WORD id = word();
    DWORD s = dword();
    BYTE cls = *p;
    // A class byte with the high bit set stands for a predefined class, 0x80 being the button;
    // otherwise a class name is stored as a string.
    if (cls & 0x80) ++p; else text();
    // 0xFF announces a resource number in the next two bytes in place of a text.
    if (*p == 0xFF) p += 3; else text();
    // Each control ends with a length byte and that many bytes of extra data, so a length of 0
    // moves on by 1.
    p += 1 + *p;
    if (cls == 0x80) buttons.push_back({id, s});
    if (id >= 101 && id <= 112 && (s & 0x00020000)) ++groups;  // WS_GROUP
  }
  std::set<WORD> radios;
  // The low four bits hold the button kind, and 9 is BS_AUTORADIOBUTTON, which clears the others
  // of its group when clicked.
  for (auto [id, s] : buttons)
    if ((s & 0x0F) == 9) radios.insert(id);
  std::set<WORD> wanted;
  for (WORD id = 101; id <= 112; ++id) wanted.insert(id);
  EXPECT_EQ(radios, wanted);
  // A single group start among the twelve makes them one group, so only one format can be checked
  // at a time.
  EXPECT_EQ(groups, 1);
  auto has = [&](WORD id) {
    return std::any_of(buttons.begin(), buttons.end(), [&](auto b) { return b.first == id; });
  };
  EXPECT_TRUE(has(1));  // IDOK
  EXPECT_TRUE(has(2));  // IDCANCEL
  FreeLibrary(lib);
}

// Through the module's own entries: the dialog comes from its template,
// and the choice is what the next recording reports.
TEST_F(ModuleTest, PreferencesChosenInTheDialogAreRecordedIn) {
  HINSTANCE lib = LoadLibrary(session.InstallModule("KGSOUND1.DLL", "C:\\KINOGLYPH").c_str());
  ASSERT_GT(lib, 32);
  win16::Proc<BOOL()> load(GetProcAddress(lib, "LoadSndToolkit"));
  win16::Proc<void(HWND)> prefs(GetProcAddress(lib, "DoSndPrefs"));
  win16::Proc<WORD(LPCSTR, SoundFormat*, HWND)> record(GetProcAddress(lib, "RecordSndFile"));
  win16::Proc<void()> unload(GetProcAddress(lib, "UnloadSndToolkit"));
  ASSERT_TRUE(load());
  // The dialog is modal, so its answer has to be queued before it opens. Button 105 is 22050 Hz,
  // 8-bit, mono.
  win16::user::QueueDialogAnswer([](HWND dialog) {
    win16::user::ClickDlgItem(dialog, 105);
    win16::user::ClickDlgItem(dialog, IDOK);
  });
  prefs(0);
  // An empty queue shows that the dialog really opened and used the answer.
  EXPECT_EQ(win16::user::PendingDialogAnswers(), 0u);
  SoundFormat out{};
  // Without a notify window the recording starts all the same, after a box.
  EXPECT_EQ(record("C:\\TEMP\\R.SND", &out, 0), 0);
  EXPECT_EQ(out.rate, 22050);
  EXPECT_EQ(out.channels, 1);
  ASSERT_EQ(win16::user::MessageBoxLog().size(), 1u);
  EXPECT_EQ(win16::user::MessageBoxLog()[0].text, "Saknar meddelandef\xF6nster.");
  EXPECT_EQ(win16::user::MessageBoxLog()[0].caption, "Mervo Kinoglyph Ljudbibliotek");
  unload();
  FreeLibrary(lib);
}

}  // namespace
}  // namespace kgsound::testing
