// A small stack of saved mapping states: a DC is put into plain device
// mapping (MM_TEXT, origins at 0) for pixel work and given its own back.
#pragma once

#include <win16.h>

constexpr int kMappingStackDepth = 4;

struct SavedMapping {
  int16_t mode;
  POINT windowOrg;
  POINT windowExt;
  POINT viewportOrg;
  POINT viewportExt;
};

struct MappingStack {
  SavedMapping entries[kMappingStackDepth];
  int depth;
};

// Saves hdc's mapping and sets plain device mapping. FALSE, with nothing
// changed, when kMappingStackDepth pushes are already outstanding.
BOOL PushDeviceMapping(MappingStack* stack, HDC hdc);
// Gives hdc the mapping saved by the matching push.
void PopDeviceMapping(MappingStack* stack, HDC hdc);
