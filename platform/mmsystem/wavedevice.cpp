/*
 * Works through the queued headers by arithmetic on the session clock. The position is computed
 * from an anchor time and byte position, and one alarm is set for the end of the head header. When
 * it fires, the rest of the head is transferred, the header is returned, and the alarm is set for
 * the next one. Halting and resetting first settle the bytes moved so far.
 */
#include "wavedevice.h"

#include <algorithm>

#include "notify.h"

namespace win16::mmsystem {

WaveDevice::WaveDevice(Kind kind, WORD handle, const PCMWAVEFORMAT& format, HWND window)
    : kind_(kind),
      handle_(handle),
      format_(format),
      window_(window),
      running_(kind == Kind::Out) {  // output plays at once, input waits for start
  if (kind == Kind::In)
    source_ = std::make_unique<InputSource>(format);
  else
    sink_ = std::make_unique<OutputSink>(format);
}

// The alarm's callback captures this, so it must not outlive the object.
WaveDevice::~WaveDevice() {
  if (alarm_) clock::CancelAlarm(alarm_);
}

void WaveDevice::NotifyOpen() {
  Notify(window_, kind_ == Kind::In ? MM_WIM_OPEN : MM_WOM_OPEN, handle_, 0);
}

void WaveDevice::NotifyClose() {
  Notify(window_, kind_ == Kind::In ? MM_WIM_CLOSE : MM_WOM_CLOSE, handle_, 0);
}

// At 22050 bytes per second, 500 ms after the anchor gives 11025 bytes, less what earlier headers
// took up. The clamp keeps a late call within the head.
DWORD WaveDevice::HeadBytesAt(DWORD now) const {
  if (queue_.empty()) return 0;
  int64_t at = static_cast<int64_t>(anchorPos_);
  if (Streaming())
    at += static_cast<int64_t>(static_cast<uint64_t>(now - anchorTime_) * format_.wf.nAvgBytesPerSec / 1000);
  int64_t head = std::clamp<int64_t>(at - completed_, 0, queue_.front()->dwBufferLength);
  return static_cast<DWORD>(head);
}

void WaveDevice::Transfer(DWORD upTo) {
  if (queue_.empty() || upTo <= transferred_) return;
  WAVEHDR* h = queue_.front();
  BYTE* data = reinterpret_cast<BYTE*>(h->lpData) + transferred_;
  DWORD n = upTo - transferred_;
  if (kind_ == Kind::In) {
    source_->Read(sourceIndex_, data, n);
    sourceIndex_ += n;
    h->dwBytesRecorded = upTo;
  } else {
    sink_->Write(data, n);
  }
  transferred_ = upTo;
}

void WaveDevice::Settle(DWORD now) {
  DWORD head = HeadBytesAt(now);
  Transfer(head);
  anchorPos_ = completed_ + head;
  anchorTime_ = now;
}

void WaveDevice::Schedule() {
  if (alarm_) clock::CancelAlarm(alarm_);
  alarm_ = 0;
  if (!Streaming()) return;
  int64_t left = static_cast<int64_t>(completed_) + queue_.front()->dwBufferLength - anchorPos_;
  uint64_t rate = format_.wf.nAvgBytesPerSec;
  // Rounding up keeps the alarm from firing before the last byte is due: 1000 bytes at 11025 per
  // second take 90.7 ms, so it is set for 91.
  DWORD due = anchorTime_ + static_cast<DWORD>((std::max<int64_t>(left, 0) * 1000 + rate - 1) / rate);
  alarm_ = clock::AddAlarm(due, [this] {
    alarm_ = 0;
    CompleteHead();
  });
}

void WaveDevice::CompleteHead() {
  if (queue_.empty()) return;
  DWORD length = queue_.front()->dwBufferLength;
  Transfer(length);
  ReturnHead(length);
  Schedule();
}

// The queue, counters and flags are updated before the notification, so its receiver sees a
// finished header.
void WaveDevice::ReturnHead(DWORD bytes) {
  WAVEHDR* h = queue_.front();
  queue_.pop_front();
  completed_ += bytes;
  transferred_ = 0;
  if (kind_ == Kind::In) h->dwBytesRecorded = bytes;
  h->dwFlags = (h->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
  Notify(window_, kind_ == Kind::In ? MM_WIM_DATA : MM_WOM_DONE, handle_,
         reinterpret_cast<LPARAM>(h));
}

void WaveDevice::Queue(WAVEHDR* header) {
  header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
  if (kind_ == Kind::In) header->dwBytesRecorded = 0;
  queue_.push_back(header);
  if (queue_.size() == 1) {
    // A device that ran dry starts again from here.
    anchorTime_ = clock::Now();
    anchorPos_ = completed_;
    transferred_ = 0;
    Schedule();
  }
}

void WaveDevice::Run() {
  if (running_) return;
  running_ = true;
  anchorTime_ = clock::Now();
  Schedule();
}

void WaveDevice::Halt() {
  if (!running_) return;
  // This must come before running_ is cleared, because elapsed time counts only while streaming.
  Settle(clock::Now());
  running_ = false;
  Schedule();
  // A recording stops with the partly filled buffer given back.
  if (kind_ == Kind::In && !queue_.empty() && anchorPos_ > completed_)
    ReturnHead(anchorPos_ - completed_);
}

void WaveDevice::Reset() {
  Settle(clock::Now());
  if (kind_ == Kind::In) running_ = false;
  if (alarm_) clock::CancelAlarm(alarm_);
  alarm_ = 0;
  DWORD head = anchorPos_ - completed_;
  // Only the head can have moved bytes; the headers behind it go back with 0.
  while (!queue_.empty()) {
    ReturnHead(head);
    head = 0;
  }
  completed_ = 0;
  anchorPos_ = 0;
  anchorTime_ = clock::Now();
}

DWORD WaveDevice::Position() const { return completed_ + HeadBytesAt(clock::Now()); }

}  // namespace win16::mmsystem
