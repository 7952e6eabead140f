/*
 * Gives each panel test a Windows session of its own: a temporary folder as drive C, a virtual
 * clock and two resource modules. The windows belong to a separate task, started by the first
 * InPanel call. InPanel posts a function to a hidden runner window in that task and runs the
 * session until idle, so its effects are complete on return. The owner window logs what the
 * controls tell it until TakeHeard empties the log, and At and Picture read the painted result
 * from the screen.
 */
#include "panel_fixture.h"

#include <unistd.h>

#include "shell/slider.h"

namespace fs = std::filesystem;

namespace shelltest {

namespace {

constexpr UINT kRun = WM_USER + 500;

// Runs in the panel's task because that task created the window. lParam carries the address of the
// caller's std::function, not a copy.
LRESULT RunnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kRun) {
    (*reinterpret_cast<std::function<void()>*>(lParam))();
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// Returns the path as the session sees it: root is its drive C, so root/KINO/SHELLRES.DLL becomes
// C:\KINO\SHELLRES.DLL.
std::string Module(const std::string& root, const char* name) {
  fs::create_directories(root + "/KINO");
  fs::path to = fs::path(root) / "KINO" / name;
  // A copy, not a link: a link out of the drive's folder is refused.
  fs::copy_file(fs::path(WIN16_MODULE_DIR) / name, to, fs::copy_options::overwrite_existing);
  return std::string("C:\\KINO\\") + name;
}

}  // namespace

LRESULT COwnerWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND || (message >= SLIDER_MSG_POSITION && message <= SLIDER_MSG_PRESSED)) {
    // InSendMessage describes the message now being handled, so it has to be asked here and not
    // when the log is read.
    heard.push_back(Heard{message, wParam, lParam, InSendMessage() != FALSE});
    if (message == SLIDER_MSG_POSITION && confirm) confirm->SetPos(lParam);
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

BEGIN_MESSAGE_MAP(CTestFrame, CFrameWnd)
  ON_WM_NCHITTEST()
END_MESSAGE_MAP()

UINT CTestFrame::OnNcHitTest(CPoint point) {
  UINT hit = CFrameWnd::OnNcHitTest(point);
  return dragByBody && hit == HTCLIENT ? HTCAPTION : hit;
}

void PanelTest::SetUp() {
  // The process id keeps test programs running side by side out of each other's folders.
  root_ = (fs::temp_directory_path() / ("kg-shell-" + std::to_string(getpid()))).string();
  fs::remove_all(root_);
  win16::host::Options options;
  options.driveC = root_;
  options.virtualClock = true;
  options.bitsPerPixel = screenBits;
  session = std::make_unique<win16::host::Session>(options);
  programResources = LoadLibrary(Module(root_, "KGMKRES.DLL").c_str());
  testResources = LoadLibrary(Module(root_, "SHELLRES.DLL").c_str());
  // LoadLibrary reports failure as a value of 32 or less, not just as 0.
  ASSERT_GT(programResources, 32);
  ASSERT_GT(testResources, 32);
  UseProgramResources();
  app = std::make_unique<CTestApp>();
  app->InitApplication();
  win16::user::HelpLog().clear();
}

void PanelTest::StartPanel() {
  started_ = true;
  static HWND made;
  // The static outlives each test, so an old handle would otherwise satisfy the check below.
  made = 0;
  win16::kernel::StartTask("PANEL", 0, [this] {
    WNDCLASS wc{};
    wc.lpfnWndProc = &RunnerProc;
    wc.lpszClassName = "PANELRUNNER";
    RegisterClass(&wc);
    made = CreateWindow("PANELRUNNER", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
    frame = new CTestFrame;
    RECT r{100, 100, 400, 300};
    frame->Create(nullptr, "Kinoglyph", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, r);
    owner = new COwnerWnd;
    RECT client;
    frame->GetClientRect(&client);
    owner->CreateEx(0, AfxRegisterWndClass(0, 0, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH))),
                    "", WS_CHILD | WS_VISIBLE, 0, 0, client.right, client.bottom, frame->m_hWnd,
                    HMENU(1));
    app->m_pMainWnd = frame;
    if (appLoop_) return app->Run();
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
    return static_cast<int>(m.wParam);
  });
  // The task body runs here, until its loop has nothing left to handle; only then are the handle
  // and the windows set.
  session->RunUntilIdle();
  runner_ = made;
  ASSERT_NE(runner_, 0);
  ASSERT_NE(frame, nullptr);
}

void PanelTest::TearDown() {
  if (started_) {
    // The windows are destroyed in the task that made them, controls before their parent. The quit
    // message then ends the loop before app and session go.
    InPanel([this] {
      controls.clear();
      app->m_pMainWnd = nullptr;
      frame->DestroyWindow();  // the frame deletes itself
      delete owner;
      PostQuitMessage(0);
    });
  }
  app.reset();
  AfxSetResourceHandle(0);
  FreeLibrary(testResources);
  FreeLibrary(programResources);
  session.reset();
  fs::remove_all(root_);
}

void PanelTest::InPanel(std::function<void()> body) {
  if (!started_) StartPanel();
  // Passing the address of a parameter works because the message is handled before this function
  // returns.
  PostMessage(runner_, kRun, 0, reinterpret_cast<LPARAM>(&body));
  session->RunUntilIdle();
}

POINT PanelTest::Screen(HWND hwnd, int x, int y) const {
  POINT p{static_cast<int16_t>(x), static_cast<int16_t>(y)};
  ClientToScreen(hwnd, &p);
  return p;
}

COLORREF PanelTest::At(HWND hwnd, int x, int y) const {
  POINT p = Screen(hwnd, x, y);
  return win16::display::ReadPixel(p.x, p.y);
}

std::string PanelTest::Picture(HWND hwnd, int width, int height,
                               const std::vector<std::pair<COLORREF, char>>& legend) const {
  std::string out;
  for (int y = 0; y < height; ++y) {
    // Rows are separated, not ended, by the newline: a 2 by 2 area gives a string like "ab\ncd".
    if (y) out += '\n';
    for (int x = 0; x < width; ++x) {
      COLORREF c = At(hwnd, x, y);
      char letter = '?';
      // There is no early exit, so the last entry wins if a colour is listed twice.
      for (auto& [color, l] : legend)
        if (color == c) letter = l;
      out += letter;
    }
  }
  return out;
}

void PanelTest::UseTestResources() { AfxSetResourceHandle(testResources); }
void PanelTest::UseProgramResources() { AfxSetResourceHandle(programResources); }

std::vector<Heard> PanelTest::TakeHeard() {
  std::vector<Heard> h = owner ? owner->heard : std::vector<Heard>{};
  if (owner) owner->heard.clear();
  return h;
}

}  // namespace shelltest
