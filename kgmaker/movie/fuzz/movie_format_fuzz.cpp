// Feeds arbitrary bytes to the movie layout's readers: they must refuse or
// accept without reading outside what they were given.
#include <cstddef>
#include <cstdint>
#include <span>

#include "movie_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kg::movie;
  std::span<const BYTE> bytes(data, size);
  if (size >= kHeaderSize) {
    auto head = bytes.first<kHeaderSize>();
    if (IsReadableHeader(head)) (void)ReadHeader(head);
  }
  if (auto entries = ReadDirectory(bytes)) {
    auto again = WriteDirectory(*entries);
    if (again.size() != size) __builtin_trap();
  }
  if (auto info = ReadInfoRecord(bytes)) (void)WriteInfoRecord(*info);
  (void)FindTag(bytes, kMovieTrailerTag);
  return 0;
}
