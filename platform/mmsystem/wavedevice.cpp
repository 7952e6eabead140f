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

WaveDevice::~WaveDevice() {
  if (alarm_) clock::CancelAlarm(alarm_);
}

void WaveDevice::NotifyOpen() {
  Notify(window_, kind_ == Kind::In ? MM_WIM_OPEN : MM_WOM_OPEN, handle_, 0);
}

void WaveDevice::NotifyClose() {
  Notify(window_, kind_ == Kind::In ? MM_WIM_CLOSE : MM_WOM_CLOSE, handle_, 0);
}

DWORD WaveDevice::HeadBytesAt(DWORD now) const {
  if (queue_.empty()) return 0;
  DWORD length = queue_.front()->dwBufferLength;
  if (!Streaming()) return anchorBytes_;
  uint64_t moved = static_cast<uint64_t>(now - anchorTime_) * format_.wf.nAvgBytesPerSec / 1000;
  return static_cast<DWORD>(std::min<uint64_t>(length, anchorBytes_ + moved));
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
  DWORD bytes = HeadBytesAt(now);
  Transfer(bytes);
  anchorBytes_ = bytes;
  anchorTime_ = now;
}

void WaveDevice::Schedule() {
  if (alarm_) clock::CancelAlarm(alarm_);
  alarm_ = 0;
  if (!Streaming()) return;
  const WAVEHDR* h = queue_.front();
  uint64_t left = h->dwBufferLength - anchorBytes_;
  DWORD rate = format_.wf.nAvgBytesPerSec;
  DWORD due = anchorTime_ + static_cast<DWORD>((left * 1000 + rate - 1) / rate);
  alarm_ = clock::AddAlarm(due, [this, due] {
    alarm_ = 0;
    CompleteHead(due);
  });
}

void WaveDevice::CompleteHead(DWORD now) {
  if (queue_.empty()) return;
  Transfer(queue_.front()->dwBufferLength);
  anchorTime_ = now;
  ReturnHead(queue_.front()->dwBufferLength);
  Schedule();
}

void WaveDevice::ReturnHead(DWORD bytes) {
  WAVEHDR* h = queue_.front();
  queue_.pop_front();
  completed_ += bytes;
  anchorBytes_ = 0;
  transferred_ = 0;
  if (kind_ == Kind::In) h->dwBytesRecorded = bytes;
  h->dwFlags = (h->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
  Notify(window_, kind_ == Kind::In ? MM_WIM_DATA : MM_WOM_DONE, handle_,
         reinterpret_cast<LPARAM>(h));
}

void WaveDevice::Queue(WAVEHDR* header) {
  DWORD now = clock::Now();
  header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
  if (kind_ == Kind::In) header->dwBytesRecorded = 0;
  queue_.push_back(header);
  if (queue_.size() == 1) {
    anchorTime_ = now;
    anchorBytes_ = 0;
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
  Settle(clock::Now());
  running_ = false;
  Schedule();
  // A recording stops with the partly filled buffer given back.
  if (kind_ == Kind::In && !queue_.empty() && anchorBytes_ > 0) ReturnHead(anchorBytes_);
}

void WaveDevice::Reset() {
  Settle(clock::Now());
  if (kind_ == Kind::In) running_ = false;
  if (alarm_) clock::CancelAlarm(alarm_);
  alarm_ = 0;
  DWORD head = anchorBytes_;
  while (!queue_.empty()) {
    ReturnHead(head);
    head = 0;
  }
  completed_ = 0;
  anchorTime_ = clock::Now();
}

DWORD WaveDevice::Position() const { return completed_ + HeadBytesAt(clock::Now()); }

}  // namespace win16::mmsystem
