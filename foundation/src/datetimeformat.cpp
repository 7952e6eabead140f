/*
 * Turns a LONG time into local date and time text in the style given by the "intl" section of the
 * profile. The constructor fills the settings with defaults and then calls Refresh, which reads
 * the profile over them. The Append methods only read those settings and add to the end of the
 * caller's string, so a change in the profile shows up only after another Refresh.
 */
#include "foundation/datetimeformat.h"

#include <time.h>

#include <cstring>
#include <framework/ctime.h>

#include "foundation/numberformat.h"

namespace {
constexpr LPCSTR kSection = "intl";

// size counts the ending null and must not exceed the 32 bytes of the buffer: 10 keeps at most 9
// characters.
CString ReadText(LPCSTR key, LPCSTR defaultValue, int size) {
  char buffer[32] = {};
  GetProfileString(kSection, key, defaultValue, buffer, size);
  return CString(buffer);
}

struct tm LocalParts(LONG time) {
  time_t t = time;
  struct tm parts = {};
  localtime_r(&t, &parts);
  return parts;
}

// Length of the run of letter that starts at its first occurrence, or 0.
int RunOf(const CString& picture, char letter) {
  // Only the first run counts, and case matters: "dd.MM.yyyy" gives 2 for 'M' and 4 for 'y', while
  // "M/d/yy" gives 1 for 'M'.
  int at = picture.Find(letter);
  if (at < 0) return 0;
  int n = 0;
  while (at + n < picture.GetLength() && picture[at + n] == letter) ++n;
  return n;
}

void AppendTwoDigits(CString& text, const CENumberFormat& numbers, int value) {
  if (value < 10) text += '0';
  numbers.AppendLong(text, value);
}
}  // namespace

CEDateTimeFormat::CEDateTimeFormat() {
  // The order and the clock need a value before Refresh runs, because Refresh leaves them alone
  // when the profile holds a number out of range.
  m_order = m_defaultOrder;
  m_clock = m_defaultClock;
  m_hourLeadingZero = m_defaultHourLeadingZero;
  m_dateSeparator = m_defaultDateSeparator;
  m_timeSeparator = m_defaultTimeSeparator;
  m_monthLeadingZero = m_defaultMonthLeadingZero;
  m_dayLeadingZero = m_defaultDayLeadingZero;
  m_fourDigitYear = m_defaultFourDigitYear;
  m_am = m_defaultAm;
  m_pm = m_defaultPm;
  Refresh(nullptr);
}

void CEDateTimeFormat::Refresh(LPCSTR section) {
  if (!IsIntlSection(section)) return;
  // A missing entry reads as 0 and so sets the order to 0; with 3 or more the former order stays.
  UINT order = GetProfileInt(kSection, "iDate", 0);
  if (order <= 2) m_order = static_cast<WORD>(order);
  UINT clock = GetProfileInt(kSection, "iTime", 0);
  if (clock <= 1) m_clock = static_cast<WORD>(clock);
  m_hourLeadingZero = GetProfileInt(kSection, "iTLZero", m_defaultHourLeadingZero) != 0;
  m_am = ReadText("s1159", m_defaultAm, 10);
  m_pm = ReadText("s2359", m_defaultPm, 10);
  m_dateSeparator = ReadText("sDate", m_defaultDateSeparator, 10);
  m_timeSeparator = ReadText("sTime", m_defaultTimeSeparator, 10);
  // These three go back to their defaults first, so that an empty picture, or one that lacks a
  // letter, does not keep flags from an earlier Refresh.
  m_monthLeadingZero = m_defaultMonthLeadingZero;
  m_dayLeadingZero = m_defaultDayLeadingZero;
  m_fourDigitYear = m_defaultFourDigitYear;
  CString picture = ReadText("sShortDate", m_defaultPicture, 20);
  if (picture.IsEmpty()) return;
  // A run of 0 skips the assignment and keeps the default. Otherwise only "MM" asks for the zero;
  // "M" and "MMM" both clear it.
  if (int run = RunOf(picture, 'M')) m_monthLeadingZero = run == 2;
  if (int run = RunOf(picture, 'd')) m_dayLeadingZero = run == 2;
  if (int run = RunOf(picture, 'y')) m_fourDigitYear = run == 4;
}

void CEDateTimeFormat::AppendTime(CString& text, LONG time, BOOL withSeconds) const {
  CENumberFormat numbers;
  struct tm parts = LocalParts(time);
  int h = parts.tm_hour;
  if (m_clock == 0) {
    // On the 12-hour clock 13 becomes 1, 0 becomes 12, and 12 stays as it is.
    if (h > 12) h -= 12;
    if (h == 0) h = 12;
  }
  if (h < 10 && m_hourLeadingZero) text += '0';
  numbers.AppendLong(text, h);
  text += m_timeSeparator;
  AppendTwoDigits(text, numbers, parts.tm_min);
  if (withSeconds) {
    text += m_timeSeparator;
    AppendTwoDigits(text, numbers, parts.tm_sec);
  }
  if (m_clock == 0) {
    text += ' ';
    // This tests the hour from parts, since h is 12 both at midnight and at noon by now.
    text += parts.tm_hour < 12 ? m_am : m_pm;
  }
}

void CEDateTimeFormat::AppendDate(CString& text, LONG time) const {
  CENumberFormat numbers;
  struct tm parts = LocalParts(time);
  auto part = [&](int value, BOOL leadingZero) {
    CString s;
    if (value < 10 && leadingZero) s += '0';
    numbers.AppendLong(s, value);
    return s;
  };
  // tm_year counts from 1900 and tm_mon from 0. For 2005 tm_year is 105, which gives "2005", or
  // 2005 % 100 = 5 and so "05" in the short form.
  int year = parts.tm_year + 1900;
  CString y;
  if (m_fourDigitYear)
    numbers.AppendLong(y, year);
  else
    AppendTwoDigits(y, numbers, year % 100);
  CString m = part(parts.tm_mon + 1, m_monthLeadingZero);
  CString d = part(parts.tm_mday, m_dayLeadingZero);
  const CString& sep = m_dateSeparator;
  switch (m_order) {
    case DayMonthYear: text += d + sep + m + sep + y; break;
    case YearMonthDay: text += y + sep + m + sep + d; break;
    default: text += m + sep + d + sep + y; break;
  }
}

void CEDateTimeFormat::AppendCurrentTime(CString& text, BOOL withSeconds) const {
  AppendTime(text, CTime::GetCurrentTime().GetTime(), withSeconds);
}

void CEDateTimeFormat::AppendCurrentDate(CString& text) const {
  AppendDate(text, CTime::GetCurrentTime().GetTime());
}
