// Reads arbitrary bytes as a Program Manager group file, the way the
// installer lists groups and looks for its programs in them: every read
// must stay inside the file, whatever its offsets say.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "group_file_reader.h"
#include "session_fixture.h"

namespace {

win16::testing::TempSession& Session() {
  // Files in memory keep the runs fast.
  struct stat st;
  if (stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode)) setenv("TMPDIR", "/dev/shm", 1);
  static win16::testing::TempSession session;
  static bool listed = [] {
    WritePrivateProfileString("Groups", "Group1", "C:\\WINDOWS\\FUZZ.GRP", "PROGMAN.INI");
    return true;
  }();
  (void)listed;
  return session;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string host = Session().Host("C:\\WINDOWS\\FUZZ.GRP");
  {
    std::ofstream out(host, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  CString name;
  if (CKGGroupFileReader::ReadGroupName("C:\\WINDOWS\\FUZZ.GRP", name) && name.GetLength() > 79) __builtin_trap();
  CKGGroupFileReader reader;
  reader.HasItemForProgram("PROGMAN.INI", "Groups", "C:\\WINDOWS\\SOL.EXE", "FUZZ.GRP");
  reader.HasItemForProgram("PROGMAN.INI", "Groups", "C:\\KGMAKER\\KGMAKER.EXE", "C:\\WINDOWS\\FUZZ.GRP");
  return 0;
}
