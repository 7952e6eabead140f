/*
 * Keeps an item's bytes in one global memory block and tracks which file holds the rest. Load
 * fills the block and leaves it unlocked, so a caller locks it before Read or Write, which do
 * nothing while m_data is null. A windowed item swaps its block as the position crosses a window
 * edge, writing a dirty window back first. The first write-back points m_offset into the shared
 * file and sets kInSharedFile, and later loads read from there. Unload stores changes and frees
 * the block.
 */
#include "data_item.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <foundation/kgexception.h>

namespace {

CEFile* g_sharedItemFile = nullptr;
DWORD g_itemIdCounter = 0;

}  // namespace

CEFile* CKGDataItem::GetSharedItemFile() { return g_sharedItemFile; }
void CKGDataItem::SetSharedItemFile(CEFile* file) { g_sharedItemFile = file; }
DWORD CKGDataItem::PeekNextId() { return g_itemIdCounter + 1; }

// Allocates nothing. A windowed item leaves kWhole clear, and BlockSize picks the block's size by
// that flag.
CKGDataItem::CKGDataItem(CEFile* file, DWORD offset, DWORD size, BOOL whole)
    : m_id(++g_itemIdCounter), m_offset(offset), m_size(size), m_file(file) {
  if (whole)
    m_flags = kWhole;
  else
    m_windowSize = kWindowSize;
}

CKGDataItem::CKGDataItem(CEFile* file, DWORD size, BOOL whole)
    : m_id(++g_itemIdCounter), m_size(size), m_file(file) {
  if (!whole) m_windowSize = kWindowSize;
  m_offset = SharedFile(CFile::modeReadWrite).GetLength();
  // kLoaded stops a later Load from replacing this block, and the flags must be set before
  // BlockSize reads kWhole. An empty item still asks for one byte, since a moveable block of size
  // zero can't be locked.
  m_flags = kLoaded | kInSharedFile | (whole ? kWhole : 0);
  m_memory = CheckedGlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, std::max<DWORD>(BlockSize(), 1));
  try {
    Lock();
  } catch (CException*) {
    // The destructor doesn't run when a constructor throws, so the block is freed here.
    FreeMemory();
    throw;
  }
}

// Changes that haven't been through Unload or a window write-back are dropped here.
CKGDataItem::~CKGDataItem() { FreeMemory(); }

void CKGDataItem::SetEntryFields(const kg::movie::DirectoryEntry& entry) {
  m_type = entry.type;
  m_id = entry.itemId;
  m_startTime = entry.startTime;
  m_duration = entry.duration;
}

void CKGDataItem::FillEntry(kg::movie::DirectoryEntry& entry) const {
  entry.type = m_type;
  entry.itemId = m_id;
  entry.offset = m_offset;
  entry.size = m_size;
  entry.startTime = m_startTime;
  entry.duration = m_duration;
}

// Windowed items keep a whole window, so writes past the old end fit.
DWORD CKGDataItem::BlockSize() const { return IsWhole() ? m_size : m_windowSize; }

CEFile& CKGDataItem::OpenFor(CEFile* file, UINT mode) {
  if (!file) AfxThrowFileException(CFileException::generic);
  // A file already open for reading and writing also serves reads, so only a missing write mode
  // forces a reopen.
  if (!file->IsOpen() || (mode == CFile::modeReadWrite && file->GetOpenMode() != CFile::modeReadWrite))
    file->OpenMode(mode);
  return *file;
}

CEFile& CKGDataItem::SharedFile(UINT mode) { return OpenFor(g_sharedItemFile, mode); }

void CKGDataItem::LoadWindow() {
  // Clearing first leaves zeros behind a short last window. With 40,000 bytes and a window start
  // of 32,767, want is 7,233 and the rest of the block stays 0.
  std::memset(m_data, 0, BlockSize());
  DWORD want = m_size > m_windowStart ? std::min(m_size - m_windowStart, BlockSize()) : 0;
  if (want == 0) return;
  CEFile& f = (m_flags & kInSharedFile) ? SharedFile(CFile::modeRead) : OpenFor(m_file, CFile::modeRead);
  f.Seek(static_cast<LONG>(m_offset + m_windowStart), CFile::begin);
  DWORD got = 0;
  while (got < want) {
    UINT n = f.Read(m_data + got, static_cast<UINT>(want - got));
    if (n == 0) break;
    got += n;
  }
  // The item ends where its file does: nothing past it is taken for data.
  if (got < want) m_size = m_windowStart + got;
}

void CKGDataItem::Load() {
  if (IsLoaded()) return;
  m_windowStart = 0;
  m_pos = 0;
  m_memory = CheckedGlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, std::max<DWORD>(BlockSize(), 1));
  try {
    Lock();
    LoadWindow();
    Unlock();
  } catch (CException*) {
    FreeMemory();
    throw;
  }
  m_flags |= kLoaded;
}

void CKGDataItem::Lock() {
  // Locks don't nest: a second Lock does nothing, and one Unlock releases the block and clears
  // m_data.
  if (!m_memory || (m_flags & kLocked)) return;
  m_data = static_cast<LPBYTE>(CheckedGlobalLock(m_memory));
  m_flags |= kLocked;
}

void CKGDataItem::Unlock() {
  if (!(m_flags & kLocked)) return;
  GlobalUnlock(m_memory);
  m_data = nullptr;
  m_flags &= ~kLocked;
}

// The whole item moves, not just the dirty window, because m_offset must serve every window from
// one file. The source is read at the old m_offset, which therefore changes only after the copy.
void CKGDataItem::MoveToSharedFile() {
  CEFile& shared = SharedFile(CFile::modeReadWrite);
  DWORD target = shared.GetLength();
  if (m_file && m_size > 0) {
    std::vector<BYTE> piece(CEFile::kPieceSize);
    for (DWORD done = 0; done < m_size;) {
      UINT n = static_cast<UINT>(std::min<DWORD>(m_size - done, CEFile::kPieceSize));
      CEFile& source = OpenFor(m_file, CFile::modeRead);
      source.Seek(static_cast<LONG>(m_offset + done), CFile::begin);
      UINT got = source.Read(piece.data(), n);
      // A short read is padded with zeros, so the copy keeps the item's full length.
      std::fill(piece.begin() + got, piece.begin() + n, 0);
      CEFile& dest = SharedFile(CFile::modeReadWrite);
      dest.Seek(static_cast<LONG>(target + done), CFile::begin);
      dest.Write(piece.data(), n);
      done += n;
    }
  }
  m_offset = target;
  m_flags |= kInSharedFile;
}

void CKGDataItem::WriteWindowBack() {
  if (!(m_flags & kDirty)) return;
  // This must come before the seek below, as it changes m_offset.
  if (!(m_flags & kInSharedFile)) MoveToSharedFile();
  DWORD used = m_size > m_windowStart ? std::min(m_size - m_windowStart, m_windowSize) : 0;
  CEFile& shared = SharedFile(CFile::modeReadWrite);
  shared.Seek(static_cast<LONG>(m_offset + m_windowStart), CFile::begin);
  if (used) shared.Write(m_data, static_cast<UINT>(used));
  m_flags = static_cast<WORD>((m_flags | kInSharedFile) & ~kDirty);
}

void CKGDataItem::Unload() {
  if (!m_memory) {
    m_flags &= ~(kDirty | kLoaded);
    return;
  }
  try {
    // The block may have been unlocked since the last write, and writing back needs m_data.
    Lock();
    if (!IsWhole()) {
      WriteWindowBack();
      m_windowStart = 0;
    } else if (m_flags & kDirty) {
      // A changed item goes to the shared file, never over its source.
      CEFile& shared = SharedFile(CFile::modeReadWrite);
      if (!(m_flags & kInSharedFile)) m_offset = shared.GetLength();
      shared.Seek(static_cast<LONG>(m_offset), CFile::begin);
      if (m_size) shared.Write(m_data, static_cast<UINT>(m_size));
      m_flags |= kInSharedFile;
    }
  } catch (CException*) {
    FreeMemory();
    throw;
  }
  FreeMemory();
}

void CKGDataItem::FreeMemory() {
  if (m_memory) {
    if (m_flags & kLocked) GlobalUnlock(m_memory);
    GlobalFree(m_memory);
  }
  m_memory = 0;
  m_data = nullptr;
  m_pos = 0;
  // kWhole and kInSharedFile survive, so a later Load uses the same block size and finds the moved
  // data.
  m_flags &= ~(kLocked | kDirty | kLoaded);
}

DWORD CKGDataItem::Read(void* dest, DWORD count) {
  if (!m_data) return 0;
  auto* out = static_cast<BYTE*>(dest);
  DWORD done = 0;
  while (count > 0) {
    DWORD at = m_windowStart + m_pos;
    DWORD left = m_size > at ? m_size - at : 0;
    if (left == 0) break;
    DWORD n = std::min(count, left);
    if (IsWhole()) {
      std::memcpy(out + done, m_data + m_pos, n);
      m_pos += n;
      done += n;
      break;
    }
    DWORD inWindow = m_windowSize - m_pos;
    // Strictly less: a read that ends on the window's edge goes on to the next window. This keeps
    // m_pos below m_windowSize, without which Write would find no room and loop forever.
    if (n < inWindow) {
      std::memcpy(out + done, m_data + m_pos, n);
      m_pos += n;
      done += n;
      break;
    }
    std::memcpy(out + done, m_data + m_pos, inWindow);
    done += inWindow;
    count -= inWindow;
    WriteWindowBack();
    m_windowStart += m_windowSize;
    m_pos = 0;
    LoadWindow();
  }
  return done;
}

void CKGDataItem::Seek(DWORD position) {
  if (IsWhole()) {
    m_pos = std::min(position, m_size);
    return;
  }
  if (position >= m_windowStart && position - m_windowStart < m_windowSize) {
    m_pos = position - m_windowStart;
    return;
  }
  if (m_data) WriteWindowBack();
  // Windows start at multiples of the window size: position 40,000 gives a start of 32,767 and an
  // m_pos of 7,233.
  m_windowStart = position - position % m_windowSize;
  m_pos = position - m_windowStart;
  if (m_data) LoadWindow();
}

void CKGDataItem::Write(const void* source, DWORD count) {
  if (!m_data) return;
  auto* in = static_cast<const BYTE*>(source);
  if (IsWhole()) {
    // A whole item never grows; bytes past m_size are dropped.
    DWORD n = std::min(count, m_size > m_pos ? m_size - m_pos : 0);
    std::memcpy(m_data + m_pos, in, n);
    m_pos += n;
    if (n) m_flags |= kDirty;
    return;
  }
  while (count > 0) {
    DWORD n = std::min(count, m_windowSize - m_pos);
    std::memcpy(m_data + m_pos, in, n);
    in += n;
    count -= n;
    m_pos += n;
    m_flags |= kDirty;
    // The size must grow before the write-back, which stores only bytes below m_size.
    m_size = std::max(m_size, m_windowStart + m_pos);
    if (m_pos == m_windowSize) {
      WriteWindowBack();
      m_windowStart += m_windowSize;
      m_pos = 0;
      LoadWindow();
    }
  }
}
