// One open wave device: a queue of headers that the device works through
// at the format's byte rate on the session clock.
#pragma once

#include <deque>
#include <memory>

#include "backend.h"
#include "win16/mmsystem.h"
#include "win16/task.h"

namespace win16::mmsystem {

class WaveDevice {
 public:
  enum class Kind { In, Out };

  WaveDevice(Kind kind, WORD handle, const PCMWAVEFORMAT& format, HWND window);
  ~WaveDevice();
  WaveDevice(const WaveDevice&) = delete;
  WaveDevice& operator=(const WaveDevice&) = delete;

  Kind kind() const { return kind_; }
  WORD handle() const { return handle_; }
  const PCMWAVEFORMAT& format() const { return format_; }
  bool HasQueued() const { return !queue_.empty(); }

  // Sends the open or close message.
  void NotifyOpen();
  void NotifyClose();

  void Queue(WAVEHDR* header);
  // Input: start and stop recording. Output: restart and pause.
  void Run();
  void Halt();
  // Returns every queued header; the position goes back to 0.
  void Reset();
  // Bytes moved since the open or the last reset.
  DWORD Position() const;

 private:
  bool Streaming() const { return running_ && !queue_.empty(); }
  DWORD HeadBytesAt(DWORD now) const;
  // Brings the head's transfer up to now and anchors there.
  void Settle(DWORD now);
  void Transfer(DWORD upTo);
  void Schedule();
  void CompleteHead();
  // Takes the head off the queue as done and reports it.
  void ReturnHead(DWORD bytes);

  Kind kind_;
  WORD handle_;
  PCMWAVEFORMAT format_;
  HWND window_;
  std::deque<WAVEHDR*> queue_;
  bool running_;
  // The stream moves from (anchorTime_, anchorPos_) at the byte rate; it
  // is anchored anew only where it stops and starts, so buffer ends fall
  // on the exact byte times.
  DWORD anchorTime_ = 0;
  DWORD anchorPos_ = 0;
  DWORD completed_ = 0;       // position at the start of the head
  DWORD transferred_ = 0;     // bytes of the head already read or written
  DWORD sourceIndex_ = 0;     // next byte of the input source
  clock::AlarmId alarm_ = 0;
  std::unique_ptr<InputSource> source_;
  std::unique_ptr<OutputSink> sink_;
};

}  // namespace win16::mmsystem
