// Times and short dates as text in the user's international settings
// (WIN.INI "intl"): date order, separators, leading zeros, 12- or 24-hour
// clock and the AM/PM texts. Appends never clear the string.
#pragma once

#include <framework/cstring.h>
#include <win16.h>

class CEDateTimeFormat {
 public:
  enum DateOrder : WORD { MonthDayYear = 0, DayMonthYear = 1, YearMonthDay = 2 };

  CEDateTimeFormat();

  // Re-reads the settings when the changed section is "intl", or when no
  // section is named.
  void Refresh(LPCSTR section);

  // time: seconds since 1970-01-01 00:00 UTC, shown in local time.
  void AppendTime(CString& text, LONG time, BOOL withSeconds) const;
  void AppendDate(CString& text, LONG time) const;
  void AppendCurrentTime(CString& text, BOOL withSeconds) const;
  void AppendCurrentDate(CString& text) const;

  WORD GetDateOrder() const { return m_order; }
  WORD GetClock() const { return m_clock; }

 private:
  WORD m_order;
  WORD m_clock;  // 0 12-hour, 1 24-hour
  BOOL m_hourLeadingZero;
  CString m_dateSeparator;
  CString m_timeSeparator;
  BOOL m_monthLeadingZero;
  BOOL m_dayLeadingZero;
  BOOL m_fourDigitYear;
  CString m_am;
  CString m_pm;

  WORD m_defaultOrder = 0;
  WORD m_defaultClock = 0;
  BOOL m_defaultHourLeadingZero = 0;
  CString m_defaultDateSeparator = "/";
  CString m_defaultTimeSeparator = ":";
  BOOL m_defaultMonthLeadingZero = 0;
  BOOL m_defaultDayLeadingZero = 0;
  BOOL m_defaultFourDigitYear = 1;
  CString m_defaultAm = "am";
  CString m_defaultPm = "pm";
  CString m_defaultPicture = "M/d/yy";
};
