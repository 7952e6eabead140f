// The Zubra runtime stand-in: QRAPI.DLL, QRCORE.DLL, QRSTORE.DLL and
// QRSECURE.DLL, as far as the programs of the system call them.
//
// Callers bind the entries by module name and ordinal (QrTranslate and
// QRNAMESPLIT also by name) and call them with the signatures below. The
// export tables of the four modules are in module.cpp.
//
// The runtime keeps each database in one SQLite file on a DOS drive:
//   notes(note INTEGER PRIMARY KEY, created REAL)
//   items(note, sequence, name, type, flags, value)
// Items are appended with rising sequence numbers; a lookup finds the
// newest item of a name (names match ignoring case). Values are stored as
// SQL can read them: a text (0x0500) as UTF-8 TEXT, a number (0x0300) and
// a time (0x0400) as REAL, everything else as a BLOB of the bytes given.
// A text list (0x0501) is a BLOB of a 16-bit count and, per entry, a
// 16-bit length and the UTF-8 bytes.
//
// Character sets: QRSTORE 6 takes values in the runtime's set (UTF-8, as
// QrTranslate mode 0 makes it); names, the text-list calls (203, 204) and
// the text readers (194, 196) speak Windows-1252 and convert themselves.
//
// Times: an 8-byte double of seconds since 1 January 1970 UTC. A record's
// zone is minutes west of UTC without daylight saving time; its daylight
// flag says that the zone keeps daylight saving time, by the host's rules
// when the zone is the host's own.
#pragma once

#include <cstdint>
#include <string>

#include <win16.h>

namespace zubra {

// Status values; 0 is success.
enum : WORD {
  kOk = 0,
  kErrBadNote = 0x0101,
  kErrNoItem = 0x0102,
  kErrBadArgument = 0x0103,
  kErrStorage = 0x0104,
  kErrBadTime = 0x0105,
  kErrWrongType = 0x0106,
  kErrNoMemory = 0x0107,
  kErrNotInitialised = 0x0108,
  kErrNoUser = 0x0109,
};

// Item types.
enum : WORD {
  kTypeNumber = 0x0300,
  kTypeNumberList = 0x0301,
  kTypeTime = 0x0400,
  kTypeTimeList = 0x0401,
  kTypeText = 0x0500,
  kTypeTextList = 0x0501,
};

constexpr WORD kSummaryItem = 4;  // item flag

#pragma pack(push, 1)
// The runtime's broken-down time; -1 marks a field without value.
struct ZubraTimeRecord {
  SHORT year;  // full year
  SHORT month;  // 1 to 12
  SHORT day;
  SHORT weekday;  // 1 = Sunday
  SHORT hour;
  SHORT minute;
  SHORT second;
  SHORT hundredths;
  SHORT daylight;
  SHORT zone;
  double value;  // bytes 20-27
};
// Where an item or its value lies: a pool (global memory handle, locked
// with QRCORE 80) and an offset in it. Pool 0 is no block.
struct ZubraBlockId {
  WORD pool;
  WORD offset;
};
#pragma pack(pop)
static_assert(sizeof(ZubraTimeRecord) == 28);
static_assert(sizeof(ZubraBlockId) == 4);

// The 14 bytes NoteCopy (QRSTORE 154) fills: which note this is.
constexpr WORD kNoteCopySize = 14;
// offset 0 database id (32 bits), 4 note id (32 bits), 8 newest item
// sequence (32 bits), 12 note handle (16 bits).

// QRNAMESPLIT's parts record: 52 bytes, eight parts of {16-bit length,
// 32-bit far address into the full name} from offset 4: 4 country,
// 10 organisation, 16 unit 1, 22 unit 2, 28 unit 3, 34 unit 4, 40 common
// name, 46 the rest. Bytes 0-3 hold the number of parts found.
constexpr WORD kNamePartsSize = 52;
constexpr WORD kNamePartCommon = 40;

// ---- The entries, as callers call them ----------------------------------
// QRAPI
using QrApiInitFn = WORD();  // 1: 0 = ready
using QrApiTermFn = void();  // 3
// QRSTORE
using QrItemAppendFn = WORD(WORD note, WORD flags, LPCSTR name, WORD nameLength, WORD type,
                            const void* value, DWORD length);                        // 6
using QrItemInfoFn = WORD(WORD note, LPCSTR name, WORD nameLength, ZubraBlockId* item,
                          WORD* type, ZubraBlockId* value, DWORD* length);           // 62
using QrNoteCopyFn = WORD(WORD note, void* copy);                                    // 154
using QrGetTextFn = WORD(WORD note, LPCSTR name, LPSTR buffer, WORD size);           // 194
using QrTextListCountFn = WORD(WORD note, LPCSTR name);                              // 195
using QrGetTextListEntryFn = WORD(WORD note, LPCSTR name, WORD index, LPSTR buffer,
                                  WORD size);                                        // 196
using QrGetTimeFn = WORD(WORD note, LPCSTR name, double* time);                      // 197
using QrGetNumberFn = WORD(WORD note, LPCSTR name, double* number);                  // 198
using QrGetLongFn = DWORD(WORD note, LPCSTR name, DWORD defaultValue);               // 199
using QrSetNumberFn = WORD(WORD note, LPCSTR name, const double* number);            // 202
using QrCreateTextListFn = WORD(WORD note, LPCSTR name, LPCSTR text, WORD length);   // 203
using QrAppendTextListFn = WORD(WORD note, LPCSTR name, LPCSTR text, WORD length,
                                WORD allowDuplicates);                               // 204
// QRCORE
using QrInitTaskFn = WORD(WORD reserved);                      // 25: 0 = initialised
using QrTermTaskFn = void();                                   // 26
using QrGetZoneFn = void(SHORT* zone, SHORT* daylight);        // 65
using QrLockPoolFn = void*(WORD pool);                         // 80
using QrUnlockPoolFn = void(WORD pool);                        // 81
using QrTimeFn = WORD(ZubraTimeRecord* record);                // 131 fields to value, 132 back
using QrRegisterCodeFn = void(WORD codeSegment);               // 288
// 310 and QrTranslate: mode 0 Windows-1252 to the runtime's UTF-8, mode 1
// back. Reads at most length bytes (a NUL ends the text earlier), writes
// at most size - 1 bytes, never inside a character, and a NUL; the result
// is the length written.
using QrTranslateFn = WORD(WORD mode, LPCSTR text, WORD length, LPSTR out, WORD size);
using QrErrorTextFn = WORD(WORD reserved, WORD status, LPSTR buffer, WORD size);  // 614
using QrNameSplitFn = WORD(const void* reserved1, const void* reserved2, LPCSTR fullName,
                           void* parts, WORD partsSize);       // QRNAMESPLIT
// QRSECURE
using QrUserNameFn = WORD(WORD kind, LPSTR buffer, WORD reserved1, WORD reserved2);  // 19
using QrSecureCallbackFn = WORD();                             // 20
using QrSetCallbackFn = void(FARPROC callback);                // 21

// ---- The stand-in's own surface, for installers and tests ---------------
// Opens the database at a DOS path (creating the file and its tables when
// missing) and a note in it: noteId 0 makes a new note. 0 when the file
// cannot be made or the note does not exist.
WORD OpenNote(const std::string& databaseDosPath, DWORD noteId = 0);
void CloseNote(WORD note);
// The note's id in its database, 0 for an unknown handle.
DWORD NoteIdOf(WORD note);
// Host path of the SQLite file behind a note, "" for an unknown handle.
std::string DatabaseFileOf(WORD note);
// What QRAPI 1 answers from now on (0, ready, unless a test says otherwise).
void SetApiInitStatus(WORD status);
// What QRCORE 25 answers a task not yet initialised (0 unless a test says
// otherwise).
void SetInitTaskStatus(WORD status);
// Tasks the runtime was initialised for (QRCORE 25) and not ended.
int InitialisedTasks();
// The code segment and callback last registered (QRCORE 288, QRSECURE 21).
WORD RegisteredCodeSegment();
FARPROC RegisteredCallback();

}  // namespace zubra
