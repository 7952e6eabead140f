// Loads arbitrary bytes as a movie file, or as a standalone program around
// them, and asks every question of it: a damaged file must be refused or
// answered without reading outside the file or allocating more than it
// holds, and what loaded must write back in place.
//
// Input: one mode byte, then the movie bytes. Mode bit 0 wraps the movie
// in a stand-in player program with its trailer records; bit 1 stamps a
// valid signature and magic over the first 14 bytes, so the fuzzer gets
// past the header at once.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "movie_file.h"
#include "session_fixture.h"
#include "win16/bytes.h"

namespace {

win16::testing::TempSession& Session() {
  // Files in memory keep the runs fast.
  struct stat st;
  if (stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode)) setenv("TMPDIR", "/dev/shm", 1);
  static win16::testing::TempSession session;
  return session;
}

void AppendRecord(std::string& out, uint32_t offset, uint32_t length, const char* tag) {
  char record[16];
  win16::bytes::PutU32(reinterpret_cast<uint8_t*>(record), offset);
  win16::bytes::PutU32(reinterpret_cast<uint8_t*>(record + 4), length);
  std::memcpy(record + 8, tag, 8);
  out.append(record, 16);
}

[[noreturn]] void Fail() { __builtin_trap(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string host = Session().Host("C:\\FUZZ.KGM");
  if (size == 0) return 0;
  uint8_t mode = data[0];
  std::string movie(reinterpret_cast<const char*>(data + 1), size - 1);
  if (mode & 2) {
    movie.resize(std::max<size_t>(movie.size(), 14));
    movie[0] = static_cast<char>(0x80);
    std::memcpy(&movie[1], "KGMOVv2.0\0\0\0\0", 13);
  }
  std::string file;
  if (mode & 1) {
    file = "MZ" + std::string(2200, '\0');
    AppendRecord(file, 100, 200, CKGMovieFile::kModule3Tag);
    uint32_t start = static_cast<uint32_t>(file.size());
    file += movie;
    AppendRecord(file, 100, 200, CKGMovieFile::kModule3Tag);
    AppendRecord(file, start, static_cast<uint32_t>(movie.size()), "QWIXxaqt");
  } else {
    file = movie;
  }
  std::ofstream(host, std::ios::binary | std::ios::trunc) << file;

  CKGMovieFile m("C:\\FUZZ.KGM");
  if (m.Load()) {
    (void)m.HasSound();
    (void)m.HasDeletedPicture();
    (void)m.GetLatestEndTime();
    (void)m.GetPictureBytes();
    (void)m.GetCompressionType();
    (void)m.LoadPreviewPicture();
    try {
      (void)m.EstimateRecompressedSize(1);
      // Writing back what was read stays inside the file.
      DWORD before = static_cast<DWORD>(file.size());
      m.WriteHeader();
      m.WriteDirectory();
      CFileStatus status;
      if (!CFile::GetStatus("C:\\FUZZ.KGM", status) || static_cast<DWORD>(status.m_size) != before) Fail();
    } catch (CException* e) {
      e->Delete();
    }
  }
  try {
    DWORD offset = 0, length = 0;
    m.ReadTrailerRecord(CKGMovieFile::kModule3Tag, offset, length);
  } catch (CException* e) {
    e->Delete();
  }
  return 0;
}
