// What a metafile DC keeps while it records.
#pragma once

#include <string>
#include <vector>

#include "win16/types.h"

namespace win16::gdi {

struct MetaRecorder {
  std::string file;  // DOS path of a disk metafile, empty for memory
  std::vector<BYTE> records;
  std::vector<HGDIOBJ> slots;  // the metafile's object table (0 = free)
  DWORD maxRecord = 0;
};

}  // namespace win16::gdi
