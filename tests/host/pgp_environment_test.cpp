/*
 * Compares whole strings, so field order, signs and line ends all count. Small builders fill zone
 * records for a table of cases, and a parameterized test passes each record to TimeZoneString and
 * checks the TZ value. A second test hands such a value and a PGP directory to
 * BuildEnvironmentBlock and checks the SET lines that come out.
 */
#include <gtest/gtest.h>

#include "pgp/pgp_environment.h"

namespace {

// A set year marks a fixed calendar date, while Rule() leaves the year at its default. The
// expected text differs too: 31 March becomes "3,0,31", with week 0, but a first Sunday in April
// becomes "4,1,0".
ZoneTime At(int year, int month, int day, int hour, int minute = 0) {
    ZoneTime t;
    t.year = year;
    t.month = month;
    t.day = day;
    t.hour = hour;
    t.minute = minute;
    return t;
}

// A change date of the usual form: the week-th (5 = last) weekday of a month.
ZoneTime Rule(int month, int week, int dayOfWeek, int hour) {
    ZoneTime t;
    t.month = month;
    t.day = week;
    t.dayOfWeek = dayOfWeek;
    t.hour = hour;
    return t;
}

// Biases are in minutes and are what must be added to local time to reach UTC: 9:00 with a bias of
// 300 is 14:00 UTC. The TZ text has hours for the zone and seconds for the daylight shift, so 300
// gives 5 and -60 gives -3600.
ZoneData Zone(long bias, ZoneTime daylight, ZoneTime standard, long daylightBias, bool inDaylight, ZoneTime utc,
              ZoneTime local) {
    ZoneData z;
    z.bias = bias;
    z.daylightDate = daylight;
    z.standardDate = standard;
    z.daylightBias = daylightBias;
    z.daylightInForce = inDaylight;
    z.utcNow = utc;
    z.localNow = local;
    return z;
}

struct ZoneCase {
    const char* name;
    ZoneData zone;
    const char* expected;
};

// Week 5 comes out as -1, and the hour as seconds after midnight, so 2 becomes 7200.
const ZoneTime kEasternStart = Rule(4, 1, 0, 2), kEasternEnd = Rule(10, 5, 0, 2);
const ZoneTime kSydneyStart = Rule(10, 1, 0, 2), kSydneyEnd = Rule(4, 1, 0, 3);
const ZoneTime kNone;

// The hour after SSS is that of standard time in both seasons. In EasternSummer the clocks differ
// by 14 - 10 = 4 hours, and taking out the -60 minute shift gives 5 again. Rows where the two
// clocks fall on different days, months or years keep a plain subtraction of hours from passing.
// Without change dates the daylight shift is 0 even if the record holds -60.
const ZoneCase kCases[] = {
    {"EasternWinter", Zone(300, kEasternStart, kEasternEnd, -60, false, At(2024, 1, 15, 14), At(2024, 1, 15, 9)),
     "SSS5DDD,4,1,0,7200,10,-1,0,7200,-3600"},
    {"EasternSummer", Zone(300, kEasternStart, kEasternEnd, -60, true, At(2024, 7, 15, 14), At(2024, 7, 15, 10)),
     "SSS5DDD,4,1,0,7200,10,-1,0,7200,-3600"},
    {"SydneySummerAcrossMidnight",
     Zone(-600, kSydneyStart, kSydneyEnd, -60, true, At(2024, 1, 14, 20), At(2024, 1, 15, 7)),
     "SSS-10DDD,10,1,0,7200,4,1,0,10800,-3600"},
    {"SydneyWinter", Zone(-600, kSydneyStart, kSydneyEnd, -60, false, At(2024, 7, 15, 1), At(2024, 7, 15, 11)),
     "SSS-10DDD,10,1,0,7200,4,1,0,10800,-3600"},
    {"AbsoluteChangeDates",
     Zone(-60, At(2024, 3, 31, 2), At(2024, 10, 27, 3), -60, false, At(2024, 1, 10, 10), At(2024, 1, 10, 11)),
     "SSS-1DDD,3,0,31,7200,10,0,27,10800,-3600"},
    {"NoDaylightTime", Zone(-180, kNone, kNone, 0, false, At(2024, 5, 5, 10, 15), At(2024, 5, 5, 13, 15)),
     "SSS-3DDD,0,0,0,0,0,0,0,0,0"},
    {"NoDaylightTimeReportedWithUsualBias",
     Zone(-540, kNone, kNone, -60, false, At(2024, 5, 5, 10), At(2024, 5, 5, 19)), "SSS-9DDD,0,0,0,0,0,0,0,0,0"},
    {"MidnightMonthTurnEast", Zone(-120, kNone, kNone, 0, false, At(2024, 2, 29, 22, 30), At(2024, 3, 1, 0, 30)),
     "SSS-2DDD,0,0,0,0,0,0,0,0,0"},
    {"MidnightYearTurnEast", Zone(-120, kNone, kNone, 0, false, At(2023, 12, 31, 22, 30), At(2024, 1, 1, 0, 30)),
     "SSS-2DDD,0,0,0,0,0,0,0,0,0"},
    {"MidnightYearTurnWest",
     Zone(300, kEasternStart, kEasternEnd, -60, false, At(2024, 1, 1, 0, 30), At(2023, 12, 31, 19, 30)),
     "SSS5DDD,4,1,0,7200,10,-1,0,7200,-3600"},
    {"Utc", Zone(0, kNone, kNone, 0, false, At(2024, 6, 1, 0), At(2024, 6, 1, 0)), "SSS0DDD,0,0,0,0,0,0,0,0,0"},
};

class TimeZone : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(TimeZone, String) { EXPECT_EQ(TimeZoneString(GetParam().zone), GetParam().expected); }

// The row name becomes part of the test name, so it must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, TimeZone, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ZoneCase>& i) { return std::string(i.param.name); });

TEST(EnvironmentBlock, SetsPgpPathAndZoneAndLeavesPathAlone) {
    // PATH is not written out: an entry such as C:\AT&T\bin or a quoted one would break the line.
    EXPECT_EQ(BuildEnvironmentBlock("c:\\pgp\\", "SSS5DDD,4,1,0,7200,10,-1,0,7200,-3600"),
              "SET PGPPATH=c:\\pgp\\\r\nSET TZ=SSS5DDD,4,1,0,7200,10,-1,0,7200,-3600\r\n");
    // An empty directory still gets its line, which in cmd clears a PGPPATH left from before.
    EXPECT_EQ(BuildEnvironmentBlock("", "SSS0DDD,0,0,0,0,0,0,0,0,0"), "SET PGPPATH=\r\nSET TZ=SSS0DDD,0,0,0,0,0,0,0,0,0\r\n");
    // cmd would run "Co\" as a command, or expand "%x%": the assignment is quoted.
    EXPECT_EQ(BuildEnvironmentBlock("c:\\tools & co\\100%x%^\\", "SSS0DDD,0,0,0,0,0,0,0,0,0"),
              "SET \"PGPPATH=c:\\tools & co\\100%%x%%^\\\"\r\nSET TZ=SSS0DDD,0,0,0,0,0,0,0,0,0\r\n");
}

}  // namespace
