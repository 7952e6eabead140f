// Databases, notes and items on SQLite (QRSTORE).
#include <sqlite3.h>

#include <cmath>
#include <cstring>

#include <win16/charset.h>
#include <win16/drives.h>
#include <win16/task.h>

#include "state.h"

namespace zubra {
namespace detail {
namespace {

// The value column has no declared type, so SQLite keeps each value in the storage class it was
// bound with, which ColumnBytes relies on. The primary key makes a sequence number unique within
// its note, and IF NOT EXISTS lets the same script run on an existing file.
constexpr char kSchema[] =
    "CREATE TABLE IF NOT EXISTS notes(note INTEGER PRIMARY KEY, created REAL);"
    "CREATE TABLE IF NOT EXISTS items(note INTEGER NOT NULL, sequence INTEGER NOT NULL,"
    " name TEXT NOT NULL, type INTEGER NOT NULL, flags INTEGER NOT NULL, value,"
    " PRIMARY KEY(note, sequence));";

// One prepared statement; every value from outside goes in as a parameter.
class Statement {
 public:
  // A failed prepare leaves stmt_ null. The binders then do nothing and Step returns SQLITE_ERROR,
  // so callers can chain the binds and check just the result of Step.
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  // A copy would finalize the same statement twice.
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return stmt_ != nullptr; }
  sqlite3_stmt* get() const { return stmt_; }
  Statement& Int(int i, sqlite3_int64 v) {
    if (stmt_) sqlite3_bind_int64(stmt_, i, v);
    return *this;
  }
  Statement& Text(int i, const std::string& v) {
    // SQLITE_TRANSIENT makes SQLite take its own copy. BindValue passes a temporary string that is
    // gone before Step runs.
    if (stmt_) sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& Real(int i, double v) {
    if (stmt_) sqlite3_bind_double(stmt_, i, v);
    return *this;
  }
  Statement& Blob(int i, const void* data, size_t n) {
    // A null pointer would be bound as SQL NULL, so an empty value passes "" and stays a
    // zero-length blob.
    if (stmt_) sqlite3_bind_blob(stmt_, i, n ? data : "", static_cast<int>(n), SQLITE_TRANSIENT);
    return *this;
  }
  // SQLITE_ROW, SQLITE_DONE or an error.
  int Step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// An FNV-1a hash of the path, wrapping at 32 bits, so the same upper-case path gives the same id
// in every session. A hash of 0 becomes 1, which keeps the id nonzero.
DWORD DatabaseId(const std::string& dosPath) {
  DWORD h = 2166136261u;
  for (unsigned char c : dosPath) h = (h ^ c) * 16777619u;
  return h ? h : 1;
}

// The upper-case full path is the key, so two spellings that differ in case share one connection.
// Notes hold the returned raw pointer; it survives growth of the vector, because only the
// unique_ptrs move, and ends with ResetRuntime.
Database* OpenDatabase(State& s, const std::string& dosPath) {
  std::string full;
  if (!win16::dos::FullPath(dosPath, &full)) return nullptr;
  full = win16::charset::AnsiUpperString(full);
  for (auto& d : s.databases)
    if (d->dosPath == full) return d.get();
  auto d = std::make_unique<Database>();
  d->dosPath = full;
  if (!win16::dos::HostPath(full, &d->hostPath)) return nullptr;
  if (sqlite3_open_v2(d->hostPath.c_str(), &d->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                      nullptr) != SQLITE_OK ||
      sqlite3_exec(d->db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
    // SQLite can hand back a connection even when opening fails, so both failures close it;
    // closing a null one is harmless.
    sqlite3_close(d->db);
    return nullptr;
  }
  // A statement that meets another connection's lock retries for up to 2 seconds before it fails,
  // which callers see as kErrStorage.
  sqlite3_busy_timeout(d->db, 2000);
  // Every item is its own transaction: a crash of the session loses none,
  // and without waiting for the disk each time a note's 28 writes stay quick.
  sqlite3_exec(d->db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
  d->id = DatabaseId(full);
  s.databases.push_back(std::move(d));
  return s.databases.back().get();
}

// Notes go before databases because they point into them. Statuses set through SetApiInitStatus
// and SetInitTaskStatus return to 0, so they do not reach the next session; coreInstance is kept.
void ResetRuntime() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  // The session's memory goes with it; the pools need no freeing here.
  s.notes.clear();
  // sqlite3_close refuses while a statement is open. Statement objects are locals of functions
  // that hold the mutex, so none is left at this point.
  for (auto& d : s.databases) sqlite3_close(d->db);
  s.databases.clear();
  s.nextNote = 1;
  s.tasks.clear();
  s.codeSegment = 0;
  s.callback = nullptr;
  s.apiInits = 0;
  s.apiInitStatus = 0;
  s.initTaskStatus = 0;
}

[[maybe_unused]] const bool kRegistered = [] {
  win16::kernel::AddSessionResetHook(&ResetRuntime);
  return true;
}();

// The caller must hold the mutex. The pointer stays good until this note is erased; adding other
// notes does not move it.
Note* FindNote(State& s, WORD handle) {
  auto it = s.notes.find(handle);
  return it == s.notes.end() ? nullptr : &it->second;
}

// A name as the caller gave it: at most length bytes, ended by a NUL.
std::string NameOf(LPCSTR name, size_t length) {
  if (!name) return {};
  size_t n = 0;
  while (n < length && name[n]) ++n;
  // The limit counts the caller's Windows-1252 bytes; the converted name may be longer.
  return ToRuntime(name, n);
}

std::string NameOf(LPCSTR name) { return name ? ToRuntime(name, std::strlen(name)) : std::string(); }

// sequence, together with the note's id, is the key that Replace needs to overwrite the item
// found.
struct Item {
  sqlite3_int64 sequence = 0;
  WORD type = 0;
  std::string bytes;  // the value as a caller sees it, without the type word
};

std::string ColumnBytes(sqlite3_stmt* st, int col) {
  switch (sqlite3_column_type(st, col)) {
    case SQLITE_FLOAT:
    case SQLITE_INTEGER: {
      // Numbers and times leave as the 8 raw bytes of a double. An INTEGER is converted too, so a
      // whole number written into the file by other means still reads as a number.
      double v = sqlite3_column_double(st, col);
      return std::string(reinterpret_cast<const char*>(&v), sizeof v);
    }
    case SQLITE_NULL: return {};
    default: {
      const void* p = sqlite3_column_blob(st, col);
      int n = sqlite3_column_bytes(st, col);
      // SQLite returns a null pointer for a zero-length blob, and that must become an empty
      // string.
      return p ? std::string(static_cast<const char*>(p), n) : std::string();
    }
  }
}

// The newest item of the name; type 0 asks for any type.
WORD FindItem(Note& note, const std::string& name, Item* item, WORD type = 0) {
  // The highest sequence wins: with items 3 and 7 of one name, 7 is found. If a type is given and
  // only 3 has it, 3 is found instead. NOCASE folds just the ASCII letters, so names that differ
  // in the case of an accented letter stay distinct.
  Statement st(note.database->db,
               type ? "SELECT sequence, type, value FROM items WHERE note = ?1 AND name = ?2"
                      " COLLATE NOCASE AND type = ?3 ORDER BY sequence DESC LIMIT 1"
                    : "SELECT sequence, type, value FROM items WHERE note = ?1 AND name = ?2"
                      " COLLATE NOCASE ORDER BY sequence DESC LIMIT 1");
  st.Int(1, note.id).Text(2, name);
  // Parameter 3 exists only in the query with a type.
  if (type) st.Int(3, type);
  int rc = st.Step();
  // Kept apart from kErrStorage because QrSetNumber and QrAppendTextList answer a missing item by
  // creating it, which they must not do after a failed read.
  if (rc == SQLITE_DONE) return kErrNoItem;
  if (rc != SQLITE_ROW) return kErrStorage;
  item->sequence = sqlite3_column_int64(st.get(), 0);
  item->type = static_cast<WORD>(sqlite3_column_int(st.get(), 1));
  item->bytes = ColumnBytes(st.get(), 2);
  return kOk;
}

void BindValue(Statement& st, int i, WORD type, const void* value, size_t length) {
  // A number or time of any other length is stored as a blob, so the bytes survive, but GetDouble
  // later answers kErrWrongType for it.
  if ((type == kTypeNumber || type == kTypeTime) && length == sizeof(double)) {
    double v;
    // Copied rather than dereferenced, since the caller's pointer need not be aligned for a
    // double.
    std::memcpy(&v, value, sizeof v);
    st.Real(i, v);
  } else if (type == kTypeText) {
    st.Text(i, std::string(static_cast<const char*>(value), length));
  } else {
    st.Blob(i, value, length);
  }
}

WORD Append(Note& note, WORD flags, const std::string& name, WORD type, const void* value,
            size_t length) {
  // The next number is computed inside the INSERT, so no other writer can take it in between. A
  // note without items starts at 1; one whose highest is 5 continues with 6.
  Statement st(note.database->db,
               "INSERT INTO items(note, sequence, name, type, flags, value) VALUES(?1,"
               " (SELECT IFNULL(MAX(sequence), 0) + 1 FROM items WHERE note = ?1), ?2, ?3, ?4, ?5)");
  st.Int(1, note.id).Text(2, name).Int(3, type).Int(4, flags);
  BindValue(st, 5, type, value, length);
  return st.Step() == SQLITE_DONE ? kOk : kErrStorage;
}

// Name, flags and sequence stay as they were, so the item keeps its place among items of the same
// name. An UPDATE that matches no row also ends in SQLITE_DONE; callers pass a sequence they have
// just found under the lock.
WORD Replace(Note& note, sqlite3_int64 sequence, WORD type, const void* value, size_t length) {
  Statement st(note.database->db,
               "UPDATE items SET type = ?3, value = ?4 WHERE note = ?1 AND sequence = ?2");
  st.Int(1, note.id).Int(2, sequence).Int(3, type);
  BindValue(st, 4, type, value, length);
  return st.Step() == SQLITE_DONE ? kOk : kErrStorage;
}

// Text lists: a 16-bit count, then a 16-bit length and the bytes of each entry.
std::vector<std::string> DecodeTextList(const std::string& bytes) {
  std::vector<std::string> entries;
  if (bytes.size() < 2) return entries;
  // Low byte first. The casts to BYTE matter: where char is signed, a byte such as 0x90 would turn
  // negative and spoil the count.
  size_t count = static_cast<BYTE>(bytes[0]) | static_cast<BYTE>(bytes[1]) << 8, at = 2;
  for (size_t i = 0; i < count && at + 2 <= bytes.size(); ++i) {
    size_t n = static_cast<BYTE>(bytes[at]) | static_cast<BYTE>(bytes[at + 1]) << 8;
    at += 2;
    // A blob that ends too early yields the entries that are complete and drops the rest.
    if (at + n > bytes.size()) break;
    entries.push_back(bytes.substr(at, n));
    at += n;
  }
  return entries;
}

// The entries "ab" and "c" become 02 00, 02 00 61 62, 01 00 63. Counts and lengths keep only their
// low 16 bits, so callers must hold both to 65,535: EntryOf limits the length and QrAppendTextList
// the count.
std::string EncodeTextList(const std::vector<std::string>& entries) {
  std::string out;
  auto word = [&](size_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
  };
  word(entries.size());
  for (const auto& e : entries) {
    word(e.size());
    out += e;
  }
  return out;
}

// The entries of a text or text-list item, in the runtime's set.
std::vector<std::string> TextEntries(const Item& item) {
  // A plain text counts as a list of one, which lets the text-list readers work on both types.
  // Other types have no entries.
  if (item.type == kTypeText) return {item.bytes};
  if (item.type == kTypeTextList) return DecodeTextList(item.bytes);
  return {};
}

// An entry of at most 65,535 bytes.
std::string EntryOf(LPCSTR text, WORD length) {
  if (!text) return {};
  size_t n = 0;
  while (n < length && text[n]) ++n;
  std::string entry = ToRuntime(text, n);
  // A Windows-1252 character takes at most 3 bytes in UTF-8, as the euro sign does, so 21,845
  // source bytes never exceed 65,535. Cutting the source instead of the result keeps the last
  // character whole.
  if (entry.size() > 0xFFFF) entry = ToRuntime(text, 0xFFFF / 3);
  return entry;
}

}  // namespace
}  // namespace detail

using namespace detail;

WORD OpenNote(const std::string& databaseDosPath, DWORD noteId) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  Database* d = OpenDatabase(s, databaseDosPath);
  if (!d) return 0;
  if (noteId == 0) {
    // strftime returns text, which the REAL column turns into a number. note is left out, so
    // SQLite assigns the next row id, read back below as the note's id.
    Statement st(d->db, "INSERT INTO notes(created) VALUES(strftime('%s', 'now'))");
    if (st.Step() != SQLITE_DONE) return 0;
    noteId = static_cast<DWORD>(sqlite3_last_insert_rowid(d->db));
  } else {
    Statement st(d->db, "SELECT note FROM notes WHERE note = ?1");
    st.Int(1, noteId);
    if (st.Step() != SQLITE_ROW) return 0;
  }
  // Tries each handle from 1 to 65,535 once, starting after the last one given out. After 65,535
  // the counter wraps to 0 and is set to 1, because 0 reports failure. Opening one note twice
  // gives two handles with separate pools.
  for (int tries = 0; tries < 0xFFFF; ++tries) {
    WORD h = s.nextNote++;
    if (s.nextNote == 0) s.nextNote = 1;
    if (h && !s.notes.count(h)) {
      s.notes[h] = Note{d, noteId, {}};
      return h;
    }
  }
  return 0;
}

void CloseNote(WORD handle) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  Note* note = FindNote(s, handle);
  if (!note) return;
  // Blocks handed out by QrItemInfo end here, so their ids must not be locked afterwards. The
  // items stay in the file and the database stays open for other notes.
  for (HGLOBAL pool : note->pools) GlobalFree(pool);
  s.notes.erase(handle);
}

DWORD NoteIdOf(WORD handle) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  Note* note = FindNote(s, handle);
  return note ? note->id : 0;
}

std::string DatabaseFileOf(WORD handle) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  Note* note = FindNote(s, handle);
  return note ? note->database->hostPath : std::string();
}

WORD QrItemAppend(WORD handle, WORD flags, LPCSTR name, WORD nameLength, WORD type,
                  const void* value, DWORD length) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  Note* note = FindNote(s, handle);
  if (!note) return kErrBadNote;
  // A null value is accepted only with length 0, and 16,777,215 bytes is the longest value taken.
  // The value is stored without conversion; just the name is converted.
  if (!name || (!value && length) || length > 0x00FFFFFF) return kErrBadArgument;
  return Append(*note, flags, NameOf(name, nameLength), type, value, length);
}

WORD QrItemInfo(WORD handle, LPCSTR name, WORD nameLength, ZubraBlockId* itemBlock, WORD* type,
                ZubraBlockId* valueBlock, DWORD* length) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  Note* note = FindNote(s, handle);
  if (!note) return kErrBadNote;
  if (!name) return kErrBadArgument;
  Item item;
  if (WORD status = FindItem(*note, NameOf(name, nameLength), &item)) return status;
  if (valueBlock) {
    // The value block: the type word, then the value's bytes.
    HGLOBAL pool = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 2 + item.bytes.size());
    BYTE* p = pool ? static_cast<BYTE*>(GlobalLock(pool)) : nullptr;
    if (!p) {
      if (pool) GlobalFree(pool);
      return kErrNoMemory;
    }
    p[0] = static_cast<BYTE>(item.type);
    p[1] = static_cast<BYTE>(item.type >> 8);
    if (!item.bytes.empty()) std::memcpy(p + 2, item.bytes.data(), item.bytes.size());
    GlobalUnlock(pool);
    // Recorded only once it is filled, so the error path above can free the block itself. Repeated
    // calls on one note pile up blocks until CloseNote.
    note->pools.push_back(pool);
    *valueBlock = ZubraBlockId{pool, 0};
  }
  // This id names the item by note handle and the low 16 bits of its sequence. Unlike the value's
  // id, its pool is no memory handle and cannot be locked.
  if (itemBlock) *itemBlock = ZubraBlockId{handle, static_cast<WORD>(item.sequence)};
  if (type) *type = item.type;
  if (length) *length = static_cast<DWORD>(2 + item.bytes.size());
  return kOk;
}

WORD QrNoteCopy(WORD handle, void* copy) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  Note* note = FindNote(s, handle);
  if (!note) return kErrBadNote;
  if (!copy) return kErrBadArgument;
  // MAX without GROUP BY yields one row even for a note without items, and IFNULL makes that 0.
  Statement st(note->database->db, "SELECT IFNULL(MAX(sequence), 0) FROM items WHERE note = ?1");
  st.Int(1, note->id);
  if (st.Step() != SQLITE_ROW) return kErrStorage;
  DWORD newest = static_cast<DWORD>(sqlite3_column_int64(st.get(), 0));
  BYTE* p = static_cast<BYTE*>(copy);
  auto put32 = [&](int at, DWORD v) {
    // Written byte by byte, low byte first, so copy needs no alignment: 0x12345678 becomes 78 56
    // 34 12.
    for (int i = 0; i < 4; ++i) p[at + i] = static_cast<BYTE>(v >> (8 * i));
  };
  put32(0, note->database->id);
  put32(4, note->id);
  put32(8, newest);
  p[12] = static_cast<BYTE>(handle);
  p[13] = static_cast<BYTE>(handle >> 8);
  return kOk;
}

WORD QrGetText(WORD handle, LPCSTR name, LPSTR buffer, WORD size) {
  // On a text list this reads the first entry.
  return QrGetTextListEntry(handle, name, 0, buffer, size);
}

WORD QrTextListCount(WORD handle, LPCSTR name) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  Note* note = FindNote(s, handle);
  Item item;
  // An unknown note or a failed lookup counts as 0, the same as a list without entries.
  if (!note || FindItem(*note, NameOf(name), &item)) return 0;
  return static_cast<WORD>(TextEntries(item).size());
}

WORD QrGetTextListEntry(WORD handle, LPCSTR name, WORD index, LPSTR buffer, WORD size) {
  // Cleared before anything can fail, so the caller finds an empty string on each early return.
  // With size 0 the buffer is not touched.
  if (buffer && size) buffer[0] = 0;
  State& s = S();
  std::lock_guard lock(s.mutex);
  Note* note = FindNote(s, handle);
  Item item;
  if (!note || FindItem(*note, NameOf(name), &item)) return 0;
  std::vector<std::string> entries = TextEntries(item);
  if (index >= entries.size()) return 0;
  return CopyOut(FromRuntime(entries[index].data(), entries[index].size()), buffer, size);
}

namespace {
WORD GetDouble(WORD handle, LPCSTR name, WORD type, double* out) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  Note* note = FindNote(s, handle);
  if (!note) return kErrBadNote;
  if (!out) return kErrBadArgument;
  Item item;
  if (WORD status = FindItem(*note, NameOf(name), &item)) return status;
  // Only the newest item of the name is considered: if it has another type, an older one of the
  // right type is not searched for. On an error, out keeps its old value.
  if (item.type != type || item.bytes.size() != sizeof(double)) return kErrWrongType;
  std::memcpy(out, item.bytes.data(), sizeof(double));
  return kOk;
}
}  // namespace

WORD QrGetTime(WORD handle, LPCSTR name, double* time) { return GetDouble(handle, name, kTypeTime, time); }

WORD QrGetNumber(WORD handle, LPCSTR name, double* number) {
  return GetDouble(handle, name, kTypeNumber, number);
}

DWORD QrGetLong(WORD handle, LPCSTR name, DWORD defaultValue) {
  double v = 0;
  if (GetDouble(handle, name, kTypeNumber, &v) != kOk || std::isnan(v)) return defaultValue;
  // The limits are tested before the casts because converting a double that does not fit is
  // undefined. Fractions are cut toward zero and negatives return their two's complement: 3e10
  // gives 0xFFFFFFFF, and -1.5 gives -1, which is also 0xFFFFFFFF.
  if (v >= 0) return v >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<DWORD>(v);
  return v <= -2147483648.0 ? 0x80000000u : static_cast<DWORD>(static_cast<LONG>(v));
}

WORD QrSetNumber(WORD handle, LPCSTR name, const double* number) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  Note* note = FindNote(s, handle);
  if (!note) return kErrBadNote;
  if (!name || !number) return kErrBadArgument;
  std::string n = NameOf(name);
  Item item;
  WORD status = FindItem(*note, n, &item);
  // Only a new item gets kSummaryItem. An existing one of any type is overwritten, becomes a
  // number and keeps its flags.
  if (status == kErrNoItem) return Append(*note, kSummaryItem, n, kTypeNumber, number, sizeof(double));
  if (status) return status;
  return Replace(*note, item.sequence, kTypeNumber, number, sizeof(double));
}

WORD QrCreateTextList(WORD handle, LPCSTR name, LPCSTR text, WORD length) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  Note* note = FindNote(s, handle);
  if (!note) return kErrBadNote;
  if (!name) return kErrBadArgument;
  std::string value = EncodeTextList({EntryOf(text, length)});
  // Adds an item even when the name exists; the older one stays in the file and lookups by name
  // find this one. A null text gives a list with one empty entry.
  return Append(*note, kSummaryItem, NameOf(name), kTypeTextList, value.data(), value.size());
}

WORD QrAppendTextList(WORD handle, LPCSTR name, LPCSTR text, WORD length, WORD allowDuplicates) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  Note* note = FindNote(s, handle);
  if (!note) return kErrBadNote;
  if (!name) return kErrBadArgument;
  std::string n = NameOf(name), entry = EntryOf(text, length);
  Item item;
  // Asks for a list only, so a newer item of the same name but another type is passed over and
  // left alone.
  WORD status = FindItem(*note, n, &item, kTypeTextList);
  if (status == kErrNoItem) {
    std::string value = EncodeTextList({entry});
    return Append(*note, kSummaryItem, n, kTypeTextList, value.data(), value.size());
  }
  if (status) return status;
  std::vector<std::string> entries = DecodeTextList(item.bytes);
  // Entries are compared byte by byte in UTF-8, so "Ann" and "ann" are different. A duplicate
  // counts as success and writes nothing.
  if (!allowDuplicates)
    for (const auto& e : entries)
      if (e == entry) return kOk;
  // One entry more would overflow the 16-bit count. This check and the size check below come
  // before Replace, so a refused entry leaves the stored list unchanged.
  if (entries.size() >= 0xFFFF) return kErrBadArgument;
  entries.push_back(entry);
  std::string value = EncodeTextList(entries);
  if (value.size() > 0x00FFFFFF) return kErrBadArgument;
  return Replace(*note, item.sequence, kTypeTextList, value.data(), value.size());
}

}  // namespace zubra
