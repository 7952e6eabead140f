// Accelerator tables: keys with their shift states become WM_COMMAND.
#include "user_test_util.h"
#include "win16/resource.h"

using namespace usertest;

namespace {

TEST_F(UserTest, AcceleratorsTurnMatchingKeysIntoCommands) {
  std::string path = session.InstallModule("USERRES.DLL", "C:\\WINDOWS");
  HINSTANCE lib = LoadLibrary(path.c_str());
  // LoadLibrary reports errors as values up to 32, so only larger ones are module handles.
  ASSERT_GT(lib, 32);
  HACCEL accel = LoadAccelerators(lib, MAKEINTRESOURCE(2));
  ASSERT_NE(accel, 0);
  // A table that isn't in the module must give 0, not some other table.
  EXPECT_EQ(LoadAccelerators(lib, MAKEINTRESOURCE(3)), 0);
  RegisterLoggingClass("ACCEL");
  HWND w = CreateWindow("ACCEL", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, 0, 0, 0, nullptr);
  struct Case {
    // The bool means key up, so false presses the key and holds it during the test.
    std::vector<std::pair<BYTE, bool>> keys;  // before the key that is tested
    BYTE vk;
    WORD expected;  // 0: no command
  };
  const Case cases[] = {
      {{}, VK_F1, 32782},
      {{}, VK_DELETE, 0},
      {{{VK_SHIFT, false}}, VK_DELETE, 57635},
      {{{VK_CONTROL, false}}, VK_INSERT, 57634},
      {{{VK_CONTROL, false}}, 'C', 57634},  // "^C" arrives as the character 3
      {{{VK_SHIFT, false}}, VK_F1, 0},
  };
  for (const Case& c : cases) {
    for (auto [k, up] : c.keys) win16::drivers::KeyboardInput(k, 0, up);
    win16::drivers::KeyboardInput(c.vk, 0, false);
    Log().clear();
    WORD got = 0;
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE | PM_NOYIELD)) {
      // A translated key must skip the normal dispatch. Its WM_COMMAND goes to w, whose logging
      // class records it for the check below.
      if (TranslateAccelerator(w, accel, &m)) continue;
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
    for (const Logged& l : Log())
      if (l.msg == WM_COMMAND) got = l.wParam;
    EXPECT_EQ(got, c.expected) << int(c.vk);
    // Releases the tested key, then undoes each earlier one by flipping its flag, and pumps the
    // leftovers so the next case starts with no key held and no message waiting.
    win16::drivers::KeyboardInput(c.vk, 0, true);
    for (auto [k, up] : c.keys) win16::drivers::KeyboardInput(k, 0, !up);
    usertest::Pump();
  }
  FreeLibrary(lib);
}

}  // namespace
