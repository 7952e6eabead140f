// Reads arbitrary bytes as a caption script: a damaged script must be
// refused with the set empty and no extracted bitmap left in the temporary
// directory; what reads must hold at most 100 captions, and emptying the
// set must delete every file the read extracted.
//
// Input: one mode byte, then the script. Mode bit 0 has the set own its
// extracted files; bit 1 puts a valid header-text record in front, so the
// fuzzer gets past it at once.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "captions/caption_script_file.h"
#include "captions/caption_set.h"
#include "session_fixture.h"

namespace {

win16::testing::TempSession& Session() {
  // Files in memory keep the runs fast.
  struct stat st;
  if (stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode)) setenv("TMPDIR", "/dev/shm", 1);
  static win16::testing::TempSession session;
  return session;
}

[[noreturn]] void Fail() { __builtin_trap(); }

size_t TempFileCount(const std::string& dir) {
  size_t n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) n += entry.is_regular_file();
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string script = Session().Host("C:\\FUZZ.KGS");
  static const std::string temp = Session().Host("C:\\TEMP");
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  if (mode & 2) {
    static const char header[] = "\x01\x00\x21\x00\x00\x00.Mervo.Kinoglyph.Caption.Script.";
    bytes = std::string(header, sizeof header) + bytes;
  }
  std::ofstream(script, std::ios::binary | std::ios::trunc) << bytes;
  if (TempFileCount(temp) != 0) Fail();

  CKGCaptionScriptFile file;
  file.SetPath("C:\\FUZZ.KGS", FALSE);
  BOOL probed = file.Probe();
  if (file.IsOpen()) Fail();

  CKGCaptionSet set;
  set.SetDeleteFilesOnClear(mode & 1);
  bool read = true;
  try {
    file.ReadCaptionSet(set);
  } catch (CException* e) {
    e->Delete();
    read = false;
  }
  if (file.IsOpen()) Fail();
  if (read) {
    if (!probed) Fail();  // what reads, probes
    if (set.m_captions.GetCount() > set.m_limit) Fail();
    if (TempFileCount(temp) != static_cast<size_t>(set.m_bitmapFiles.GetCount())) Fail();
    set.SetDeleteFilesOnClear(TRUE);
    set.RemoveAll();
  } else if (set.m_captions.GetCount() != 0 || set.m_bitmapFiles.GetCount() != 0) {
    Fail();
  }
  if (TempFileCount(temp) != 0) Fail();
  return 0;
}
