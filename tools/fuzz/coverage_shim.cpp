// Coverage for libFuzzer in a GCC build: GCC's -fsanitize-coverage=trace-pc
// calls __sanitizer_cov_trace_pc at every edge; this folds the caller's
// address into a table of 8-bit counters that libFuzzer reads as its
// coverage map.
#include <cstddef>
#include <cstdint>

extern "C" void __sanitizer_cov_8bit_counters_init(uint8_t* begin, uint8_t* end);
extern "C" void __sanitizer_cov_pcs_init(const uintptr_t* begin, const uintptr_t* end);

namespace {

constexpr size_t kSlots = 1 << 16;
uint8_t counters[kSlots];
uintptr_t pcTable[2 * kSlots];  // pairs of (pseudo pc, flags)

struct Registration {
  Registration() {
    for (size_t i = 0; i < kSlots; ++i) pcTable[2 * i] = i + 1;
    __sanitizer_cov_8bit_counters_init(counters, counters + kSlots);
    __sanitizer_cov_pcs_init(pcTable, pcTable + 2 * kSlots);
  }
} registration;

}  // namespace

// The instrumented code lies in the fuzz program itself; its addresses are
// taken from the program's start, so that every run, whatever address the
// program was loaded at, counts the same edges in the same slots and a run
// from a fixed seed makes the same inputs.
extern "C" char __executable_start;

extern "C" void __sanitizer_cov_trace_pc() {
  auto pc = reinterpret_cast<uintptr_t>(__builtin_return_address(0)) - reinterpret_cast<uintptr_t>(&__executable_start);
  pc ^= pc >> 17;
  ++counters[(pc * 0x9E3779B1u) & (kSlots - 1)];
}
