// Zubra in a test's session: the runtime's modules in Zubra's directory,
// that directory on PATH, ZUBRA.INI with the user, MERVO.INI naming the
// program, and the version 1 marker when asked for.
#pragma once

#include <string>

#include <session_fixture.h>
#include <zubra/runtime.h>

namespace zubra::testing {

struct ZubraSetup {
  std::string directory = "C:\\ZUBRA";
  int version = 2;
  std::string user = "CN=Anna Berg/OU=Utveckling/O=Mervo";
  // The database the returned note lives in.
  std::string database = "C:\\ZUBRA\\DATA\\TEST.QDB";
};

// Installs Zubra and opens a new note; returns its handle (0 on failure).
WORD InstallZubra(win16::testing::TempSession& session, const ZubraSetup& setup = {});

}  // namespace zubra::testing
