// The state writer and reader of the record stream keep identically: the
// operand caches, the blob descriptors with their most-recently-used list,
// and the 48 KB sub-heap that holds the cached blobs. Allocation, compaction
// and eviction in the sub-heap decide which blobs survive, so both sides
// must run exactly this code.
#pragma once

#include <win16.h>

#include <cstdint>

constexpr int kCacheEntries = 128;
constexpr int kBlobDescriptors = 128;
constexpr WORD kSubHeapSize = 0xC000;
constexpr WORD kNoFreeBlock = 0xFFFF;
constexpr int16_t kNoLink = -1;

struct PointPair {
  int16_t x;
  int16_t y;
  friend bool operator==(const PointPair&, const PointPair&) = default;
};

struct BoxQuad {
  int16_t v[4];
  friend bool operator==(const BoxQuad&, const BoxQuad&) = default;
};

struct ColourBytes {
  BYTE c[4];  // blue, green, red, fourth byte
  friend bool operator==(const ColourBytes&, const ColourBytes&) = default;
};

struct BlobDescriptor {
  WORD offset;  // of the stored bytes in the sub-heap
  WORD length;  // 0: empty
  int16_t prev;  // most-recently-used list, kNoLink at the ends
  int16_t next;
  friend bool operator==(const BlobDescriptor&, const BlobDescriptor&) = default;
};

// One cache of point differences with its previous value. The first
// serves positions and origins, the second extents, sizes and pen widths.
struct PointCache {
  PointPair entries[kCacheEntries];
  PointPair prev;
  PointPair delta;
  friend bool operator==(const PointCache&, const PointCache&) = default;
};

struct RecordCodecState {
  ColourBytes colourCache[kCacheEntries];
  ColourBytes prevColour;
  ColourBytes colourDelta;
  PointCache point;
  PointCache extent;
  BoxQuad boxCache[kCacheEntries];
  BoxQuad prevBox;
  BoxQuad boxDelta;
  BlobDescriptor blobs[kBlobDescriptors];
  int16_t mruFront;
  int16_t mruBack;
  BYTE* subHeap;
  WORD freeList;
  // Compaction builds the new heap here, so it can never fail halfway and
  // leave writer and reader apart.
  BYTE* scratch;
};

BOOL CodecInit(RecordCodecState* state);
void CodecRelease(RecordCodecState* state);

// Space for the descriptor's length (already set); may compact and evict.
BOOL SubHeapAlloc(RecordCodecState* state, BlobDescriptor* descriptor);
void SubHeapFree(RecordCodecState* state, BlobDescriptor* descriptor);

// Moves a descriptor to the front of the most-recently-used list.
void BlobMoveToFront(RecordCodecState* state, int index);
// The descriptor a new blob replaces: the front-most empty one, or the
// back one when none is empty.
int BlobVictim(const RecordCodecState* state);

// True when the caches, descriptors, list and sub-heap bytes of two states
// are the same (the heap addresses may differ).
bool CodecStatesEqual(const RecordCodecState& a, const RecordCodecState& b);

inline WORD RoundUp4(WORD n) { return static_cast<WORD>((n + 3u) & ~3u); }
