// A session with KGMAKER as its program (C:\KINO\KGMAKER.EXE, so the default
// caption background is C:\KINO\CAPTIONS\1MERVO.BMP), the program's texts,
// its application object with the movie type loaded, and a fixed time
// zone, since scripts store file times through it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <foundation/regsettings.h>
#include <framework/file.h>
#include <framework/resources.h>
#include <win16.h>
#include <win16/bytes.h>
#include <win16/dialogs.h>
#include <win16/display.h>
#include <win16/module.h>

#include "session_fixture.h"
#include "shell/app.h"

namespace kgtest {

inline const win16::ResourceTable kNoResources{nullptr, 0};
inline const win16::ExportDef kNoExports[] = {{0, nullptr, nullptr, nullptr}};
inline const win16::ModuleDef kProgram{"KGMAKER", kNoExports, 0, &kNoResources, nullptr, nullptr, true};

// A BMP file of one colour, 24 bits per pixel, built from its layout.
inline std::string SolidBmp(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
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
      uint8_t* px = p + 54 + static_cast<size_t>(y) * stride + x * 3;
      px[0] = b;
      px[1] = g;
      px[2] = r;
    }
  return bmp;
}

class CaptionsTest : public win16::testing::SessionTest {
 protected:
  void SetUp() override {
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    win16::display::Boot({640, 480, win16::display::Mode::Rgb24});
    program = win16::kernel::RegisterModule(&kProgram, "C:\\KINO\\KGMAKER.EXE");
    AfxSetInstanceHandle(program);
    texts = LoadLibrary(session.InstallModule("KGMKRES.DLL", "C:\\KGMKRES").c_str());
    ASSERT_GT(texts, 32);
    AfxSetResourceHandle(texts);
    app.m_hInstance = program;
    app.LoadDocumentTypeTexts();
    ASSERT_EQ(app.GetFileTypeId(), "KinoglyphMoviev2");
    win16::user::MessageBoxLog().clear();
  }
  void TearDown() override {
    win16::user::ClearDialogAnswers();
    AfxSetResourceHandle(0);
    AfxSetInstanceHandle(0);
  }

  // A caption default in the registration database.
  void SetCaptionSetting(const char* name, const char* value) {
    CERegSettings store;
    ASSERT_TRUE(store.Open());
    store.SetBaseKey("KinoglyphMoviev2\\Captions\\");
    ASSERT_TRUE(store.SetString(name, value));
    store.Close();
  }
  bool Exists(const std::string& dosPath) const { return std::filesystem::exists(session.Host(dosPath)); }
  // The names in the temporary directory.
  std::set<std::string> TempFiles() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(session.Host("C:\\TEMP")))
      names.insert(entry.path().filename().string());
    return names;
  }
  static std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    for (const auto& r : win16::user::MessageBoxLog()) texts.push_back(r.text);
    return texts;
  }

  HINSTANCE program = 0;
  HINSTANCE texts = 0;
  CKGApp app;
};

}  // namespace kgtest
