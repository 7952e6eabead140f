// Test movies laid out from parts: header, optional description, data
// blocks in order, the directory last; and the standalone program around
// a movie.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "movie_format.h"

namespace kg::movie::testing {

using Bytes = std::vector<BYTE>;

struct Item {
  WORD type;
  DWORD id;
  Bytes data;
  DWORD start = kNoTime;
  DWORD duration = kNoTime;
};

struct TestMovie {
  WORD flags = MOVIE_FLAG_PICTURE;
  const char* magic = kMagicV2;
  DWORD length = 0;
  WORD width = 0, height = 0;
  std::string description;  // written when flags has the description bit
  std::vector<Item> items;

  Bytes Build() const {
    Bytes out(kHeaderSize);
    if (flags & MOVIE_FLAG_DESCRIPTION) {
      auto block = WriteDescription(description);
      out.insert(out.end(), block.begin(), block.end());
    }
    std::vector<DirectoryEntry> dir;
    for (const Item& item : items) {
      dir.push_back({item.type, item.id, static_cast<DWORD>(out.size()), static_cast<DWORD>(item.data.size()),
                     item.start, item.duration});
      out.insert(out.end(), item.data.begin(), item.data.end());
    }
    MovieHeader h;
    h.SetMagic(magic);
    h.flags = flags;
    h.directoryOffset = static_cast<DWORD>(out.size());
    h.directorySize = static_cast<DWORD>(dir.size() * kDirectoryEntrySize);
    h.length = length;
    h.displayWidth = width;
    h.displayHeight = height;
    auto head = WriteHeader(h);
    std::copy(head.begin(), head.end(), out.begin());
    Bytes d = WriteDirectory(dir);
    out.insert(out.end(), d.begin(), d.end());
    return out;
  }
};

inline Bytes SoundFormat(WORD rate, WORD bits, WORD channels, DWORD compression, DWORD dataId) {
  SoundFormatRecord r{rate, bits, channels, compression, dataId};
  auto b = WriteSoundFormatRecord(r);
  return Bytes(b.begin(), b.end());
}

inline Bytes Filler(size_t n, BYTE seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<BYTE>(seed + i * 7);
  return b;
}

inline void AppendRecord(Bytes& out, DWORD offset, DWORD length, const char* tag) {
  auto r = WriteTrailerRecord(MakeTrailerRecord(tag, offset, length));
  out.insert(out.end(), r.begin(), r.end());
}

// A stand-in player: program bytes carrying three packed modules and their
// trailer records for modules 3, 2 and 1.
inline Bytes StandInPlayer() {
  Bytes player = {'M', 'Z'};
  Bytes body = Filler(3000, 0x11);
  player.insert(player.end(), body.begin(), body.end());
  AppendRecord(player, 1000, 500, "TB2RPdll");
  AppendRecord(player, 1500, 400, "SNDDLLok");
  AppendRecord(player, 1900, 300, "CMP1_DLL");
  return player;
}

}  // namespace kg::movie::testing
