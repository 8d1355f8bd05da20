// PGP's environment for the batch file: the TZ string and the block of SET lines.
#pragma once

#include <string>

// The fields of a system time that the zone string needs.
struct ZoneTime {
    int year = 0;
    int month = 0;      // 1..12; 0 in a change date means "no change"
    int dayOfWeek = 0;  // 0 = Sunday
    int day = 0;        // day of the month; in a change date of the usual form the week (5 = last)
    int hour = 0;
    int minute = 0;
};

// The zone information and the two current times, as the system reports them.
struct ZoneData {
    long bias = 0;             // minutes west of UTC (standard time)
    ZoneTime standardDate;     // change to standard time
    long standardBias = 0;
    ZoneTime daylightDate;     // change to daylight time
    long daylightBias = 0;     // minutes, -60 for the usual hour
    bool daylightInForce = false;
    ZoneTime utcNow;
    ZoneTime localNow;
};

// "SSS<offset>DDD,<start month>,<week>,<day>,<secs>,<end month>,<week>,<day>,<secs>,<dst secs>".
std::string TimeZoneString(const ZoneData& zone);

// The two CR LF ended SET lines every batch file starts with (PGPPATH and TZ). A PGP folder
// holding a character that cmd would read as an operator or expansion gets the quoted form.
std::string BuildEnvironmentBlock(const std::string& pgpPath, const std::string& timeZone);

// The genuine PGP waits forever when PGPPATH is longer than this; Corvane says so at the refresh.
constexpr size_t kPgpPathMax = 50;
std::string PgpPathTooLongMessage(const std::string& pgpPath);
