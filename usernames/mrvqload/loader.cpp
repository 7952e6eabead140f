// MRVQLOAD: finds Zubra's program directory, makes it current and back,
// and tells whether the runtime can be loaded and which version it is.
#include <cstring>

#include <win16/dos.h>
#include <win16/drives.h>
#include <win16/profile.h>

#include "exports.h"

namespace {

// Finds the program directory through WIN.INI or a private profile, switches drive and directory,
// and probes for the runtime. The section and key names are string resources, so LoadTexts runs
// before the profiles are read and needs the instance stored at load. IsZubraV2 builds on GetPath,
// and IsZubraLoadable on IsZubraV2. For GetPath and SetPath 0 means success, but for the two
// probes it means no.
enum : WORD {
  kIdsMervoMail = 200,
  kIdsApplication = 201,
  kIdsProgram = 202,
  kIdsZubra = 203,
  kIdsMervoApplications = 204,
  kIdsZubraKey = 205,
  kIdsMervoIni = 206,
  kIdsBackslash = 207,
  kIdsColon = 208,
};

// A version 1 runtime keeps this file in its program directory.
constexpr char kVersion1Marker[] = "_DBZUBRA.DLL";

HINSTANCE g_instance = 0;

struct Texts {
  char mervoMail[32], application[32], program[32], zubra[32];
  char mervoApplications[32], zubraKey[32], mervoIni[32], backslash[4], colon[4];
};

// LoadString returns 0 for a missing string, so an absent or empty text fails the whole LoadTexts.
bool Load(WORD id, char* buffer, int size) { return LoadString(g_instance, id, buffer, size) > 0; }

bool LoadTexts(Texts& t) {
  return Load(kIdsMervoMail, t.mervoMail, sizeof t.mervoMail) &&
         Load(kIdsApplication, t.application, sizeof t.application) &&
         Load(kIdsProgram, t.program, sizeof t.program) && Load(kIdsZubra, t.zubra, sizeof t.zubra) &&
         Load(kIdsMervoApplications, t.mervoApplications, sizeof t.mervoApplications) &&
         Load(kIdsZubraKey, t.zubraKey, sizeof t.zubraKey) &&
         Load(kIdsMervoIni, t.mervoIni, sizeof t.mervoIni) &&
         Load(kIdsBackslash, t.backslash, sizeof t.backslash) && Load(kIdsColon, t.colon, sizeof t.colon);
}

// WIN.INI counts only if its application entry is t.zubra in any letter case; otherwise, or if it
// names no program, the private profile is read. product must hold kPathSize bytes.
void ReadProductDirectory(const Texts& t, LPSTR product) {
  product[0] = 0;
  char application[64];
  GetProfileString(t.mervoMail, t.application, "", application, sizeof application);
  if (lstrcmpi(application, t.zubra) == 0)
    GetProfileString(t.mervoMail, t.program, "", product, usernames::kPathSize);
  if (!product[0])
    GetPrivateProfileString(t.mervoApplications, t.zubraKey, "", product, usernames::kPathSize, t.mervoIni);
  if (!product[0]) return;
  // The value names the program; its directory is wanted.
  char* last = std::strrchr(product, t.backslash[0]);
  // "D:\ZUBRA\ZUBRA.EXE" becomes "D:\ZUBRA"; a bare "ZUBRA.EXE" has no directory and gives an
  // empty result.
  if (last) *last = 0;
  else product[0] = 0;
  // A path without a drive gets a closing backslash too: "\ZUBRA" becomes "\ZUBRA\".
  size_t length = std::strlen(product);
  // A bare drive ("D:") becomes its root.
  if (length && (!std::strchr(product, t.backslash[0]) || product[0] == t.backslash[0]) &&
      length + 1 < usernames::kPathSize)
    std::strcat(product, t.backslash);
}

// The current drive and its directory, "C:\WORK"; 0, or GETPATH's error.
WORD ReadCurrentDirectory(const Texts& t, LPSTR current) {
  current[0] = 0;
  char drive = win16::dos::CurrentDrive();
  if (drive < 'A' || drive > 'Z') return 4;
  std::string directory = win16::dos::CurrentDirectory(drive);  // "\" or "\DIR"
  std::string text = std::string(1, drive) + t.colon + t.backslash + directory.substr(1);
  if (directory.empty() || text.size() >= usernames::kPathSize) return 2;
  // The length check above left room for the terminating zero copied here.
  std::memcpy(current, text.c_str(), text.size() + 1);
  return 0;
}

}  // namespace

int MqlLibMain(HINSTANCE instance, WORD, WORD, LPSTR) {
  g_instance = instance;
  return 1;
}

int MqlWep(int) { return 1; }

// A null argument means that directory is not wanted.
WORD GetPath(LPSTR productDirectory, LPSTR currentDirectory) {
  Texts t;
  if (!LoadTexts(t)) return 1;
  if (productDirectory) ReadProductDirectory(t, productDirectory);
  if (currentDirectory) {
    if (WORD error = ReadCurrentDirectory(t, currentDirectory)) return error;
  }
  // Tested last, so the current directory is filled in even when no product is found.
  if (productDirectory && !productDirectory[0]) return 6;
  return 0;
}

// The drive is switched first, so result 3 leaves the new drive current.
WORD SetPath(LPCSTR directory) {
  if (!directory || !directory[0]) return 5;
  char letter = directory[0];
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z' || !win16::dos::SetCurrentDrive(letter)) return 5;
  std::string path = directory;
  // DOS refuses a trailing backslash except on a root.
  if (path.size() > 3 && path.back() == '\\') path.pop_back();
  return win16::dos::SetCurrentDirectory(path) ? 0 : 3;
}

WORD IsZubraLoadable() {
  if (IsZubraV2() == 1) return 1;
  Texts t;
  if (!LoadTexts(t)) return 0;
  OFSTRUCT ofs{};
  HFILE file = OpenFile(t.mervoIni, &ofs, OF_READ);
  if (file == HFILE_ERROR) return 0;
  // A version 1 runtime wants file sharing; a lock tells whether it is there.
  WORD loadable = 1;
  // Success or a lock conflict both show that locking works; only "invalid function" means that
  // file sharing is absent.
  WORD error = win16::dos::LockRegion(file, 0, 1);
  if (error == 0) win16::dos::UnlockRegion(file, 0, 1);
  else if (error == win16::dos::kErrorInvalidFunction) loadable = 0;
  _lclose(file);
  return loadable;
}

WORD IsZubraV2() {
  char product[usernames::kPathSize];
  GetPath(product, nullptr);
  char marker[usernames::kPathSize + sizeof kVersion1Marker + 1];
  std::strcpy(marker, product);
  size_t length = std::strlen(marker);
  // "C:\" already ends in a backslash, while "C:\ZUBRA" needs one before the file name.
  if (length == 0 || marker[length - 1] != '\\') std::strcat(marker, "\\");
  std::strcat(marker, kVersion1Marker);
  OFSTRUCT ofs{};
  HFILE file = OpenFile(marker, &ofs, OF_READ);
  // No marker file means version 2.
  if (file == HFILE_ERROR) return 1;
  _lclose(file);
  return 0;
}
