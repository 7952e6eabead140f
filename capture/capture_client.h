// What a recording client hands to KGCAPTR1's StartRecord, and the
// procedures through which the library calls it back.
#pragma once

#include <win16.h>

// Receives each chunk: the length word and the records, valid only during
// the call. length counts the bytes with the length word (0 when nothing
// was buffered); flag is 1 for a delivery forced by a rule or an
// operation, 0 for one caused by the buffer reaching its threshold.
using CaptureWriteProc = win16::Proc<void(LPVOID clientData, LPBYTE chunk, WORD length, WORD flag)>;
// Receives cursor positions (screen coordinates) instead of record 58.
using CaptureCursorProc = win16::Proc<void(LPVOID clientData, POINT* position)>;
// Receives notification codes.
using CaptureNotifyProc = win16::Proc<void(LPVOID clientData, WORD code)>;

struct CaptureClient {
  LPVOID clientData;  // handed back as the first argument of every callback
  CaptureWriteProc writeProc;
  CaptureCursorProc cursorProc;  // or null
  CaptureNotifyProc notifyProc;  // or null
  int16_t mode;  // 2: text and blits from memory bitmaps are recorded as screen pixels
};

// Notification codes.
constexpr WORD kNotifyOutOfMemory = 101;
constexpr WORD kNotifyNoGdiObject = 102;

// The exports a client binds.
using StartRecordProc = win16::Proc<int16_t(CaptureClient* client)>;
using StopRecordProc = win16::Proc<void(int16_t id)>;
using FlushAlwaysProc = win16::Proc<void()>;
