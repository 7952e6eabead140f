// A session with KGMAKER as its program: the program module at
// C:\KINO\KGMAKER.EXE, the program's texts from its resource script and
// the application object, which owns the module loader.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <framework/resources.h>
#include <win16/module.h>

#include "session_fixture.h"
#include "shell/app.h"

namespace kg::movie::testing {

inline const win16::ResourceTable kNoResources{nullptr, 0};
inline const win16::ExportDef kNoExports[] = {{0, nullptr, nullptr, nullptr}};
inline const win16::ModuleDef kProgram{"KGMAKER", kNoExports, 0, &kNoResources,
                                       nullptr, nullptr, true};

struct Box {
  std::string text, caption;
  UINT type;
  bool operator==(const Box&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "{\"" << b.text << "\", \"" << b.caption << "\", " << b.type << "}";
}

class ProgramTest : public win16::testing::SessionTest {
 protected:
  void SetUp() override {
    program = win16::kernel::RegisterModule(&kProgram, "C:\\KINO\\KGMAKER.EXE");
    AfxSetInstanceHandle(program);
    texts = LoadLibrary(session.InstallModule("KGMKRES.DLL", "C:\\KGMKRES").c_str());
    ASSERT_GT(texts, 32);
    AfxSetResourceHandle(texts);
    app.m_hInstance = program;
  }
  void TearDown() override {
    AfxSetResourceHandle(0);
    AfxSetInstanceHandle(0);
  }

  // A copy of a built module (or of any built file under another name) at
  // a DOS path; copies, unlike the links InstallModule makes, may be made
  // read-only and deleted.
  void Place(const std::string& dosPath, const std::string& builtFile) {
    std::ifstream in(std::string(WIN16_MODULE_DIR) + "/" + builtFile, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    ASSERT_FALSE(bytes.str().empty()) << builtFile;
    // Never through a link to the build's own module.
    std::filesystem::remove(session.Host(dosPath));
    session.WriteFile(dosPath, bytes.str());
  }
  void Mervo(const std::string& value) {
    session.WriteFile("C:\\WINDOWS\\MERVO.INI", "[Mervo Applications]\r\nKINOGLYPH=" + value + "\r\n");
  }
  bool Exists(const std::string& dosPath) const {
    std::ifstream in(session.Host(dosPath));
    return in.good();
  }
  static std::vector<Box> Boxes() {
    std::vector<Box> boxes;
    for (const auto& r : win16::user::MessageBoxLog()) boxes.push_back({r.text, r.caption, r.type});
    return boxes;
  }
  static Box LoaderBox(const std::string& fileName) {
    return {"Kan inte l\xE4sa in filen " + fileName + " fr\xE5n det dynamiska biblioteket.",
            "Mervo Kinoglyph", MB_OK};
  }
  // The binders' box: the app has no name of its own here.
  static Box BinderBox(const std::string& path) {
    return {"Kan inte l\xE4sa in filen " + path +
                " fr\xE5n det dynamiska biblioteket.\n\nFilen finns inte eller kan vara skadad. "
                "Du kanske m\xE5ste installera om Kinoglyph.",
            "", MB_OK | MB_ICONSTOP};
  }

  HINSTANCE program = 0;
  HINSTANCE texts = 0;
  CKGApp app;
};

}  // namespace kg::movie::testing
