// Time records and time values (QRCORE 65, 131, 132).
#include <cmath>
#include <ctime>

#include "state.h"

namespace zubra {
namespace {

struct HostZone {
  SHORT zone;      // minutes west of UTC, standard time
  SHORT daylight;  // the zone keeps daylight saving time
};

// Reads TZ anew at each call, so a changed setting takes effect. The library's timezone counts
// seconds west of UTC: -3600 for CET becomes -60.
HostZone Host() {
  tzset();
  return HostZone{static_cast<SHORT>(timezone / 60), static_cast<SHORT>(daylight ? 1 : 0)};
}

bool InRange(SHORT v, int low, int high) { return v >= low && v <= high; }
// -1 marks a field that isn't given. This is applied to the time of day only, so a year, month or
// day of -1 is refused.
SHORT OrZero(SHORT v) { return v == -1 ? 0 : v; }

}  // namespace

void QrGetZone(SHORT* zone, SHORT* daylightFlag) {
  HostZone h = Host();
  if (zone) *zone = h.zone;
  if (daylightFlag) *daylightFlag = h.daylight;
}

WORD QrTimeFromFields(ZubraTimeRecord* r) {
  if (!r) return kErrBadArgument;
  SHORT hour = OrZero(r->hour), minute = OrZero(r->minute), second = OrZero(r->second),
        hundredths = OrZero(r->hundredths);
  if (!InRange(r->year, 1, 9999) || !InRange(r->month, 1, 12) || !InRange(r->day, 1, 31) ||
      !InRange(hour, 0, 23) || !InRange(minute, 0, 59) || !InRange(second, 0, 59) ||
      !InRange(hundredths, 0, 99) || !InRange(r->zone, -24 * 60, 24 * 60))
    return kErrBadTime;
  std::tm tm{};
  tm.tm_year = r->year - 1900;
  tm.tm_mon = r->month - 1;
  tm.tm_mday = r->day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  HostZone h = Host();
  std::time_t t;
  // The C library knows daylight saving rules only for the host's zone. A record for another zone,
  // or without the flag, is treated as a fixed offset from UTC.
  if (r->daylight && r->zone == h.zone) {
    tm.tm_isdst = -1;
    t = mktime(&tm);
  } else {
    t = timegm(&tm);
    // The zone counts minutes west, so adding it leads to UTC: 12:00 in zone -60 is 11:00.
    t += static_cast<std::time_t>(r->zone) * 60;
  }
  // Both conversions normalise the fields they are given, so a changed day or month reveals a date
  // that doesn't exist.
  if (tm.tm_mday != r->day || tm.tm_mon != r->month - 1) return kErrBadTime;  // 31 February
  r->value = static_cast<double>(t) + hundredths / 100.0;
  return kOk;
}

WORD QrFieldsFromTime(ZubraTimeRecord* r) {
  if (!r) return kErrBadArgument;
  // The limit is the last second of the year 9999 in UTC.
  if (!std::isfinite(r->value) || std::fabs(r->value) > 253402300799.0) return kErrBadTime;
  // Rounding down keeps the fraction positive before 1970 as well: -0.25 splits into -1 and 75
  // hundredths.
  double whole = std::floor(r->value);
  std::time_t t = static_cast<std::time_t>(whole);
  int hundredths = static_cast<int>(std::lround((r->value - whole) * 100));
  // A fraction such as 0.996 rounds to 100, which is held at 99 and not carried into the seconds.
  if (hundredths > 99) hundredths = 99;
  HostZone h = Host();
  std::tm tm{};
  if (r->daylight && r->zone == h.zone) {
    if (!localtime_r(&t, &tm)) return kErrBadTime;
  } else {
    // Reverses the step in QrTimeFromFields, so subtracting the zone gives local time.
    std::time_t local = t - static_cast<std::time_t>(r->zone) * 60;
    if (!gmtime_r(&local, &tm)) return kErrBadTime;
  }
  r->year = static_cast<SHORT>(tm.tm_year + 1900);
  r->month = static_cast<SHORT>(tm.tm_mon + 1);
  r->day = static_cast<SHORT>(tm.tm_mday);
  // Days run from 1 for Sunday to 7 for Saturday.
  r->weekday = static_cast<SHORT>(tm.tm_wday + 1);
  r->hour = static_cast<SHORT>(tm.tm_hour);
  r->minute = static_cast<SHORT>(tm.tm_min);
  r->second = static_cast<SHORT>(tm.tm_sec);
  r->hundredths = static_cast<SHORT>(hundredths);
  return kOk;
}

}  // namespace zubra
