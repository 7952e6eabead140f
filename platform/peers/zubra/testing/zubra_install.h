// Zubra in a test's session: the runtime's modules in Zubra's directory,
// that directory on PATH, ZUBRA.INI with the user, MERVO.INI naming the
// program, and the version 1 marker when asked for.
#pragma once

#include <string>
#include <vector>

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

// One row of the items table, read with plain SQL from the note's file.
struct ItemRow {
  int sequence = 0;
  std::string name;
  int type = 0;
  int flags = 0;
  std::string sqlType;  // "text", "real", "blob"
  std::string bytes;    // the value's bytes (text as UTF-8)
  double real = 0;
};
std::vector<ItemRow> ReadItems(WORD note);
// The newest row of a name, or an empty row (sequence 0).
ItemRow NewestItem(WORD note, const std::string& name);
// The entries of a text-list row.
std::vector<std::string> TextListEntries(const ItemRow& row);

}  // namespace zubra::testing
