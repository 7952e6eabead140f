// CEDateTimeFormat: US and Swedish settings from WIN.INI "intl", in a fixed
// time zone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "foundation/datetimeformat.h"
#include "session_fixture.h"

namespace {

class DateTimeFormatTest : public win16::testing::SessionTest {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    oldTz_ = tz ? tz : "";
    hadTz_ = tz != nullptr;
    // Central European time, without needing the zone files.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
  }
  void TearDown() override {
    if (hadTz_)
      setenv("TZ", oldTz_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  void Intl(const std::string& lines) { session.WriteFile("C:\\WINDOWS\\WIN.INI", "[intl]\r\n" + lines); }

  // Seconds of a local date and time.
  static LONG Local(int y, int mo, int d, int h, int mi, int s) {
    struct tm t = {};
    t.tm_year = y - 1900, t.tm_mon = mo - 1, t.tm_mday = d, t.tm_hour = h, t.tm_min = mi, t.tm_sec = s;
    t.tm_isdst = -1;
    return static_cast<LONG>(mktime(&t));
  }

  static std::string Date(const CEDateTimeFormat& f, LONG t) {
    CString s;
    f.AppendDate(s, t);
    return s.str();
  }
  static std::string Time(const CEDateTimeFormat& f, LONG t, BOOL seconds) {
    CString s;
    f.AppendTime(s, t, seconds);
    return s.str();
  }

 private:
  std::string oldTz_;
  bool hadTz_ = false;
};

TEST_F(DateTimeFormatTest, DefaultsAreTheUsForms) {
  CEDateTimeFormat f;
  EXPECT_EQ(Date(f, Local(1995, 4, 3, 12, 0, 0)), "4/3/95");
  EXPECT_EQ(Date(f, Local(2005, 1, 7, 12, 0, 0)), "1/7/05");
  EXPECT_EQ(Time(f, Local(1995, 4, 3, 0, 5, 0), FALSE), "12:05 am");
  EXPECT_EQ(Time(f, Local(1995, 4, 3, 12, 30, 0), FALSE), "12:30 pm");
  EXPECT_EQ(Time(f, Local(1995, 4, 3, 13, 7, 9), TRUE), "1:07:09 pm");
  // Local time, not UTC: midnight UTC is one in the morning in winter.
  EXPECT_EQ(Time(f, 0, FALSE), "1:00 am");
}

TEST_F(DateTimeFormatTest, SwedishSettings) {
  Intl("iDate=2\r\niTime=1\r\niTLZero=1\r\nsDate=-\r\nsTime=.\r\nsShortDate=yyyy-MM-dd\r\n");
  CEDateTimeFormat f;
  EXPECT_EQ(Date(f, Local(1995, 4, 3, 9, 5, 0)), "1995-04-03");
  EXPECT_EQ(Time(f, Local(1995, 4, 3, 9, 5, 0), FALSE), "09.05");
  EXPECT_EQ(Time(f, Local(1995, 7, 3, 21, 5, 7), TRUE), "21.05.07");  // summer time
}

TEST_F(DateTimeFormatTest, PictureLettersAndOrders) {
  Intl("iDate=1\r\nsDate=.\r\nsShortDate=dd.MM.yyyy\r\n");
  CEDateTimeFormat f;
  EXPECT_EQ(Date(f, Local(1995, 4, 3, 12, 0, 0)), "03.04.1995");
  EXPECT_EQ(Date(f, Local(1995, 11, 23, 12, 0, 0)), "23.11.1995");

  // An order the formatter does not know leaves the one in force.
  Intl("iDate=5\r\nsShortDate=d/M/yy\r\n");
  f.Refresh("intl");
  EXPECT_EQ(f.GetDateOrder(), 1);
  EXPECT_EQ(Date(f, Local(1999, 4, 3, 12, 0, 0)), "3/4/99");

  // Another section changes nothing.
  Intl("iDate=0\r\n");
  f.Refresh("colors");
  EXPECT_EQ(f.GetDateOrder(), 1);
  f.Refresh(nullptr);
  EXPECT_EQ(f.GetDateOrder(), 0);

  // A picture without "y" keeps the four-digit default.
  Intl("sShortDate=M/d\r\n");
  f.Refresh("");
  EXPECT_EQ(Date(f, Local(2005, 1, 7, 12, 0, 0)), "1/7/2005");
}

TEST_F(DateTimeFormatTest, AmAndPmTextsFromTheProfile) {
  Intl("s1159=FM\r\ns2359=EM\r\niTLZero=1\r\n");
  CEDateTimeFormat f;
  EXPECT_EQ(Time(f, Local(1995, 4, 3, 8, 1, 0), FALSE), "08:01 FM");
  EXPECT_EQ(Time(f, Local(1995, 4, 3, 20, 1, 0), FALSE), "08:01 EM");
}

}  // namespace
