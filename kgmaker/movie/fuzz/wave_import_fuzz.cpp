// Reads arbitrary bytes as a WAVE file and imports them as the sound track
// of a small picture-only movie. The WAVE reader must answer without
// reading outside the file; the import must either be refused, leaving
// the movie as it was, or leave a container that passes the validator and
// loads again.
//
// Input: one mode byte, then the source. Mode 0: the bytes are the file.
// Mode 1: a RIFF "WAVE" head comes first, the bytes are its chunks. Mode 2:
// one length byte, that many bytes of "fmt " chunk, the rest the "data"
// chunk, with true sizes. Mode 3: a movie, its signature and magic stamped
// over the first 14 bytes.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "movie_file.h"
#include "session_fixture.h"
#include "tests/container_validator.h"
#include "tests/movie_builder.h"
#include "tests/wave_builder.h"
#include "wave_file.h"

namespace {

using kg::movie::testing::Bytes;

win16::testing::TempSession& Session() {
  // Files in memory keep the runs fast.
  struct stat st;
  if (stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode)) setenv("TMPDIR", "/dev/shm", 1);
  static win16::testing::TempSession session;
  return session;
}

Bytes SmallMovie() {
  using namespace kg::movie;
  namespace t = kg::movie::testing;
  t::TestMovie m;
  m.flags = MOVIE_FLAG_DESCRIPTION | MOVIE_FLAG_PICTURE;
  m.length = 2000;
  m.items = {{DIR_CLIP_HEADER, 1, t::Filler(kClipHeaderSize, 1), 0, 2000},
             {DIR_INITIAL_STATE, 2, t::Filler(30, 2)},
             {DIR_RECORD_STREAM, 3, t::Filler(50, 3)},
             {DIR_INFO, 4, WriteInfoRecord({"A", "B", 0})}};
  return m.Build();
}

Bytes Source(uint8_t mode, const uint8_t* data, size_t size) {
  Bytes in(data, data + size);
  switch (mode & 3) {
    case 1: {
      Bytes out = {'R', 'I', 'F', 'F'};
      kg::movie::testing::AppendU32(out, static_cast<DWORD>(in.size() + 4));
      out.insert(out.end(), {'W', 'A', 'V', 'E'});
      out.insert(out.end(), in.begin(), in.end());
      return out;
    }
    case 2: {
      if (in.empty()) return in;
      size_t n = std::min<size_t>(in[0], in.size() - 1);
      Bytes format(in.begin() + 1, in.begin() + 1 + static_cast<std::ptrdiff_t>(n));
      Bytes samples(in.begin() + 1 + static_cast<std::ptrdiff_t>(n), in.end());
      return kg::movie::testing::Wave(format, samples);
    }
    case 3:
      in.resize(std::max<size_t>(in.size(), 14));
      in[0] = 0x80;
      std::memcpy(&in[1], "KGMOVv2.0\0\0\0\0", 13);
      return in;
    default:
      return in;
  }
}

Bytes ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteHost(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

[[noreturn]] void Fail() { __builtin_trap(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string source = Session().Host("C:\\SOURCE.WAV");
  static const std::string target = Session().Host("C:\\FILM.KGM");
  static const Bytes movie = SmallMovie();
  if (size == 0) return 0;
  Bytes file = Source(data[0], data + 1, size - 1);
  WriteHost(source, file);
  WriteHost(target, movie);

  CKGWaveFile wave;
  wave.SetPath("C:\\SOURCE.WAV", FALSE);
  if (wave.ReadFormat()) {
    if (uint64_t{wave.GetDataOffset()} + wave.GetDataLength() > file.size()) Fail();
    if (wave.GetDuration() < 0 || wave.GetChannels() == 0) Fail();
    SHORT type = wave.GetCompressionType();
    if (type < -1 || type > 3) Fail();
  }

  bool refused = false;
  {
    CKGMovieFile m("C:\\FILM.KGM");
    try {
      m.ImportSoundTrack("C:\\SOURCE.WAV");
    } catch (CException* e) {
      e->Delete();
      refused = true;
    }
    if (m.IsOpen()) Fail();
  }
  Bytes after = ReadHost(target);
  if (refused) {
    if (after != movie) Fail();
    return 0;
  }
  if (!kg::movie::testing::ContainerProblems(after).empty()) Fail();
  CKGMovieFile again("C:\\FILM.KGM");
  if (!again.Load() || !again.HasSound()) Fail();
  return 0;
}
