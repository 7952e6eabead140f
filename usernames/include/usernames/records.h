// The user-name service's records and entries, shared by the broker
// MRVNAMES, its providers, the loaders MRVQLOAD and MRVQINIT, and hosts.
//
// Every entry of the broker and the providers returns a 32-bit result,
// 0 for success, and reports a failure in an UnsStatus.
#pragma once

#include <cstddef>

#include <win16.h>

namespace usernames {

#pragma pack(push, 1)
// Which call failed: kind, the failing call's result, 0, and the id of
// the message in the broker's string table.
struct UnsStatus {
  WORD kind;
  WORD code;
  WORD reserved;
  WORD message;
};

// One user name and where it came from.
struct UserNameRecord {
  char name[255];
  WORD fromDocumentDatabase;  // 1: the name comes from Zubra
  char source[255];
  WORD origin;
  UnsStatus status;
};
#pragma pack(pop)
static_assert(sizeof(UnsStatus) == 8);
static_assert(sizeof(UserNameRecord) == 522);
static_assert(offsetof(UserNameRecord, fromDocumentDatabase) == 255);
static_assert(offsetof(UserNameRecord, source) == 257);
static_assert(offsetof(UserNameRecord, origin) == 512);
static_assert(offsetof(UserNameRecord, status) == 514);

// UnsStatus kinds.
enum : WORD {
  kStatusNone = 0,
  kStatusDocumentDatabase = 1,
  kStatusNetwork = 2,
  kStatusWindowsCall = 3,
  kStatusDirectory = 4,
};

// UserNameRecord origins.
enum : WORD {
  kOriginLive = 0,
  kOriginCachedEMail = 1,
  kOriginCachedNetwork = 2,
  kOriginAlias = 3,
};

// Results of the broker and the providers.
enum : DWORD {
  kUnsOk = 0,
  kUnsMissing = 5,       // a library or an entry is missing, or a call failed
  kUnsNoName = 6,        // the source holds no name
  kUnsNoString = 8,      // a text of the broker's table cannot be loaded
  kUnsNoRuntime = 10,    // the document database cannot be prepared
  kUnsNoNetwork = 11,
  kUnsNoNetworkUser = 12,
  kUnsBadQuery = 3,
  kUnsIniWrite = 14,
  kUnsRuntimeEnd = 15,
};

// The broker's string table.
enum : WORD {
  kIdsMervoMail = 201,
  kIdsApplication = 202,
  kIdsProgram = 203,
  kIdsZubra = 204,
  kIdsPostrixWin = 205,
  kIdsPostrix = 206,
  kIdsNamn = 207,
  kIdsUserNameService = 208,
  kIdsAliasUser = 209,
  kIdsEMailUser = 210,
  kIdsEMailSource = 211,
  kIdsNetUser = 212,
  kIdsNetSource = 213,
  kIdsMervoApplications = 214,
  kIdsZubraKey = 215,
  kIdsSourceZubra = 216,
  kIdsSourceNetWare = 217,
  kIdsSourceLanManager = 218,
  kIdsSourceVines = 219,
  kIdsSourcePostrix = 220,
  kIdsSourceAlias = 221,
  kIdsFileZubraProvider = 222,
  kIdsFilePostrixProvider = 223,
  kIdsFileNetProvider = 224,
  kIdsFileUser = 225,
  kIdsFileLoader = 226,
  kIdsFileInitialiser = 227,
  kIdsMervoIni = 228,
  kIdsBackslash = 229,
  kIdsUnknown = 230,
  kIdsErrZubraApi = 231,
  kIdsErrLoadLibrary = 232,
  kIdsErrGetProcAddress = 233,
  kIdsErrNetwork = 234,
  kIdsErrString = 235,
  kIdsErrDirectoryPath = 236,
  kIdsErrDirectoryDos = 237,
  kIdsErrIniWrite = 238,
};

// ---- The broker's exports ----------------------------------------------
using UnsGetUserNameFn = DWORD(UserNameRecord* record);                          // 2
using UnsGet2UserNamesFn = DWORD(UserNameRecord* first, UserNameRecord* second);  // 3
using UnsInitFn = DWORD(UnsStatus* status);                                      // 4
using UnsTermFn = DWORD(UnsStatus* status);                                      // 5
using UnsQueryMetricsFn = DWORD(WORD flag, WORD* pair);                          // 6
using UnsGetResourceStringFn = DWORD(WORD id, LPSTR buffer);                     // 7
using UnsSetAliasNameFn = DWORD(LPCSTR name, UnsStatus* status);                 // 8
constexpr WORD kOrdGetResourceString = 7;
// A provider's exports: 2 UnsInitFn, 3 UnsTermFn, 4 UnsGetUserNameFn.
constexpr WORD kOrdProviderInit = 2;
constexpr WORD kOrdProviderTerm = 3;
constexpr WORD kOrdProviderGetUserName = 4;

// ---- MRVQLOAD ----------------------------------------------------------
using GetPathFn = WORD(LPSTR productDirectory, LPSTR currentDirectory);  // 2
using SetPathFn = WORD(LPCSTR directory);                                // 3
using IsZubraLoadableFn = WORD();                                        // 4
using IsZubraV2Fn = WORD();                                              // 5
constexpr WORD kOrdGetPath = 2;
constexpr WORD kOrdSetPath = 3;
constexpr WORD kOrdIsZubraLoadable = 4;
constexpr WORD kOrdIsZubraV2 = 5;
constexpr UINT kPathSize = 128;  // GETPATH's buffers, with the NUL

// ---- MRVQINIT ----------------------------------------------------------
using AppZubraInitFn = WORD();  // 2
using AppZubraTermFn = WORD();  // 3
constexpr WORD kOrdAppZubraInit = 2;
constexpr WORD kOrdAppZubraTerm = 3;

// Finds an export by ordinal; false when the module lacks it.
template <class Sig>
bool BindOrdinal(win16::Proc<Sig>& entry, HINSTANCE module, WORD ordinal) {
  entry = win16::Proc<Sig>(GetProcAddress(module, MAKEINTRESOURCE(ordinal)));
  return static_cast<bool>(entry);
}

}  // namespace usernames
