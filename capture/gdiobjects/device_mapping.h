// A small stack of saved mapping states, so that a DC can be switched to
// plain device coordinates (MM_TEXT, zero origins) and back.
#pragma once

#include <win16.h>

constexpr int kMappingStackDepth = 4;

// Saves hdc's mapping and sets MM_TEXT with zero origins. Beyond the
// stack's depth the DC is left as it is (and the matching pop does nothing).
void PushDeviceMapping(HDC hdc);
// Puts back the mapping saved by the matching push.
void PopDeviceMapping(HDC hdc);
// Pushes outstanding (tests and callers that must balance them).
int DeviceMappingDepth();
