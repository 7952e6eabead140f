// A session for the caption window: the virtual clock, a 24-bit screen,
// KGMAKER's texts and application object, and a task that runs a main
// window, a green scene window beneath the captions and, when asked, a
// modeless captions dialog. Code that makes or works windows runs in that
// task (InTask); the test drives the mouse and keyboard through the host.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <framework/app.h>
#include <framework/document.h>
#include <framework/resources.h>
#include <win16.h>
#include <win16/bytes.h>
#include <win16/display.h>
#include <win16/host.h>
#include <win16/module.h>
#include <win16/task.h>

#include "captions/caption.h"
#include "captions/caption_window.h"
#include "captions/captions_dlg.h"
#include "shell/app.h"

namespace captiontest {

inline const win16::ResourceTable kNoResources{nullptr, 0};
inline const win16::ExportDef kNoExports[] = {{0, nullptr, nullptr, nullptr}};
inline const win16::ModuleDef kProgram{"KGMAKER", kNoExports, 0, &kNoResources, nullptr, nullptr, true};

constexpr COLORREF kGreen = RGB(0, 128, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kYellow = RGB(255, 255, 0);

// A 24-bit BMP file whose pixel (x, y), top row 0, has colour(x, y).
inline std::string MakeBmp(int width, int height, const std::function<COLORREF(int, int)>& colour) {
  int stride = (width * 3 + 3) & ~3;
  std::string bmp(54 + static_cast<size_t>(stride) * height, '\0');
  auto* p = reinterpret_cast<uint8_t*>(bmp.data());
  p[0] = 'B';
  p[1] = 'M';
  win16::bytes::PutU32(p + 2, static_cast<uint32_t>(bmp.size()));
  win16::bytes::PutU32(p + 10, 54);
  win16::bytes::PutU32(p + 14, 40);
  win16::bytes::PutU32(p + 18, static_cast<uint32_t>(width));
  win16::bytes::PutU32(p + 22, static_cast<uint32_t>(height));
  win16::bytes::PutU16(p + 26, 1);
  win16::bytes::PutU16(p + 28, 24);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      COLORREF c = colour(x, height - 1 - y);
      uint8_t* px = p + 54 + static_cast<size_t>(y) * stride + x * 3;
      px[0] = GetBValue(c);
      px[1] = GetGValue(c);
      px[2] = GetRValue(c);
    }
  return bmp;
}

// What the dialog heard: posted commands and scroll messages.
struct Heard {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Heard& o) const {
    return message == o.message && wParam == o.wParam && lParam == o.lParam;
  }
};

inline std::ostream& operator<<(std::ostream& os, const Heard& h) {
  return os << "{" << h.message << ", " << h.wParam << ", 0x" << std::hex << h.lParam << std::dec << "}";
}

// The captions dialog, modeless here, logging what reaches it; OK and
// Cancel do not end it.
class CSpyCaptionsDlg : public CKGCaptionsDlg {
 public:
  std::vector<Heard> heard;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (message == WM_COMMAND || message == WM_VSCROLL) {
      heard.push_back(Heard{message, wParam, lParam});
      if (message == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) return TRUE;
    }
    return CKGCaptionsDlg::OnWndMsg(message, wParam, lParam, result);
  }
};

// Notes the items of every popup the window opens: "text" or "text|grey",
// the pop-ups' items indented.
class CSpyCaptionWindow : public CKGCaptionWindow {
 public:
  std::vector<std::vector<std::string>> menus;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_INITMENUPOPUP && !HIWORD(lParam)) {
      HMENU menu = static_cast<HMENU>(wParam);
      if (menus.empty() || !inMenu) {
        menus.emplace_back();
        List(menu, "", menus.back());
        inMenu = true;
      }
    }
    if (message == WM_MENUSELECT && LOWORD(lParam) == 0xFFFF) inMenu = false;
    return CKGCaptionWindow::WindowProc(message, wParam, lParam);
  }
  bool inMenu = false;

 private:
  static void List(HMENU menu, const std::string& indent, std::vector<std::string>& out) {
    int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
      char text[160] = {};
      GetMenuString(menu, i, text, sizeof text, MF_BYPOSITION);
      UINT state = GetMenuState(menu, i, MF_BYPOSITION);
      if (state & MF_SEPARATOR) {
        out.push_back(indent + "-");
        continue;
      }
      out.push_back(indent + text + ((state & MF_GRAYED) ? "|grey" : ""));
      if (HMENU sub = GetSubMenu(menu, i)) List(sub, indent + "  ", out);
    }
  }
};

class CaptionWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = (std::filesystem::temp_directory_path() / ("kg-capwin-" + std::to_string(getpid()))).string();
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ + "/KINO");
    std::filesystem::create_directories(root_ + "/PICS");
    win16::host::Options options;
    options.driveC = root_;
    options.virtualClock = true;
    options.bitsPerPixel = 24;
    session = std::make_unique<win16::host::Session>(options);
    std::filesystem::copy_file(std::filesystem::path(WIN16_MODULE_DIR) / "KGMKRES.DLL", root_ + "/KINO/KGMKRES.DLL");
    program = win16::kernel::RegisterModule(&kProgram, "C:\\KINO\\KGMAKER.EXE");
    AfxSetInstanceHandle(program);
    texts = LoadLibrary("C:\\KINO\\KGMKRES.DLL");
    ASSERT_GT(texts, 32);
    AfxSetResourceHandle(texts);
    app = std::make_unique<CKGApp>();
    app->m_hInstance = program;
    app->InitApplication();
    win16::user::HelpLog().clear();
    StartTask();
  }

  void TearDown() override {
    InTask([this] {
      for (auto& w : windows)
        if (w->m_hWnd) w->DestroyWindow();
      windows.clear();
      if (dialog) {
        dialog->m_pCaptionWnd = nullptr;  // the fixture's
        for (auto& c : captions)
          if (dialog->m_pCurrentCaption == c.get()) dialog->m_pCurrentCaption = nullptr;
        dialog->DestroyWindow();
        dialog.reset();
      }
      captions.clear();
      app->m_pMainWnd = nullptr;
      if (frame) frame->DestroyWindow();
      if (scene) DestroyWindow(scene);
      PostQuitMessage(0);
    });
    app.reset();
    AfxSetResourceHandle(0);
    AfxSetInstanceHandle(0);
    FreeLibrary(texts);
    session.reset();
    std::filesystem::remove_all(root_);
  }

  // Runs body in the windows' task and waits until everything is idle.
  void InTask(std::function<void()> body) {
    PostMessage(runner_, kRun, 0, reinterpret_cast<LPARAM>(&body));
    session->RunUntilIdle();
  }

  // A BMP file on drive C:, by its DOS path "C:\PICS\NAME.BMP".
  std::string WriteBmp(const std::string& name, int width, int height,
                       const std::function<COLORREF(int, int)>& colour) {
    std::ofstream(root_ + "/PICS/" + name, std::ios::binary) << MakeBmp(width, height, colour);
    return "C:\\PICS\\" + name;
  }

  // A caption the fixture keeps until the end.
  CKGCaption* MakeCaption(const std::string& background, int x, int y, int width, int height) {
    captions.push_back(std::make_unique<CKGCaption>());
    CKGCaption* c = captions.back().get();
    c->SetBackgroundFile(background.c_str());
    c->SetPosition(x, y);
    c->SetWidth(width);
    c->SetHeight(height);
    c->SetTextBoxLeft(5);
    c->SetTextBoxTop(5);
    c->SetTextBoxWidth(width - 10);
    c->SetTextBoxHeight(height - 10);
    c->SetTextColor(kBlack);
    return c;
  }

  // A caption the dialog owns as its current one, not yet in its list.
  CKGCaption* DialogCaption(const std::string& background, int x, int y, int width, int height) {
    CKGCaption* c = MakeCaption(background, x, y, width, height);
    captions.back().release();
    captions.pop_back();
    Dialog()->m_pCurrentCaption = c;
    return c;
  }

  // The window of show mode (owner: the main window) or of editing mode
  // (owner: the dialog), shown without activation as the owners show it.
  template <class T = CKGCaptionWindow>
  T* ShowWindowFor(CKGCaption* caption, bool editing) {
    T* w = nullptr;
    if (editing) Dialog();
    InTask([&] {
      auto made = std::make_unique<T>();
      w = made.get();
      CWnd* owner = editing ? static_cast<CWnd*>(dialog.get()) : frame;
      ASSERT_TRUE(w->Create(owner));
      w->ShowCaption(caption);
      w->ShowWindow(SW_SHOWNA);
      w->UpdateWindow();
      if (editing) dialog->m_pCaptionWnd = w;
      windows.push_back(std::move(made));
    });
    session->RunUntilIdle();
    return w;
  }

  // The modeless captions dialog, made on first use.
  CSpyCaptionsDlg* Dialog() {
    if (!dialog) {
      // Made in the windows' task, whose queue gets what is posted to it.
      InTask([this] {
        dialog = std::make_unique<CSpyCaptionsDlg>();
        EXPECT_TRUE(dialog->Create(IDD_CAPTIONS, frame));
        dialog->ShowWindow(SW_SHOWNA);
      });
    }
    return dialog.get();
  }

  RECT TextBox(CKGCaptionWindow* w) {
    RECT r{};
    InTask([&] {
      w->GetTextBox().GetWindowRect(&r);
      w->ScreenToClient(&r);
    });
    return r;
  }
  RECT ClientOnScreen(CKGCaptionWindow* w) {
    RECT r{};
    InTask([&] {
      w->GetClientRect(&r);
      w->ClientToScreen(&r);
    });
    return r;
  }
  COLORREF Pixel(int x, int y) const { return session->Pixel(x, y); }

  static constexpr UINT kRun = WM_USER + 500;
  std::unique_ptr<win16::host::Session> session;
  std::unique_ptr<CKGApp> app;
  std::unique_ptr<CSpyCaptionsDlg> dialog;
  std::vector<std::unique_ptr<CKGCaptionWindow>> windows;
  std::vector<std::unique_ptr<CKGCaption>> captions;
  CFrameWnd* frame = nullptr;
  HWND scene = 0;  // green, under every caption
  HINSTANCE program = 0;
  HINSTANCE texts = 0;

 private:
  static LRESULT RunnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kRun) {
      (*reinterpret_cast<std::function<void()>*>(lParam))();
      return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
  }

  void StartTask() {
    static HWND made;
    made = 0;
    win16::kernel::StartTask("CAPTIONS", 0, [this] {
      WNDCLASS wc{};
      wc.lpfnWndProc = &RunnerProc;
      wc.lpszClassName = "CAPRUNNER";
      RegisterClass(&wc);
      made = CreateWindow("CAPRUNNER", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
      WNDCLASS sc{};
      sc.lpfnWndProc = &DefWindowProc;
      sc.hbrBackground = CreateSolidBrush(kGreen);
      sc.lpszClassName = "CAPSCENE";
      RegisterClass(&sc);
      scene = CreateWindow("CAPSCENE", "", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, 0, 0, 0, nullptr);
      frame = new CFrameWnd;
      RECT r{0, 400, 300, 470};
      frame->Create(nullptr, "Kinoglyph", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, r);
      app->m_pMainWnd = frame;
      frame->SetActiveWindow();
      MSG m;
      while (GetMessage(&m, 0, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
      }
      return static_cast<int>(m.wParam);
    });
    session->RunUntilIdle();
    runner_ = made;
    ASSERT_NE(runner_, 0);
  }

  std::string root_;
  HWND runner_ = 0;
};

}  // namespace captiontest
