// CTime: a calendar time in seconds since 1 January 1970 00:00 UTC, held
// as a signed 32-bit number, shown in the local time zone.
#pragma once

#include <cstdint>

#include <win16/types.h>

class CTimeSpan {
 public:
  CTimeSpan() = default;
  CTimeSpan(LONG seconds) : span_(seconds) {}  // NOLINT
  CTimeSpan(LONG days, int hours, int minutes, int seconds)
      : span_(((days * 24 + hours) * 60 + minutes) * 60 + seconds) {}
  LONG GetDays() const { return span_ / (24 * 3600); }
  LONG GetTotalHours() const { return span_ / 3600; }
  LONG GetTotalMinutes() const { return span_ / 60; }
  LONG GetTotalSeconds() const { return span_; }
  int GetHours() const { return static_cast<int>(GetTotalHours() - GetDays() * 24); }
  int GetMinutes() const { return static_cast<int>(GetTotalMinutes() - GetTotalHours() * 60); }
  int GetSeconds() const { return static_cast<int>(span_ - GetTotalMinutes() * 60); }
  auto operator<=>(const CTimeSpan&) const = default;

 private:
  LONG span_ = 0;
};

class CTime {
 public:
  CTime() = default;
  CTime(LONG time) : time_(time) {}  // NOLINT
  // A local date and time; the daylight-saving flag -1 lets the C library decide.
  CTime(int year, int month, int day, int hour, int minute, int second, int dst = -1);
  // A DOS file date and time (local).
  CTime(WORD dosDate, WORD dosTime);

  static CTime GetCurrentTime();

  LONG GetTime() const { return time_; }
  int GetYear() const;
  int GetMonth() const;      // 1-12
  int GetDay() const;        // 1-31
  int GetHour() const;
  int GetMinute() const;
  int GetSecond() const;
  int GetDayOfWeek() const;  // 1 = Sunday
  // The DOS file date and time of this moment (local).
  WORD GetDosDate() const;
  WORD GetDosTime() const;

  CTimeSpan operator-(CTime t) const { return CTimeSpan(time_ - t.time_); }
  CTime operator-(CTimeSpan s) const { return CTime(time_ - s.GetTotalSeconds()); }
  CTime operator+(CTimeSpan s) const { return CTime(time_ + s.GetTotalSeconds()); }
  CTime& operator+=(CTimeSpan s) {
    time_ += s.GetTotalSeconds();
    return *this;
  }
  CTime& operator-=(CTimeSpan s) {
    time_ -= s.GetTotalSeconds();
    return *this;
  }
  auto operator<=>(const CTime&) const = default;

 private:
  LONG time_ = 0;
};
