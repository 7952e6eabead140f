#include "codec_state.h"

#include <cstring>
#include <utility>

#include "global_memory.h"

namespace {

// A free block starts with its size and the offset of the next free block.
WORD ReadWord(const BYTE* heap, WORD at) { return static_cast<WORD>(heap[at] | (heap[at + 1] << 8)); }

void WriteWord(BYTE* heap, WORD at, WORD value) {
  heap[at] = LOBYTE(value);
  heap[at + 1] = HIBYTE(value);
}

WORD BlockSize(const BYTE* heap, WORD block) { return ReadWord(heap, block); }
WORD BlockNext(const BYTE* heap, WORD block) { return ReadWord(heap, block + 2); }
void SetBlock(BYTE* heap, WORD block, WORD size, WORD next) {
  WriteWord(heap, block, size);
  WriteWord(heap, block + 2, next);
}

void ResetDescriptors(RecordCodecState* state) {
  for (int i = 0; i < kBlobDescriptors; ++i) {
    state->blobs[i].offset = 0;
    state->blobs[i].length = 0;
    state->blobs[i].prev = static_cast<int16_t>(i == 0 ? kNoLink : i - 1);
    state->blobs[i].next = static_cast<int16_t>(i == kBlobDescriptors - 1 ? kNoLink : i + 1);
  }
  state->mruFront = 0;
  state->mruBack = kBlobDescriptors - 1;
}

}  // namespace

BOOL CodecInit(RecordCodecState* state) {
  std::memset(state, 0, sizeof *state);
  state->subHeap = static_cast<BYTE*>(GlobalAllocLocked(kSubHeapSize));
  state->scratch = static_cast<BYTE*>(GlobalAllocLocked(kSubHeapSize));
  if (!state->subHeap || !state->scratch) {
    CodecRelease(state);
    return FALSE;
  }
  // Both sides start from the same bytes, so whole heaps can be compared.
  std::memset(state->subHeap, 0, kSubHeapSize);
  std::memset(state->scratch, 0, kSubHeapSize);
  SetBlock(state->subHeap, 0, kSubHeapSize, kNoFreeBlock);
  state->freeList = 0;
  ResetDescriptors(state);
  return TRUE;
}

void CodecRelease(RecordCodecState* state) {
  GlobalFreeLocked(state->subHeap);
  GlobalFreeLocked(state->scratch);
  state->subHeap = nullptr;
  state->scratch = nullptr;
}

BOOL SubHeapAlloc(RecordCodecState* state, BlobDescriptor* descriptor) {
  BYTE* heap = state->subHeap;
  if (!heap || !state->scratch) return FALSE;
  WORD need = RoundUp4(descriptor->length);
  // The heap must keep room for one free block header after the blob.
  if (need > kSubHeapSize - 4) return FALSE;

  // First fit, taking the space from the end of the block.
  WORD prev = kNoFreeBlock;
  for (WORD block = state->freeList; block != kNoFreeBlock; prev = block, block = BlockNext(heap, block)) {
    WORD size = BlockSize(heap, block);
    if (size < need) continue;
    size = static_cast<WORD>(size - need);
    if (size < 4) size = 0;
    descriptor->offset = static_cast<WORD>(block + size);
    if (size == 0) {
      WORD next = BlockNext(heap, block);
      if (prev == kNoFreeBlock)
        state->freeList = next;
      else
        WriteWord(heap, prev + 2, next);
    } else {
      WriteWord(heap, block, size);
    }
    return TRUE;
  }

  // Compaction: the requester goes to offset 0, the other blobs follow in
  // most-recently-used order; once one no longer fits, it and every blob
  // behind it in the list are evicted.
  BYTE* fresh = state->scratch;
  WORD fill = need;
  bool evicting = false;
  for (int i = state->mruFront; i != kNoLink; i = state->blobs[i].next) {
    BlobDescriptor& d = state->blobs[i];
    if (&d == descriptor) continue;
    WORD n = RoundUp4(d.length);
    if (!evicting && static_cast<DWORD>(fill) + n + 4 > kSubHeapSize) evicting = true;
    if (evicting) {
      d.length = 0;
      continue;
    }
    std::memcpy(fresh + fill, heap + d.offset, n);
    d.offset = fill;
    fill = static_cast<WORD>(fill + n);
  }
  std::swap(state->subHeap, state->scratch);
  descriptor->offset = 0;
  SetBlock(state->subHeap, fill, static_cast<WORD>(kSubHeapSize - fill), kNoFreeBlock);
  state->freeList = fill;
  return TRUE;
}

void SubHeapFree(RecordCodecState* state, BlobDescriptor* descriptor) {
  WORD size = RoundUp4(descriptor->length);
  descriptor->length = 0;
  BYTE* heap = state->subHeap;
  if (size == 0 || !heap) return;
  WORD at = descriptor->offset;

  WORD prev = kNoFreeBlock;
  WORD next = state->freeList;
  while (next != kNoFreeBlock && next < at) {
    prev = next;
    next = BlockNext(heap, next);
  }
  WORD block;
  if (prev != kNoFreeBlock && prev + BlockSize(heap, prev) == at) {
    block = prev;
    WriteWord(heap, block, static_cast<WORD>(BlockSize(heap, block) + size));
  } else {
    block = at;
    SetBlock(heap, block, size, next);
    if (prev == kNoFreeBlock)
      state->freeList = block;
    else
      WriteWord(heap, prev + 2, block);
  }
  if (next != kNoFreeBlock && block + BlockSize(heap, block) == next)
    SetBlock(heap, block, static_cast<WORD>(BlockSize(heap, block) + BlockSize(heap, next)),
             BlockNext(heap, next));
}

void BlobMoveToFront(RecordCodecState* state, int index) {
  if (state->mruFront == index) return;
  BlobDescriptor& d = state->blobs[index];
  // Unlink; it is not the front, so it has a previous one.
  state->blobs[d.prev].next = d.next;
  if (d.next != kNoLink)
    state->blobs[d.next].prev = d.prev;
  else
    state->mruBack = d.prev;
  d.prev = kNoLink;
  d.next = state->mruFront;
  state->blobs[state->mruFront].prev = static_cast<int16_t>(index);
  state->mruFront = static_cast<int16_t>(index);
}

int BlobVictim(const RecordCodecState* state) {
  int i = state->mruFront;
  while (state->blobs[i].length != 0 && state->blobs[i].next != kNoLink) i = state->blobs[i].next;
  return i;
}

bool CodecStatesEqual(const RecordCodecState& a, const RecordCodecState& b) {
  for (int i = 0; i < kCacheEntries; ++i) {
    if (!(a.colourCache[i] == b.colourCache[i]) || !(a.boxCache[i] == b.boxCache[i])) return false;
  }
  for (int i = 0; i < kBlobDescriptors; ++i)
    if (!(a.blobs[i] == b.blobs[i])) return false;
  if (!(a.prevColour == b.prevColour) || !(a.colourDelta == b.colourDelta) || !(a.point == b.point) ||
      !(a.extent == b.extent) || !(a.prevBox == b.prevBox) || !(a.boxDelta == b.boxDelta) ||
      a.mruFront != b.mruFront || a.mruBack != b.mruBack || a.freeList != b.freeList)
    return false;
  if (!a.subHeap || !b.subHeap) return a.subHeap == b.subHeap;
  return std::memcmp(a.subHeap, b.subHeap, kSubHeapSize) == 0;
}
