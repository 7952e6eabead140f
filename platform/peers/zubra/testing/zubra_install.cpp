/*
 * Prepares a session that looks like an installed Zubra and reads back what was stored in it. The
 * modules, PATH and profile entries go in before the note is opened, and the returned handle is
 * what the reading helpers take. ReadItems queries the SQLite file behind that note directly, so a
 * test sees the rows themselves and not the result of a runtime lookup. NewestItem picks from
 * those rows, and TextListEntries decodes the bytes of one.
 */
#include "zubra_install.h"

#include <sqlite3.h>

#include <win16/dos.h>
#include <win16/profile.h>

namespace zubra::testing {

WORD InstallZubra(win16::testing::TempSession& session, const ZubraSetup& setup) {
  for (const char* module : {"QRAPI.DLL", "QRCORE.DLL", "QRSTORE.DLL", "QRSECURE.DLL"})
    session.InstallModule(module, setup.directory);
  std::string dir = setup.directory;
  // The directory must not be empty, since back() needs a last character.
  if (dir.back() != '\\') dir += '\\';
  if (setup.version == 1) session.WriteFile(dir + "_DBZUBRA.DLL", "");
  std::string path = win16::dos::GetEnvironmentVariable("PATH");
  // The test for an empty PATH avoids a leading semicolon. With "C:\DOS" already there the result
  // is "C:\DOS;C:\ZUBRA".
  win16::dos::SetEnvironmentVariable("PATH", path.empty() ? setup.directory : path + ";" + setup.directory);
  WritePrivateProfileString("Zubra", "UserName", setup.user.c_str(), "ZUBRA.INI");
  WritePrivateProfileString("Zubra", "Directory", setup.directory.c_str(), "ZUBRA.INI");
  WritePrivateProfileString("MERVO APPLICATIONS", "ZUBRA", (dir + "ZUBRA.EXE").c_str(), "MERVO.INI");
  size_t slash = setup.database.find_last_of('\\');
  if (slash != std::string::npos) win16::dos::MakeDirectory(setup.database.substr(0, slash).c_str());
  return OpenNote(setup.database);
}

std::vector<ItemRow> ReadItems(WORD note) {
  std::vector<ItemRow> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(DatabaseFileOf(note).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // SQLite usually hands out a handle even when opening fails, so it has to be closed here too;
    // closing null does nothing.
    sqlite3_close(db);
    return rows;
  }
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT sequence, name, type, flags, typeof(value), value FROM items"
                     " WHERE note = ?1 ORDER BY sequence",
                     -1, &st, nullptr);
  sqlite3_bind_int64(st, 1, NoteIdOf(note));
  while (sqlite3_step(st) == SQLITE_ROW) {
    ItemRow r;
    r.sequence = sqlite3_column_int(st, 0);
    r.name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    r.type = sqlite3_column_int(st, 2);
    r.flags = sqlite3_column_int(st, 3);
    r.sqlType = reinterpret_cast<const char*>(sqlite3_column_text(st, 4));
    r.real = sqlite3_column_double(st, 5);
    if (r.sqlType == "text" || r.sqlType == "blob") {
      const void* p = sqlite3_column_blob(st, 5);
      // SQLite gives a null pointer for an empty blob, and a std::string can't be built from that.
      r.bytes = p ? std::string(static_cast<const char*>(p), sqlite3_column_bytes(st, 5)) : "";
    }
    rows.push_back(r);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return rows;
}

ItemRow NewestItem(WORD note, const std::string& name) {
  ItemRow newest;
  // Rows come in ascending sequence, so the last match is the newest. Unlike the runtime's
  // lookups, the comparison minds case.
  for (const ItemRow& r : ReadItems(note))
    if (r.name == name) newest = r;
  return newest;
}

std::vector<std::string> TextListEntries(const ItemRow& row) {
  std::vector<std::string> entries;
  const std::string& b = row.bytes;
  if (b.size() < 2) return entries;
  // Counts and lengths are two bytes, low byte first. For 02 00, 01 00 'a', 02 00 'b' 'c' the
  // position goes 2, 5, 9 and the entries are "a" and "bc". A length that runs past the end yields
  // a shortened last entry and ends the loop.
  size_t count = static_cast<unsigned char>(b[0]) | static_cast<unsigned char>(b[1]) << 8, at = 2;
  for (size_t i = 0; i < count && at + 2 <= b.size(); ++i) {
    size_t n = static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
    entries.push_back(b.substr(at + 2, n));
    at += 2 + n;
  }
  return entries;
}

}  // namespace zubra::testing
