/*
 * Checks the date functions: serials, arithmetic, pattern output, parsing and ISO 8601 text. A
 * TDateTime is a double whose whole part counts days from 1899-12-30 and whose fraction is the
 * time of day. The first test pins raw serials; later ones build values with EncodeDate or
 * EncodeDateTime and often read them back through FormatDateTime, so an error in those shows in
 * several tests. The ISO 8601 test runs on a fixture that fixes the process's time zone, because
 * local offsets depend on it.
 */
#include "platform/rtl/DateUtils.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <tuple>
#include <ctime>

#include "platform/rtl/SysUtils.h"

using namespace rtl;

namespace {

struct Ymd {
  int y, m, d;
  double serial;
};

TEST(DateUtils, EncodeDecodeAroundTheEpochAndLeapYears) {
  // 1900-03-01 is 61 because 1900-01-01 is 2 and January and February add 31 + 28: there is no 29
  // February 1900. The last two rows are the ends of the accepted range.
  const Ymd cases[] = {{1899, 12, 30, 0},     {1899, 12, 31, 1},    {1899, 12, 29, -1},     {1900, 1, 1, 2},
                       {1900, 3, 1, 61},      {2000, 2, 29, 36585}, {2000, 3, 1, 36586},    {2024, 2, 29, 45351},
                       {2026, 12, 17, 46373}, {1, 1, 1, -693593},   {9999, 12, 31, 2958465}};
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(EncodeDate(c.y, c.m, c.d), c.serial) << c.y << "-" << c.m << "-" << c.d;
    int y, m, d;
    DecodeDate(c.serial, y, m, d);
    EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d) << c.serial;
  }
  // The first element names std::tuple so that the list's type can be deduced; the bare braces
  // after it rely on that.
  for (auto [y, m, d] :
       {std::tuple{1900, 2, 29}, {2023, 2, 29}, {2026, 13, 1}, {2026, 4, 31}, {0, 1, 1}, {2026, 1, 0}}) {
    TDateTime out;
    EXPECT_FALSE(TryEncodeDate(y, m, d, out)) << y << "-" << m << "-" << d;
    EXPECT_THROW(EncodeDate(y, m, d), EConvertError);
  }
  // The first two lie one day outside the range. NaN compares false with every bound, so a check
  // written as "below or above" would let it through.
  for (double outside : {-693594.0, 2958466.0, 1e300, std::nan("")}) EXPECT_THROW(DateToStr(outside), EConvertError);
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_FALSE(IsLeapYear(1900));
}

TEST(DateUtils, TimePartsRoundTripToTheMillisecond) {
  // The last millisecond of a day: decoding has to round, as cutting off the fraction could lose a
  // millisecond.
  TDateTime dt = EncodeDateTime(2026, 12, 17, 23, 59, 59, 999);
  int y, mo, d, h, mi, s, ms;
  DecodeDateTime(dt, y, mo, d, h, mi, s, ms);
  EXPECT_EQ((std::array{y, mo, d, h, mi, s, ms}), (std::array{2026, 12, 17, 23, 59, 59, 999}));
  // Before 1899-12-30 the fraction still counts the time of day forward: -1.25 is 29/12/1899 06:00.
  DecodeDateTime(-1.25, y, mo, d, h, mi, s, ms);
  EXPECT_EQ((std::array{y, mo, d, h}), (std::array{1899, 12, 29, 6}));
  // The fraction is subtracted on negative days: -1 - 0.25 is -1.25. Adding it would give -0.75,
  // which reads as 30/12/1899 18:00.
  EXPECT_DOUBLE_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
  EXPECT_THROW(EncodeTime(24, 0, 1, 0), EConvertError);
  EXPECT_DOUBLE_EQ(EncodeTime(12, 0, 0, 0), 0.5);
}

TEST(DateUtils, Arithmetic) {
  TDateTime t = EncodeDateTime(2024, 1, 31, 10, 30, 0, 0);
  // A day the target month lacks becomes that month's last day: the 31st turns into the 29th, 28th
  // or 30th below, and the time of day stays.
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", IncMonth(t)), "29/02/2024 10:30");
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy", IncMonth(t, 13)), "28/02/2025");
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy", IncMonth(t, -2)), "30/11/2023");
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy", IncYear(EncodeDate(2024, 2, 29))), "28/02/2025");
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", IncDay(t, 30)), "01/03/2024 10:30");
  // Plain addition to the serial fails here: 0 - 1/86400 would read as 30/12/1899 00:00:01, since
  // the fraction counts forward on negative values too.
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn:ss", IncSecond(EncodeDate(1899, 12, 30), -1)), "29/12/1899 23:59:59");
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", IncHour(t, 14)), "01/02/2024 00:30");
  // The order of the arguments does not matter, and only full 24-hour spans count: the 23 hours in
  // the next check give 0 although the date changes.
  EXPECT_EQ(DaysBetween(EncodeDate(2024, 3, 1), EncodeDate(2024, 2, 1)), 29);
  EXPECT_EQ(DaysBetween(EncodeDateTime(2024, 1, 2, 9, 0, 0, 0), EncodeDateTime(2024, 1, 1, 10, 0, 0, 0)), 0);
  EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 30)), 7);  // Saturday
  EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 17)), 5);  // Thursday
  // Serial -6: C++'s % yields a negative remainder here, so the weekday needs bringing back into 1
  // to 7.
  EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 24)), 1);  // Sunday
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn:ss.zzz", EndOfTheMonth(EncodeDate(2100, 2, 10))),
            "28/02/2100 23:59:59.999");
  EXPECT_EQ(StartOfTheMonth(t), EncodeDate(2024, 1, 1));
}

TEST(DateUtils, FormatDateTimePatterns) {
  // Day, month, minute and second have one digit and the milliseconds two, so padded and unpadded
  // patterns give different text.
  TDateTime dt = EncodeDateTime(2026, 3, 5, 14, 7, 9, 45);
  const std::pair<const char*, const char*> cases[] = {
      {"dd/mm/yyyy", "05/03/2026"},
      {"d/m/yy", "5/3/26"},
      {"DD", "05"},
      {"YYYY", "2026"},
      {"hh:nn:ss", "14:07:09"},
      {"hh:mm", "14:07"},  // mm after hh is minutes
      {"zzz", "045"},
      {"z", "45"},
      {"yyyy-mm-dd\"T\"hh:nn:ss", "2026-03-05T14:07:09"},
      {"yyyy-mm-dd'T'hh:nn:ss.zzz", "2026-03-05T14:07:09.045"},
      {"yyyymmdd", "20260305"},
      {"dddd, d 'de' mmmm 'de' yyyy", "quinta-feira, 5 de março de 2026"},
      {"ddd mmm", "qui mar"},
      {"ddddd", "05/03/2026"},
      {"c", "05/03/2026 14:07:09"},
      {"t", "14:07"},
      {"h:nn am/pm", "2:07 pm"},
  };
  for (auto [fmt, expected] : cases) EXPECT_EQ(FormatDateTime(fmt, dt), expected) << fmt;
  // At midnight the time is left out, unlike the "c" pattern above, whose value has a time.
  EXPECT_EQ(DateTimeToStr(EncodeDate(2026, 3, 5)), "05/03/2026");
  EXPECT_EQ(DateToStr(dt, TFormatSettings::Invariant()), "2026-03-05");
  // 23:59:59.9996 rounds to the next day as a whole, never to "24:00".
  EXPECT_EQ(FormatDateTime("dd/mm hh:nn:ss.zzz", EncodeDate(2026, 3, 5) + 0.99999999999), "06/03 00:00:00.000");
}

TEST(DateUtils, StrToDateReadsBrazilianDates) {
  const std::pair<const char*, TDateTime> good[] = {
      {"17/12/2026", EncodeDate(2026, 12, 17)},  {"1/2/2026", EncodeDate(2026, 2, 1)},
      {" 29/02/2024 ", EncodeDate(2024, 2, 29)}, {"17/12/26", EncodeDate(2026, 12, 17)},
      {"2026/12/17", EncodeDate(2026, 12, 17)},
  };
  for (auto [s, d] : good) EXPECT_DOUBLE_EQ(StrToDate(s), d) << s;
  // Month-first order is not guessed, other separators are not accepted, and a time after the date
  // makes a date-only read fail.
  for (const char* s :
       {"", "31/02/2026", "17-12-2026", "17/12/2026x", "17", "aa/bb/cccc", "12/31/2026", "17/12/2026 10:00"}) {
    TDateTime d;
    EXPECT_FALSE(TryStrToDate(s, d)) << s;
  }
  try {
    StrToDate("31/02/2026");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'31/02/2026' não é uma data válida");
  }
  EXPECT_DOUBLE_EQ(StrToDateDef("x", 5), 5);
  EXPECT_DOUBLE_EQ(StrToDateTime("17/12/2026 10:30"), EncodeDateTime(2026, 12, 17, 10, 30, 0, 0));
  // The digits after the point are a fraction of a second: ".5" is 500 ms, not 5.
  EXPECT_DOUBLE_EQ(StrToDateTime("17/12/2026 10:30:15.5"), EncodeDateTime(2026, 12, 17, 10, 30, 15, 500));
  EXPECT_DOUBLE_EQ(StrToDateTime("17/12/2026"), EncodeDate(2026, 12, 17));
  EXPECT_DOUBLE_EQ(StrToTime("08:05 PM"), EncodeTime(20, 5, 0, 0));
  EXPECT_THROW(StrToDateTime("17/12/2026 25:00"), EConvertError);
  EXPECT_THROW(StrToTime("10"), EConvertError);
}

// TZ belongs to the whole process, so the fixture puts the earlier value back for the tests that
// follow.
class LocalZone : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("TZ");
    had_ = old != nullptr;
    // Copied because the setenv below may invalidate the pointer getenv returned.
    if (had_) old_ = old;
    // POSIX counts offsets west of Greenwich as positive, so the 3 means UTC-3; <-03> is only the
    // zone's name.
    setenv("TZ", "<-03>3", 1);  // Brasília without daylight saving
    tzset();
  }
  void TearDown() override {
    // A variable that was not set is removed again, because an empty TZ is not the same as none.
    if (had_) setenv("TZ", old_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  bool had_ = false;
  std::string old_;
};

TEST_F(LocalZone, Iso8601) {
  TDateTime dt = EncodeDateTime(2026, 12, 17, 15, 4, 5, 6);
  // The offset is only appended and the clock time is not shifted; 330 minutes become +05:30.
  EXPECT_EQ(FormatISO8601(dt, -180), "2026-12-17T15:04:05-03:00");
  EXPECT_EQ(FormatISO8601(dt, 330), "2026-12-17T15:04:05+05:30");
  EXPECT_EQ(FormatISO8601(dt), "2026-12-17T15:04:05");
  // By default the value is taken as UTC already and marked Z; with false it is taken as local
  // time and gets the zone's offset.
  EXPECT_EQ(DateToISO8601(dt), "2026-12-17T15:04:05.006Z");
  EXPECT_EQ(DateToISO8601(dt, false), "2026-12-17T15:04:05.006-03:00");
  EXPECT_EQ(LocalUtcOffsetMinutes(dt), -180);

  TDateTime wall;
  std::optional<int> off;
  ASSERT_TRUE(TryParseISO8601("2026-12-17T15:04:05-03:00", wall, off));
  EXPECT_EQ(FormatISO8601(wall), "2026-12-17T15:04:05");
  EXPECT_EQ(off, -180);
  ASSERT_TRUE(TryParseISO8601("2026-12-17", wall, off));
  // off still held -180 from the parse before, so a text without an offset has to clear it.
  EXPECT_FALSE(off.has_value());
  // Here the offset is applied: 01:00 at -03:00 is 04:00 UTC. With false the result is local, so
  // 01:00Z falls on the evening before.
  EXPECT_EQ(FormatISO8601(ISO8601ToDate("2026-12-17T01:00:00-03:00")), "2026-12-17T04:00:00");
  EXPECT_EQ(FormatISO8601(ISO8601ToDate("2026-12-17T01:00:00Z", false)), "2026-12-16T22:00:00");
  for (const char* s : {"2026-13-01", "2026-12-17T15:04", "2026-12-17T15", "17/12/2026", "2026-12-17T15:04:05-3", ""}) {
    bool ok = TryParseISO8601(s, wall, off);
    // The one accepted text in the list: seconds may be missing, minutes may not.
    if (std::string(s) == "2026-12-17T15:04") EXPECT_TRUE(ok);
    else EXPECT_FALSE(ok) << s;
  }
  EXPECT_THROW(ISO8601ToDate("x"), EConvertError);
}

}  // namespace
