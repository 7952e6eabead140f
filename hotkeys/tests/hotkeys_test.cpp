// The hot-key filter in a session of two tasks: the recorder, whose main
// window gets the commands, and an editor that has the keyboard focus.
#include <gtest/gtest.h>

#include <vector>

#include "session_fixture.h"
#include "win16.h"
#include "win16/host.h"
#include "win16/task.h"

namespace {

using KeyFn = win16::Proc<int(int, int)>;
using FlagFn = win16::Proc<int(int)>;

struct Seen {
  std::vector<WPARAM> commands;  // WM_COMMAND ids the recorder got
  std::vector<DWORD> editorKeys;  // WM_(SYS)KEYDOWN/UP the editor got, as msg << 16 | vk
};
// Global because the window procedures are plain functions with no access to the fixture. SetUp
// empties it before each test.
Seen seen;

LRESULT RecorderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND) seen.commands.push_back(wParam);
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT EditorProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The SYS messages are needed too: Windows sends those instead of the plain ones for keys
  // pressed with Alt, and for F10.
  if (msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_SYSKEYDOWN || msg == WM_SYSKEYUP)
    seen.editorKeys.push_back(DWORD(msg) << 16 | wParam);
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// GetMessage returns 0 only for WM_QUIT, so a task stays in this loop and keeps its window alive
// while the test injects keys.
int RunLoop() {
  MSG m;
  while (GetMessage(&m, 0, 0, 0)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  return 0;
}

void Register(const char* name, WNDPROC proc) {
  WNDCLASS wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = name;
  wc.hbrBackground = COLOR_WINDOW + 1;
  RegisterClass(&wc);
}

class HotkeysTest : public win16::testing::SessionTest {
 protected:
  // Builds the two-task session in order: module file, window classes, recorder with the hook,
  // editor with the focus. The task bodies store their handles in the fixture's fields, which the
  // tests then use.
  void SetUp() override {
    seen = Seen{};
    path = session.InstallModule("KGKEYS01.DLL", "C:\\KINOGLYPH");
    Register("RECORDER", &RecorderProc);
    Register("EDITOR", &EditorProc);
    win16::kernel::StartTask("KGMAKER", 0, [this] {
      recorder = CreateWindow("RECORDER", "Kinoglyph", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, 0, 0,
                              0, nullptr);
      library = LoadLibrary(path.c_str());
      FARPROC filter = GetProcAddress(library, "HKKeyboardFilter");
      hook = SetWindowsHookEx(WH_KEYBOARD, HOOKPROC(filter), library, 0);
      // The library can be told its hook handle only after SetWindowsHookEx has returned it. The
      // filter needs it to pass keys on, and needs the window handle on the next line to post
      // commands.
      win16::Proc<HHOOK(HHOOK)>(GetProcAddress(library, "HKSetOldKbdHook"))(hook);
      win16::Proc<HWND(HWND)>(GetProcAddress(library, "HKSetWindowHandle"))(recorder);
      return RunLoop();
    });
    win16::kernel::StartTask("EDITOR", 0, [this] {
      editor = CreateWindow("EDITOR", "Editor", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200,
                            100, 0, 0, 0, nullptr);
      // With the focus here, a key that the filter lets through ends up in EditorProc, while
      // commands still go to the recorder's window.
      SetFocus(editor);
      return RunLoop();
    });
    // Lets both tasks run until they wait for messages, so that the handles checked below have
    // been filled in.
    win16::kernel::RunUntilIdle();
    // In 16-bit Windows LoadLibrary reports failure with a value of 32 or less, not just with 0.
    ASSERT_GT(library, 32);
    ASSERT_NE(hook, 0u);
  }

  // The tests use mixed-case names although the export table holds them in capitals, so this
  // relies on a lookup that ignores case.
  KeyFn Key(const char* name) { return KeyFn(GetProcAddress(library, name)); }
  FlagFn Flag(const char* name) { return FlagFn(GetProcAddress(library, name)); }

  // One full keystroke, with Alt held around it when asked for. The last argument of KeyboardInput
  // is true for a release. Running until idle afterwards lets the posted command and the key
  // messages arrive before the test looks at them.
  void Press(BYTE vk, bool alt = false) {
    if (alt) win16::drivers::KeyboardInput(VK_MENU, 0x38, false);
    win16::drivers::KeyboardInput(vk, 0, false);
    win16::drivers::KeyboardInput(vk, 0, true);
    if (alt) win16::drivers::KeyboardInput(VK_MENU, 0x38, true);
    win16::kernel::RunUntilIdle();
  }

  // Looks for the message and key anywhere in the record, so it says nothing about order or count.
  // WM_KEYDOWN and WM_SYSKEYDOWN are different entries.
  bool EditorGot(UINT msg, BYTE vk) const {
    for (DWORD k : seen.editorKeys)
      if (k == (DWORD(msg) << 16 | vk)) return true;
    return false;
  }

  std::string path;
  HWND recorder = 0, editor = 0;
  HINSTANCE library = 0;
  HHOOK hook = 0;
};

TEST_F(HotkeysTest, ConfiguredKeyPostsItsCommandAndIsSwallowedButItsReleasePasses) {
  Key("HKSetRecHotkey")(VK_F5, 0);
  Press(VK_F5);
  EXPECT_EQ(seen.commands, (std::vector<WPARAM>{0x8008}));
  EXPECT_FALSE(EditorGot(WM_KEYDOWN, VK_F5));
  // The filter acts on presses alone, so the editor sees a release with no press before it.
  EXPECT_TRUE(EditorGot(WM_KEYUP, VK_F5));
}

TEST_F(HotkeysTest, HeldKeyPostsItsCommandAgainWithEveryRepeat) {
  Key("HKSetStopHotkey")(VK_F6, 0);
  // Three presses with no release between them stand for a held key. The filter does not look at
  // the repeat information, so each one posts 0x8009.
  for (int i = 0; i < 3; ++i) win16::drivers::KeyboardInput(VK_F6, 0, false);
  win16::drivers::KeyboardInput(VK_F6, 0, true);
  win16::kernel::RunUntilIdle();
  EXPECT_EQ(seen.commands, (std::vector<WPARAM>{0x8009, 0x8009, 0x8009}));
}

TEST_F(HotkeysTest, UnconfiguredKeyReachesTheFocusedTask) {
  Key("HKSetRecHotkey")(VK_F5, 0);
  Press('A');
  EXPECT_TRUE(seen.commands.empty());
  EXPECT_TRUE(EditorGot(WM_KEYDOWN, 'A'));
}

TEST_F(HotkeysTest, EachKeyPostsItsOwnCommand) {
  Key("HKSetRecHotkey")(VK_F5, 0);
  Key("HKSetStopHotkey")(VK_F6, 0);
  Key("HKSetLogoHotkey")(VK_F7, 0);
  Key("HKSetClearHotkey")(VK_F8, 0);
  Key("HKSetPrevHotkey")(VK_F9, 0);
  Key("HKSetNextHotkey")(VK_F10, 0);
  // The commands arrive in the order of the presses, not in numeric order: logo (0x800B) comes
  // before clear (0x800A), and previous (0x8014) before next (0x8013).
  for (BYTE vk : {VK_F5, VK_F6, VK_F7, VK_F8, VK_F9, VK_F10}) Press(vk);
  EXPECT_EQ(seen.commands,
            (std::vector<WPARAM>{0x8008, 0x8009, 0x800B, 0x800A, 0x8014, 0x8013}));
}

TEST_F(HotkeysTest, AltMustMatchBothWays) {
  Key("HKSetLogoHotkey")('L', 1);
  Key("HKSetClearHotkey")('C', 0);
  // Both wrong combinations come first: L lacks the Alt it needs and C has one too many. Only
  // after the record is seen to be empty are the right ones pressed.
  Press('L');
  Press('C', true);
  EXPECT_TRUE(seen.commands.empty());
  Press('L', true);
  Press('C');
  EXPECT_EQ(seen.commands, (std::vector<WPARAM>{0x800B, 0x800A}));
}

TEST_F(HotkeysTest, RecordingStateTurnsTheSharedKeyIntoStop) {
  Key("HKSetRecHotkey")(VK_F5, 0);
  Key("HKSetStopHotkey")(VK_F5, 0);
  Press(VK_F5);
  // Record and stop share F5. The flag rules record out, so the same key falls through to the stop
  // comparison.
  Flag("HKSetRecordingState")(1);
  Press(VK_F5);
  EXPECT_EQ(seen.commands, (std::vector<WPARAM>{0x8008, 0x8009}));
}

TEST_F(HotkeysTest, HandlingStatePassesEveryKeyOn) {
  Key("HKSetRecHotkey")(VK_F5, 0);
  Flag("HKSetHandlingState")(1);
  Press(VK_F5);
  EXPECT_TRUE(seen.commands.empty());
  EXPECT_TRUE(EditorGot(WM_KEYDOWN, VK_F5));
}

TEST_F(HotkeysTest, UnsetKeysNeverMatchAndSettersReturnTheirLastArgument) {
  // Code 0 leaves the next slot unset, and F3 with Alt goes into the previous slot. F4 equals
  // neither, so no command may appear.
  EXPECT_EQ(Key("HKSetNextHotkey")(0, 0), 0);
  EXPECT_EQ(Key("HKSetPrevHotkey")(VK_F3, 1), 1);
  EXPECT_EQ(Flag("HKSetRecCtrlEnabled")(7), 7);
  Press(VK_F4);
  EXPECT_TRUE(seen.commands.empty());
}

TEST_F(HotkeysTest, RemovedFilterLetsKeysThrough) {
  Key("HKSetRecHotkey")(VK_F5, 0);
  // The library stays loaded and F5 stays configured, so only the missing hook can explain why the
  // key gets through.
  EXPECT_TRUE(UnhookWindowsHookEx(hook));
  Press(VK_F5);
  EXPECT_TRUE(seen.commands.empty());
  EXPECT_TRUE(EditorGot(WM_KEYDOWN, VK_F5));
}

// Each export by ordinal is the one of its name, as KGMAKER binds them.
TEST(HotkeysModule, ExportsByOrdinalAreTheNamedOnes) {
  win16::testing::TempSession session;
  HINSTANCE lib = LoadLibrary(session.InstallModule("KGKEYS01.DLL", "C:\\KINOGLYPH").c_str());
  ASSERT_GT(lib, 32);
  const std::pair<WORD, const char*> exports[] = {
      {1, "WEP"},
      {2, "HKSETRECHOTKEY"},
      {3, "HKSETPREVHOTKEY"},
      {4, "LIBMAIN"},
      {5, "HKSETRECCTRLENABLED"},
      {6, "HKSETLOGOHOTKEY"},
      {7, "HKSETRECORDINGSTATE"},
      {9, "HKSETNEXTHOTKEY"},
      {10, "HKSETCLEARHOTKEY"},
      {11, "HKSETWINDOWHANDLE"},
      {12, "HKSETSTOPHOTKEY"},
      {13, "HKSETHANDLINGSTATE"},
      {14, "HKKEYBOARDFILTER"},
      {15, "HKSETOLDKBDHOOK"},
  };
  for (auto [ordinal, name] : exports) {
    // MAKEINTRESOURCE packs the ordinal into the name argument. Comparing with the lookup by name
    // catches an entry whose number has moved to another function.
    FARPROC byOrdinal = GetProcAddress(lib, MAKEINTRESOURCE(ordinal));
    EXPECT_TRUE(byOrdinal) << name;
    EXPECT_EQ(byOrdinal, GetProcAddress(lib, name)) << name;
  }
  // The table has no entry 8, and the lookup must fail there rather than give a neighbour.
  EXPECT_FALSE(GetProcAddress(lib, MAKEINTRESOURCE(8)));
  FreeLibrary(lib);
}

}  // namespace
