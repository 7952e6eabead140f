// VerInstallFile: installs one file through a temporary copy beside its
// destination, expanding a compressed source, and says in result bits why
// a file was not put in place.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "../kernel/dos_internal.h"
#include "ver_internal.h"
#include "win16/dos.h"
#include "win16/kernel.h"

namespace win16::ver {
namespace {

std::string Join(LPCSTR dir, LPCSTR name) {
  std::string path = dir ? dir : "";
  if (!path.empty() && path.back() != '\\' && path.back() != ':') path += '\\';
  return path + (name ? name : "");
}

// A name of the file alone: no drive, no directory.
bool PlainName(LPCSTR name) {
  if (!name || !*name) return false;
  std::string n = name;
  return n.find_first_of("\\/:") == std::string::npos && n != "." && n != "..";
}

bool Exists(const std::string& path, dos::FileStatus* status) {
  return dos::GetFileStatus(path.c_str(), status) == 0 && !(status->attributes & dos::kAttrDirectory);
}

// Open by a task, or loaded as a module.
bool InUse(const std::string& path) {
  std::string full, host;
  if (dos::detail::Resolve(path.c_str(), &full, &host) != 0) return false;
  if (GetModuleHandle(full.c_str())) return true;
  struct stat st {};
  return stat(host.c_str(), &st) == 0 && dos::detail::IsOpen(st);
}

DWORD BitsOfError(WORD error, DWORD otherwise) {
  switch (error) {
    case dos::kErrorAccessDenied: return VIF_ACCESSVIOLATION;
    case dos::kErrorSharingViolation:
    case dos::kErrorLockViolation: return VIF_SHARINGVIOLATION;
    case dos::kErrorDiskFull: return VIF_OUTOFSPACE;
    default: return otherwise;
  }
}

// A free name "VERnnnn.TMP" in the directory.
std::string TempName(LPCSTR dir) {
  dos::FileStatus st;
  for (unsigned n = 1; n < 10000; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "VER%04u.TMP", n);
    if (dos::GetFileStatus(Join(dir, name).c_str(), &st) != 0) return name;
  }
  return {};
}

// Copies (or expands) from into the new file to; 0 or result bits.
DWORD CopyInto(const std::string& from, const std::string& to, bool compressed) {
  if (compressed) {
    dos::SetLastError(0);
    int r = ExpandSzdd(from.c_str(), to.c_str());
    if (r == 0) return 0;
    WORD error = dos::LastError();
    return BitsOfError(error, VIF_CANNOTREADSRC);
  }
  HFILE in = _lopen(from.c_str(), OF_READ | OF_SHARE_DENY_WRITE);
  if (in == HFILE_ERROR) return VIF_CANNOTREADSRC;
  HFILE out = _lcreat(to.c_str(), 0);
  if (out == HFILE_ERROR) {
    WORD error = dos::LastError();
    _lclose(in);
    return BitsOfError(error, VIF_CANNOTCREATE);
  }
  char buffer[8192];
  DWORD bits = 0;
  for (;;) {
    long n = _hread(in, buffer, sizeof buffer);
    if (n < 0) {
      bits = VIF_CANNOTREADSRC;
      break;
    }
    if (n == 0) break;
    if (_hwrite(out, buffer, n) != n) {
      bits = BitsOfError(dos::LastError(), VIF_OUTOFSPACE);
      break;
    }
  }
  _lclose(in);
  _lclose(out);
  return bits;
}

// The copy keeps the date and time of the file it came from, as the
// expansion of the distribution disks did, so a later installation can
// tell an older file from a newer one.
void KeepFileTime(const std::string& from, const std::string& to) {
  HFILE in = _lopen(from.c_str(), OF_READ | OF_SHARE_DENY_NONE);
  if (in == HFILE_ERROR) return;
  WORD date = 0, time = 0;
  bool known = dos::GetFileTime(in, &date, &time) == 0;
  _lclose(in);
  if (!known) return;
  HFILE out = _lopen(to.c_str(), OF_READWRITE);
  if (out == HFILE_ERROR) return;
  dos::SetFileTime(out, date, time);
  _lclose(out);
}

}  // namespace

DWORD VerInstallFile(UINT flags, LPCSTR srcFile, LPCSTR destFile, LPCSTR srcDir, LPCSTR destDir,
                     LPCSTR, LPSTR tmpFile, UINT* tmpFileLen) {
  // The names are of files in the two directories, never paths of their own.
  if (!PlainName(srcFile)) return VIF_CANNOTREADSRC;
  if (!PlainName(destFile)) return VIF_CANNOTCREATE;

  std::string source = Join(srcDir, srcFile);
  dos::FileStatus st;
  bool compressed = false;
  if (!Exists(source, &st)) {
    std::string packed = source;
    packed.back() = '_';
    if (!Exists(packed, &st)) return VIF_CANNOTREADSRC;
    source = packed;
  }
  DWORD size = st.size;
  if (IsSzdd(source.c_str(), &size)) compressed = true;
  if (HFILE probe = _lopen(source.c_str(), OF_READ); probe == HFILE_ERROR) {
    return VIF_CANNOTREADSRC;
  } else {
    _lclose(probe);
  }

  std::string dest = Join(destDir, destFile);
  dos::FileStatus old;
  bool exists = Exists(dest, &old);
  DWORD mismatch = 0;
  if (exists && !(flags & VIFF_FORCEINSTALL)) {
    VS_FIXEDFILEINFO mine{}, theirs{};
    if (FixedInfoOf(source.c_str(), &mine) && FixedInfoOf(dest.c_str(), &theirs)) {
      uint64_t a = uint64_t(mine.dwFileVersionMS) << 32 | mine.dwFileVersionLS;
      uint64_t b = uint64_t(theirs.dwFileVersionMS) << 32 | theirs.dwFileVersionLS;
      if (b > a) mismatch |= VIF_SRCOLD;
      if (mine.dwFileType != theirs.dwFileType) mismatch |= VIF_DIFFTYPE;
      if (mismatch) mismatch |= VIF_MISMATCH;
    }
  }

  // Room for the whole expanded file, less what the old one frees.
  std::string full;
  char drive = dos::FullPath(dest, &full) ? full[0] : dos::CurrentDrive();
  if (!dos::DriveExists(drive)) return VIF_CANNOTCREATE;
  DWORD free = dos::FreeBytes(drive);
  if (size > free + (exists ? old.size : 0)) return VIF_OUTOFSPACE;

  std::string tempName = TempName(destDir);
  if (tempName.empty()) return VIF_CANNOTCREATE;
  std::string temp = Join(destDir, tempName.c_str());
  if (DWORD bits = CopyInto(source, temp, compressed)) {
    dos::DeleteFile(temp.c_str());
    return bits;
  }
  KeepFileTime(source, temp);

  auto leaveTemp = [&](DWORD bits) -> DWORD {
    bits |= VIF_TEMPFILE;
    UINT room = tmpFileLen ? *tmpFileLen : 0;
    if (tmpFileLen) *tmpFileLen = static_cast<UINT>(tempName.size() + 1);
    if (!tmpFile || room < tempName.size() + 1) return bits | VIF_BUFFTOOSMALL;
    std::memcpy(tmpFile, tempName.c_str(), tempName.size() + 1);
    return bits;
  };
  if (mismatch) return leaveTemp(mismatch);
  if (exists) {
    if (old.attributes & dos::kAttrReadOnly) return leaveTemp(VIF_WRITEPROT);
    if (InUse(dest)) return leaveTemp(VIF_FILEINUSE);
    if (WORD error = dos::DeleteFile(dest.c_str()))
      return leaveTemp(error == dos::kErrorSharingViolation ? VIF_SHARINGVIOLATION : VIF_CANNOTDELETE);
  }
  if (dos::RenameFile(temp.c_str(), dest.c_str()) != 0) return leaveTemp(VIF_CANNOTRENAME);
  if (tmpFileLen) *tmpFileLen = 0;
  return 0;
}

}  // namespace win16::ver
