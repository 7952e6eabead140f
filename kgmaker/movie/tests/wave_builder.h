// Test WAVE files laid out from chunks: a RIFF form with its chunks in
// order, each padded to an even length; sizes are the true ones unless a
// case gives another.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "win16/bytes.h"
#include "win16/types.h"

namespace kg::movie::testing {

struct Chunk {
  std::string id;  // four characters
  std::vector<BYTE> data;
  std::optional<DWORD> sizeField;
};

inline void AppendU32(std::vector<BYTE>& out, DWORD v) {
  BYTE b[4];
  win16::bytes::PutU32(b, v);
  out.insert(out.end(), b, b + 4);
}

inline std::vector<BYTE> Riff(const std::string& form, const std::vector<Chunk>& chunks) {
  std::vector<BYTE> body(form.begin(), form.end());
  for (const Chunk& c : chunks) {
    body.insert(body.end(), c.id.begin(), c.id.end());
    AppendU32(body, c.sizeField.value_or(static_cast<DWORD>(c.data.size())));
    body.insert(body.end(), c.data.begin(), c.data.end());
    if (c.data.size() & 1) body.push_back(0);
  }
  std::vector<BYTE> out = {'R', 'I', 'F', 'F'};
  AppendU32(out, static_cast<DWORD>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// The 16 bytes of a format, then the extra bytes given.
inline std::vector<BYTE> FormatBytes(WORD tag, WORD channels, DWORD rate, DWORD bytesPerSec, WORD align, WORD bits,
                                     const std::vector<BYTE>& extra = {}) {
  std::vector<BYTE> out(16);
  win16::bytes::PutU16(&out[0], tag);
  win16::bytes::PutU16(&out[2], channels);
  win16::bytes::PutU32(&out[4], rate);
  win16::bytes::PutU32(&out[8], bytesPerSec);
  win16::bytes::PutU16(&out[12], align);
  win16::bytes::PutU16(&out[14], bits);
  out.insert(out.end(), extra.begin(), extra.end());
  return out;
}

inline std::vector<BYTE> Wave(const std::vector<BYTE>& format, const std::vector<BYTE>& samples) {
  return Riff("WAVE", {{"fmt ", format, {}}, {"data", samples, {}}});
}

// 8-bit mono PCM at 11,025 Hz.
inline std::vector<BYTE> PcmWave(const std::vector<BYTE>& samples) {
  return Wave(FormatBytes(1, 1, 11025, 11025, 1, 8), samples);
}

}  // namespace kg::movie::testing
