// CKGDataItem: one item of a movie's directory in memory. It stands for a
// byte range of a file and loads it into moveable global memory, whole or
// through a window of at most 32,767 bytes, so a long record stream is
// never held in one block. An item that changes is written to the shared
// item file (the recording's movie file), never to the movie it came from.
#pragma once

#include <foundation/efile.h>
#include <foundation/keyedlist.h>
#include <win16.h>

#include "movie_format.h"

class CKGDataItem : public CEKeyedItem {
 public:
  enum Flags : WORD {
    kLocked = 0x0001,
    kWhole = 0x0002,
    kDirty = 0x0004,
    kLoaded = 0x0008,
    kInSharedFile = 0x0020,
  };
  static constexpr DWORD kWindowSize = 0x7FFF;

  // An item a directory entry describes; not loaded.
  CKGDataItem(CEFile* file, DWORD offset, DWORD size, BOOL whole);
  // A new item at the end of the shared item file, zero-filled and locked.
  CKGDataItem(CEFile* file, DWORD size, BOOL whole);
  ~CKGDataItem() override;
  CKGDataItem(const CKGDataItem&) = delete;
  CKGDataItem& operator=(const CKGDataItem&) = delete;

  DWORD GetStartTime() const override { return m_startTime; }
  DWORD GetId() const override { return m_id; }
  DWORD GetDuration() const override { return m_duration; }
  DWORD GetExtraKey() const override { return 0; }

  void SetEntryFields(const kg::movie::DirectoryEntry& entry);
  void FillEntry(kg::movie::DirectoryEntry& entry) const;

  WORD GetType() const { return m_type; }
  void SetType(WORD type) { m_type = type; }
  void SetId(DWORD id) { m_id = id; }
  DWORD GetOffset() const { return m_offset; }
  void SetOffset(DWORD offset) { m_offset = offset; }
  DWORD GetSize() const { return m_size; }
  void SetSize(DWORD size) { m_size = size; }
  void SetStartTime(DWORD t) { m_startTime = t; }
  void SetDuration(DWORD d) { m_duration = d; }
  WORD GetFlags() const { return m_flags; }
  void SetFlags(WORD flags) { m_flags |= flags; }
  LPBYTE GetData() const { return m_data; }
  BOOL IsLoaded() const { return (m_flags & kLoaded) != 0; }
  BOOL IsWhole() const { return (m_flags & kWhole) != 0; }
  CEFile* GetFile() const { return m_file; }

  void Load();
  void Lock();
  void Unlock();
  // Writes a dirty item back and frees its memory.
  void Unload();
  // Copies up to count bytes from the read position; fewer at the item's
  // end. Returns the bytes copied.
  DWORD Read(void* dest, DWORD count);
  // Item-relative position.
  void Seek(DWORD position);
  DWORD GetPosition() const { return m_windowStart + m_pos; }
  void Write(const void* source, DWORD count);

  // The file new items go to and changed items are written to; null until
  // the first recording makes one.
  static CEFile* GetSharedItemFile();
  static void SetSharedItemFile(CEFile* file);
  // The next id an item construction takes.
  static DWORD PeekNextId();

 protected:
  WORD m_type = 0;
  DWORD m_id;
  DWORD m_offset = 0;
  DWORD m_pos = 0;
  DWORD m_startTime = kg::movie::kNoTime;
  DWORD m_duration = kg::movie::kNoTime;
  DWORD m_size = 0;
  DWORD m_windowSize = 0;
  DWORD m_windowStart = 0;
  CEFile* m_file;
  LPBYTE m_data = nullptr;
  WORD m_flags = 0;
  HGLOBAL m_memory = 0;

 private:
  DWORD BlockSize() const;
  CEFile& OpenFor(CEFile* file, UINT mode);
  CEFile& SharedFile(UINT mode);
  // Reads the window at m_windowStart from the file the data lives in.
  void LoadWindow();
  void WriteWindowBack();
  // Copies the whole item to the end of the shared file and moves there.
  void MoveToSharedFile();
  void FreeMemory();
};
