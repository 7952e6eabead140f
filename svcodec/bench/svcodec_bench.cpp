// Throughput of the IMA ADPCM codec in samples per second, on 10 s, 1 min
// and 10 min of 11025 Hz mono sound, both through svConvert in the pieces
// the movie engine uses (4096 bytes of input, 8192 bytes of room) and for
// the bare block codec.
//
// The input is a 10-second stretch of speech-like sound, fed again and
// again, so memory does not grow with the length; peak_rss_kB shows it.
//
//   svcodec_bench [benchmark options]
//   svcodec_bench --write-input=FILE   writes the 10-minute input as a WAVE
//                                      file (16-bit mono PCM) and exits
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "imaadpcm.h"
#include "svcodec.h"
#include "waveformat.h"

namespace {

constexpr int kRate = 11025;
constexpr size_t kChunkSamples = 218 * 505;  // about 10 s, whole blocks
constexpr int kPieceBytes = 4096;
constexpr int kRoomBytes = 8192;

// Vowel-like harmonics under a syllable envelope, with a little noise.
std::vector<int16_t> MakeChunk() {
  std::vector<int16_t> s(kChunkSamples);
  uint32_t noise = 12345;
  for (size_t i = 0; i < s.size(); ++i) {
    double t = double(i) / kRate;
    double pitch = 120 + 30 * std::sin(2 * M_PI * 0.7 * t);
    double v = 0;
    for (int h = 1; h <= 6; ++h) v += std::sin(2 * M_PI * pitch * h * t) / h;
    double envelope = 0.5 + 0.5 * std::sin(2 * M_PI * 4 * t);
    noise = noise * 1664525 + 1013904223;
    double n = (int32_t(noise >> 16) - 32768) / 32768.0;
    s[i] = static_cast<int16_t>(std::lround(9000 * envelope * v + 500 * n));
  }
  return s;
}

const std::vector<int16_t>& Chunk() {
  static const std::vector<int16_t> chunk = MakeChunk();
  return chunk;
}

const std::vector<uint8_t>& ImaChunk() {
  static const std::vector<uint8_t> ima = [] {
    std::vector<uint8_t> out(kChunkSamples / 505 * 256);
    svcodec::EncoderState state;
    for (size_t b = 0; b < kChunkSamples / 505; ++b)
      svcodec::EncodeBlock(state, Chunk().data() + b * 505, 505, out.data() + b * 256);
    return out;
  }();
  return ima;
}

svcodec::WaveFormatRecord Pcm16() { return {1, 1, kRate, kRate, 1, 16, 0, 0}; }
svcodec::WaveFormatRecord Ima() { return {17, 1, kRate, 5600, 256, 4, 2, 505}; }

void CountPeakMemory(benchmark::State& state) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_kB"] = static_cast<double>(usage.ru_maxrss);
}

// Pushes `bytes` of input (the chunk over and over) through a conversion in
// the movie engine's pieces, ending the stream at the end.
int64_t Pump(DWORD c, const uint8_t* chunk, size_t chunkBytes, size_t bytes) {
  static uint8_t room[kRoomBytes];
  int64_t produced = 0;
  size_t pos = 0, done = 0;
  while (done < bytes) {
    DWORD n = static_cast<DWORD>(std::min<size_t>({kPieceBytes, chunkBytes - pos, bytes - done}));
    DWORD out = kRoomBytes;
    svConvert(c, const_cast<uint8_t*>(chunk + pos), &n, room, &out);
    benchmark::DoNotOptimize(room);
    produced += out;
    pos = (pos + n) % chunkBytes;
    done += n;
    if (n == 0 && out == 0) break;
  }
  for (;;) {
    DWORD none = 0, out = kRoomBytes;
    svConvert(c, nullptr, &none, room, &out);
    if (out == 0) break;
    produced += out;
  }
  return produced;
}

void BM_Encode(benchmark::State& state) {
  const size_t samples = static_cast<size_t>(state.range(0)) * kRate;
  svcodec::WaveFormatRecord from = Pcm16(), to = Ima();
  for (auto _ : state) {
    DWORD c = svInitConversion(&from, 16, &to, 20);
    benchmark::DoNotOptimize(
        Pump(c, reinterpret_cast<const uint8_t*>(Chunk().data()), Chunk().size() * 2, samples * 2));
    svFree(c);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * samples));
  CountPeakMemory(state);
}

void BM_Decode(benchmark::State& state) {
  const size_t samples = static_cast<size_t>(state.range(0)) * kRate;
  const size_t bytes = (samples + 504) / 505 * 256;
  svcodec::WaveFormatRecord from = Ima(), to = Pcm16();
  for (auto _ : state) {
    DWORD c = svInitConversion(&from, 20, &to, 16);
    benchmark::DoNotOptimize(Pump(c, ImaChunk().data(), ImaChunk().size(), bytes));
    svFree(c);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * (bytes / 256 * 505)));
  CountPeakMemory(state);
}

void BM_EncodeBlock(benchmark::State& state) {
  const size_t blocks = static_cast<size_t>(state.range(0)) * kRate / 505;
  const size_t chunkBlocks = kChunkSamples / 505;
  uint8_t out[256];
  for (auto _ : state) {
    svcodec::EncoderState s;
    for (size_t b = 0; b < blocks; ++b) {
      svcodec::EncodeBlock(s, Chunk().data() + (b % chunkBlocks) * 505, 505, out);
      benchmark::DoNotOptimize(out);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * blocks * 505));
}

void BM_DecodeBlock(benchmark::State& state) {
  const size_t blocks = static_cast<size_t>(state.range(0)) * kRate / 505;
  const size_t chunkBlocks = kChunkSamples / 505;
  int16_t out[505];
  for (auto _ : state) {
    for (size_t b = 0; b < blocks; ++b) {
      svcodec::DecodeBlock(ImaChunk().data() + (b % chunkBlocks) * 256, 256, out);
      benchmark::DoNotOptimize(out);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * blocks * 505));
}

// Seconds of sound: 10 s, 1 min, 10 min (the smoke test runs the first once).
void Lengths(benchmark::internal::Benchmark* b) {
  for (int seconds : {10, 60, 600}) b->Arg(seconds);
  b->ArgName("seconds")->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Encode)->Apply(Lengths);
BENCHMARK(BM_Decode)->Apply(Lengths);
BENCHMARK(BM_EncodeBlock)->Apply(Lengths);
BENCHMARK(BM_DecodeBlock)->Apply(Lengths);

void Put16(FILE* f, uint16_t v) { std::fwrite(&v, 2, 1, f); }
void Put32(FILE* f, uint32_t v) { std::fwrite(&v, 4, 1, f); }

int WriteInput(const char* path, uint32_t seconds) {
  FILE* f = std::fopen(path, "wb");
  if (!f) {
    std::perror(path);
    return 1;
  }
  const uint32_t samples = seconds * kRate;
  std::fwrite("RIFF", 1, 4, f);
  Put32(f, 36 + samples * 2);
  std::fwrite("WAVEfmt ", 1, 8, f);
  Put32(f, 16);
  Put16(f, 1);
  Put16(f, 1);
  Put32(f, kRate);
  Put32(f, kRate * 2);
  Put16(f, 2);
  Put16(f, 16);
  std::fwrite("data", 1, 4, f);
  Put32(f, samples * 2);
  for (uint32_t done = 0; done < samples;) {
    uint32_t n = std::min<uint32_t>(samples - done, static_cast<uint32_t>(Chunk().size()));
    std::fwrite(Chunk().data(), 2, n, f);
    done += n;
  }
  return std::fclose(f) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // --write-input=FILE [--input-seconds=S]: S seconds of the benchmark's
  // sound (600 by default) as a PCM wave file, for other programs to time.
  uint32_t seconds = 600;
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--input-seconds=", 16) == 0) seconds = uint32_t(std::strtoul(argv[i] + 16, nullptr, 10));
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--write-input=", 14) == 0) return WriteInput(argv[i] + 14, seconds);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
