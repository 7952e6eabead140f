// The binding of MRVDIALG: found beside the program, through MERVO.INI or
// on the search path; skipped when absent or incomplete; the calls it
// makes, traced by the stand-in library.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include <framework/resources.h>
#include <win16/module.h>

#include "foundation/dialogslib.h"
#include "session_fixture.h"

namespace {

const win16::ResourceTable kNoResources{nullptr, 0};
const win16::ExportDef kNoExports[] = {{0, nullptr, nullptr, nullptr}};
const win16::ModuleDef kProgram{"KGMAKER", kNoExports, 0, &kNoResources, nullptr, nullptr, true};

LRESULT PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

class DialogsLibraryTest : public win16::testing::SessionTest {
 protected:
  void SetUp() override {
    // The registered path makes C:\KINO the program's directory, which is the place "beside the
    // program" in these tests.
    program = win16::kernel::RegisterModule(&kProgram, "C:\\KINO\\KGMAKER.EXE");
    AfxSetInstanceHandle(program);
  }
  void TearDown() override {
    if (traced) FreeLibrary(traced);
    AfxSetInstanceHandle(0);
  }
  // Puts the stand-in (or the copy lacking an entry) at a DOS path.
  void Place(const std::string& dosPath, const char* builtFile = "MRVDIALG.DLL") {
    std::ifstream in(std::string(WIN16_MODULE_DIR) + "/" + builtFile, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    session.WriteFile(dosPath, bytes.str());
  }
  // Loads the library first, so that its trace records the binding's calls.
  void Trace(const std::string& dosPath) {
    // The binding's own load then shares this module, so its calls reach the trace string. The
    // extra reference also keeps the module in memory after Unload, which lets the tests read its
    // usage count; TearDown releases it.
    traced = LoadLibrary(dosPath.c_str());
    ASSERT_GT(traced, 32);
    win16::Proc<void(std::string*)>(GetProcAddress(traced, "MervoDialogSetTrace"))(&trace);
  }
  // Gives an empty string when no module of that name is loaded.
  std::string LoadedFrom() {
    HMODULE m = GetModuleHandle("MRVDIALG");
    char path[144] = {};
    if (m) GetModuleFileName(m, path, sizeof path);
    return path;
  }
  // Formats a value as the trace does: upper-case hexadecimal without leading zeros, so 2000 is
  // 7D0.
  static std::string Hex(DWORD v) {
    char s[16];
    wsprintf(s, "%lX", v);
    return s;
  }
  HINSTANCE program = 0;
  HINSTANCE traced = 0;
  std::string trace;
  CEDialogsLibrary library;
};

TEST_F(DialogsLibraryTest, BesideTheProgramItIsBoundWithoutReadingTheProfile) {
  Place("C:\\KINO\\MRVDIALG.DLL");
  Place("C:\\MERVO\\MRVDIALG.DLL");
  session.WriteFile("C:\\WINDOWS\\MERVO.INI", "[Mervo Dialogs]\r\nProgram Path=C:\\MERVO\r\n");
  Trace("C:\\KINO\\MRVDIALG.DLL");
  library.Load(TRUE);
  EXPECT_TRUE(library.IsLoaded());
  EXPECT_EQ(LoadedFrom(), "C:\\KINO\\MRVDIALG.DLL");
  // Binding makes two calls in this order: the program's instance is registered, then options are
  // set with 0 in place of a window.
  EXPECT_EQ(trace, "Register " + Hex(program) + "\nSetOptions 0 2\n");
  library.Load(TRUE);  // already bound: nothing more
  EXPECT_EQ(trace, "Register " + Hex(program) + "\nSetOptions 0 2\n");
}

TEST_F(DialogsLibraryTest, TheProfileAndTheSearchPathAreTriedOnlyWhenAsked) {
  Place("C:\\MERVO\\MRVDIALG.DLL");
  session.WriteFile("C:\\WINDOWS\\MERVO.INI", "[Mervo Dialogs]\r\nProgram Path=C:\\MERVO\r\n");
  // FALSE limits the search to the program's directory, which holds no copy here. TRUE goes on to
  // the directory named in MERVO.INI.
  library.Load(FALSE);
  EXPECT_FALSE(library.IsLoaded());
  library.Load(TRUE);
  EXPECT_TRUE(library.IsLoaded());
  EXPECT_EQ(LoadedFrom(), "C:\\MERVO\\MRVDIALG.DLL");
  // Releases this copy, so that the module found by name further down is the one from the search
  // path.
  library.Unload();

  CEDialogsLibrary onPath;
  // With the profile emptied, the copy in the system directory can be reached through the search
  // path alone.
  session.WriteFile("C:\\WINDOWS\\MERVO.INI", "");
  Place("C:\\WINDOWS\\SYSTEM\\MRVDIALG.DLL");
  onPath.Load(FALSE);
  EXPECT_FALSE(onPath.IsLoaded());
  onPath.Load(TRUE);
  EXPECT_TRUE(onPath.IsLoaded());
  EXPECT_EQ(LoadedFrom(), "C:\\WINDOWS\\SYSTEM\\MRVDIALG.DLL");
  onPath.Unload();
}

TEST_F(DialogsLibraryTest, WithoutTheLibraryEverythingIsQuiet) {
  library.Load(TRUE);
  EXPECT_FALSE(library.IsLoaded());
  // With nothing bound these calls must return without using the window handle; 1 is just a
  // placeholder.
  library.SetWindowOptions(1, TRUE);
  library.SetWindowHelpMessage(1, WM_COMMAND, 2000, 0);
  library.Unload();
  EXPECT_FALSE(library.IsLoaded());
}

TEST_F(DialogsLibraryTest, ALibraryLackingAnEntryIsFreedAgain) {
  // The incomplete library is stored under the full library's name, so it is found and loaded
  // before the lacking entry is noticed.
  Place("C:\\KINO\\MRVDIALG.DLL", "MRVPART.DLL");
  Trace("C:\\KINO\\MRVDIALG.DLL");
  library.Load(TRUE);
  EXPECT_FALSE(library.IsLoaded());
  EXPECT_EQ(trace, "");                   // never registered
  EXPECT_EQ(GetModuleUsage(traced), 1);   // only the test's own load is left
  library.Unload();
  EXPECT_EQ(trace, "");                   // and not unregistered either
}

TEST_F(DialogsLibraryTest, WindowOptionsAndTheHelpRouteGoThroughTheLibrary) {
  Place("C:\\KINO\\MRVDIALG.DLL");
  Trace("C:\\KINO\\MRVDIALG.DLL");
  library.Load(TRUE);
  ASSERT_TRUE(library.IsLoaded());
  WNDCLASS wc{};
  wc.lpfnWndProc = WNDPROC(&PlainProc);
  wc.lpszClassName = "Dlg";
  RegisterClass(&wc);
  HWND window = CreateWindow("Dlg", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  // Gives the window options of its own, so the test can see that other bits survive.
  win16::Proc<DWORD(HWND, DWORD)>(GetProcAddress(traced, "MervoDialogSetOptions"))(window,
                                                                                     0x10041);
  trace.clear();
  const std::string w = Hex(window);

  library.SetWindowOptions(window, TRUE);
  library.SetWindowOptions(window, FALSE);
  // TRUE adds the bits 30 (hexadecimal) to what was read, making 10041 into 10071, and FALSE takes
  // the same bits out again. Each change reads the current options first.
  EXPECT_EQ(trace, "GetOptions " + w + " = 10041\nSetOptions " + w + " 10071\n" +
                       "GetOptions " + w + " = 10071\nSetOptions " + w + " 10041\n");
  trace.clear();
  library.SetWindowHelpMessage(window, WM_COMMAND, 2000);
  // Setting the help message also switches the window options on, and does so first. In the trace
  // 111 is WM_COMMAND, 7D0 is 2000, and the last 0 is the argument left out of the call.
  EXPECT_EQ(trace, "GetOptions " + w + " = 10041\nSetOptions " + w + " 10071\n" +
                       "SetWindowHelpMessage " + w + " 111 7D0 0\n");
  trace.clear();
  library.Unload();
  EXPECT_FALSE(library.IsLoaded());
  EXPECT_EQ(trace, "Unregister\n");
  // A second Unload must neither unregister again nor release the reference held by the test.
  library.Unload();
  EXPECT_EQ(trace, "Unregister\n");
  EXPECT_EQ(GetModuleUsage(traced), 1);
  DestroyWindow(window);
}

}  // namespace
