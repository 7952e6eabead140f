/*
 * Converts between a count of seconds, time_, and calendar or DOS date fields in local time.
 * FromLocal builds the count and Local takes it apart for each getter.
 */
#include <ctime>

#include <framework/ctime.h>

namespace {
std::tm Local(LONG t) {
  std::time_t tt = t;
  std::tm tm{};
  localtime_r(&tt, &tm);
  return tm;
}
LONG FromLocal(int year, int month, int day, int hour, int minute, int second, int dst) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // A negative dst lets mktime work out whether daylight time applies. It also carries fields out
  // of range: 32 January becomes 1 February.
  tm.tm_isdst = dst;
  return static_cast<LONG>(std::mktime(&tm));
}
}  // namespace

CTime::CTime(int year, int month, int day, int hour, int minute, int second, int dst)
    : time_(FromLocal(year, month, day, hour, minute, second, dst)) {}

// The date holds years since 1980, month and day in 7, 4 and 5 bits: 0x2821 gives 20, 1 and 1, so
// 1 January 2000. Seconds are stored halved.
CTime::CTime(WORD dosDate, WORD dosTime)
    : time_(FromLocal(1980 + (dosDate >> 9), (dosDate >> 5) & 15, dosDate & 31, dosTime >> 11,
                      (dosTime >> 5) & 63, (dosTime & 31) * 2, -1)) {}

CTime CTime::GetCurrentTime() { return CTime(static_cast<LONG>(std::time(nullptr))); }

int CTime::GetYear() const { return Local(time_).tm_year + 1900; }
int CTime::GetMonth() const { return Local(time_).tm_mon + 1; }
int CTime::GetDay() const { return Local(time_).tm_mday; }
int CTime::GetHour() const { return Local(time_).tm_hour; }
int CTime::GetMinute() const { return Local(time_).tm_min; }
int CTime::GetSecond() const { return Local(time_).tm_sec; }
int CTime::GetDayOfWeek() const { return Local(time_).tm_wday + 1; }

WORD CTime::GetDosDate() const {
  std::tm tm = Local(time_);
  int year = tm.tm_year + 1900 - 1980;
  if (year < 0) return (1 << 5) | 1;  // DOS dates begin on 1 January 1980
  return static_cast<WORD>((year << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
}

WORD CTime::GetDosTime() const {
  std::tm tm = Local(time_);
  if (tm.tm_year + 1900 < 1980) return 0;
  // Odd seconds round down: 59 is stored as 29 and reads back as 58.
  return static_cast<WORD>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
}
