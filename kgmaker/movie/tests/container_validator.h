// Checks a movie container's bytes the way an editor must leave them: the
// header readable, every entry's block inside the data area and apart from
// the others, the directory behind all data, flags and length in step with
// the directory, each sound format record naming its own data item, the
// info record whole. Inside a standalone program the movie is found through
// its trailer record, whose length must be the movie's.
//
// Deliberately written apart from the container code it checks: the length
// and the pairing are worked out again here.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "movie_format.h"
#include "win16/bytes.h"

namespace kg::movie::testing {

// "" for a sound container, else what is wrong, one problem per line.
inline std::string ContainerProblems(const std::vector<BYTE>& file) {
  using win16::bytes::GetU16;
  using win16::bytes::GetU32;
  std::ostringstream out;
  auto problem = [&](const std::string& what) { out << what << "\n"; };

  // The movie start and end: a trailer record tagged for the movie in the
  // last 2,048 bytes, or the whole file.
  uint64_t start = 0, end = file.size();
  if (file.size() > kTrailerSearchSize) {
    const BYTE* tail = file.data() + file.size() - kTrailerSearchSize;
    const BYTE* hit = std::search(tail, file.data() + file.size(), kMovieTrailerTag, kMovieTrailerTag + 8,
                                  [](BYTE a, char b) { return a == static_cast<BYTE>(b); });
    if (hit != file.data() + file.size() && hit - 8 >= file.data()) {
      start = GetU32(hit - 8);
      uint64_t length = GetU32(hit - 4);
      // The movie is followed directly by the record of module 3.
      const char module3[] = "TB2RPdll";
      const BYTE* next = file.data() + std::min<uint64_t>(start, file.size());
      const BYTE* record = std::search(next, file.data() + file.size(), module3, module3 + 8,
                                       [](BYTE a, char b) { return a == static_cast<BYTE>(b); });
      if (record == file.data() + file.size()) {
        problem("no module-3 record behind the movie");
      } else {
        end = static_cast<uint64_t>(record - 8 - file.data());
        if (start + length != end) problem("the movie's trailer record gives the length " + std::to_string(length));
      }
    }
  }
  if (start + kHeaderSize > end) {
    problem("no header");
    return out.str();
  }
  auto head = std::span<const BYTE, kHeaderSize>(file.data() + start, kHeaderSize);
  if (!IsReadableHeader(head)) problem("header not readable");
  MovieHeader h = ReadHeader(head);
  if (h.flags & ~7u) problem("unknown flag bits");
  uint64_t dataStart = kHeaderSize + ((h.flags & MOVIE_FLAG_DESCRIPTION) ? kDescriptionBlockSize : 0);
  if (h.directorySize % kDirectoryEntrySize != 0 || h.directorySize > kMaxDirectorySize) {
    problem("directory size " + std::to_string(h.directorySize));
    return out.str();
  }
  uint64_t movieSize = end - start;
  if (h.directoryOffset < dataStart || uint64_t{h.directoryOffset} + h.directorySize > movieSize) {
    problem("directory outside the movie");
    return out.str();
  }
  // Behind the directory only the zeroed room of unused entries may follow.
  for (uint64_t at = start + h.directoryOffset + h.directorySize; at < end; ++at)
    if (file[at] != 0) {
      problem("data behind the directory");
      break;
    }

  std::vector<DirectoryEntry> dir;
  for (DWORD i = 0; i < h.directorySize; i += kDirectoryEntrySize) {
    const BYTE* e = file.data() + start + h.directoryOffset + i;
    dir.push_back({GetU16(e), GetU32(e + 2), GetU32(e + 6), GetU32(e + 10), GetU32(e + 14), GetU32(e + 18)});
  }

  std::vector<std::pair<uint64_t, uint64_t>> blocks;
  std::set<DWORD> ids;
  for (const DirectoryEntry& e : dir) {
    std::string name = "entry " + std::to_string(e.itemId) + " (type " + std::to_string(e.type) + ")";
    if (e.type != DIR_NONE && e.type != DIR_NONE_13 && !ids.insert(e.itemId).second) problem(name + ": id twice");
    if (e.size == 0) {
      if (e.offset > h.directoryOffset) problem(name + ": behind the directory");
      continue;
    }
    if (e.offset < dataStart || uint64_t{e.offset} + e.size > h.directoryOffset)
      problem(name + ": outside the data area");
    blocks.push_back({e.offset, uint64_t{e.offset} + e.size});
  }
  std::sort(blocks.begin(), blocks.end());
  for (size_t i = 1; i < blocks.size(); ++i)
    if (blocks[i].first < blocks[i - 1].second) problem("blocks overlap at " + std::to_string(blocks[i].first));

  // Sound: each format record names a data item of its own.
  bool anySound = false, anyPicture = false;
  std::set<DWORD> named;
  uint64_t latest = 0;
  for (const DirectoryEntry& e : dir) {
    if (e.type == DIR_SOUND_FORMAT || e.type == DIR_SOUND_DATA) anySound = true;
    if (e.type == DIR_CLIP_HEADER || e.type == DIR_INITIAL_STATE || e.type == DIR_RECORD_STREAM) anyPicture = true;
    if (e.type == DIR_CLIP_HEADER || e.type == DIR_SOUND_FORMAT) {
      uint64_t from = e.startTime == kNoTime ? 0 : e.startTime;
      uint64_t span = e.duration == kNoTime ? 0 : e.duration;
      latest = std::max(latest, std::min<uint64_t>(from + span, 0xFFFFFFFF));
    }
    if (e.type != DIR_SOUND_FORMAT) continue;
    if (e.size != kSoundFormatRecordSize || uint64_t{e.offset} + e.size > h.directoryOffset) {
      problem("format record " + std::to_string(e.itemId) + " of " + std::to_string(e.size) + " bytes");
      continue;
    }
    DWORD dataId = GetU32(file.data() + start + e.offset + 16);
    bool found = std::any_of(dir.begin(), dir.end(),
                             [&](const DirectoryEntry& d) { return d.type == DIR_SOUND_DATA && d.itemId == dataId; });
    if (!found) problem("format record " + std::to_string(e.itemId) + " names no data item");
    if (!named.insert(dataId).second) problem("data item " + std::to_string(dataId) + " named twice");
  }
  bool soundFlag = (h.flags & MOVIE_FLAG_SOUND) != 0;
  bool pictureFlag = (h.flags & MOVIE_FLAG_PICTURE) != 0;
  if (soundFlag != anySound) problem(soundFlag ? "sound flag without sound" : "sound without the sound flag");
  if (anyPicture && !pictureFlag) problem("picture without the picture flag");
  if (h.length != latest) problem("length " + std::to_string(h.length) + ", latest end " + std::to_string(latest));

  // Info records: sub-records inside the entry, closed by the end tag.
  for (const DirectoryEntry& e : dir) {
    if (e.type != DIR_INFO || uint64_t{e.offset} + e.size > h.directoryOffset) continue;
    uint64_t pos = 0;
    bool ended = false;
    while (pos + 6 <= e.size) {
      const BYTE* sub = file.data() + start + e.offset + pos;
      WORD tag = GetU16(sub);
      DWORD length = GetU32(sub + 2);
      pos += 6;
      if (tag == INFO_END) {
        ended = true;
        break;
      }
      pos += length;
    }
    if (!ended || pos > e.size) problem("info record " + std::to_string(e.itemId) + " not whole");
  }
  return out.str();
}

}  // namespace kg::movie::testing
