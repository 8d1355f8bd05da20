#include "pgp/pgp_environment.h"

#include <cstdio>
#include <string>

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, so that month and year turns count.
long DayNumber(const ZoneTime& t) {
    long y = t.year;
    long m = t.month;
    long d = t.day;
    y -= m <= 2;
    long era = (y >= 0 ? y : y - 399) / 400;
    long yoe = y - era * 400;
    long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

int WeekField(int day) { return day == 5 ? -1 : day; }

}  // namespace

std::string TimeZoneString(const ZoneData& zone) {
    long offset = zone.localNow.hour - zone.utcNow.hour;
    long dayDifference = DayNumber(zone.localNow) - DayNumber(zone.utcNow);
    if (dayDifference == 1) offset += 24;
    else if (dayDifference == -1) offset -= 24;
    // Back from the offset in force to the standard one.
    if (zone.daylightInForce) offset += zone.daylightBias / 60;

    int startWeek, startDay, endWeek, endDay;
    if (zone.standardDate.year == 0) {
        startWeek = WeekField(zone.daylightDate.day);
        startDay = zone.daylightDate.dayOfWeek;
        endWeek = WeekField(zone.standardDate.day);
        endDay = zone.standardDate.dayOfWeek;
    } else {
        startWeek = 0;
        startDay = zone.daylightDate.day;
        endWeek = 0;
        endDay = zone.standardDate.day;
    }

    // Zones without daylight time often still report the usual -60 minutes; PGP must not be told
    // of a daylight shift that never happens.
    long daylightSeconds = zone.daylightDate.month == 0 ? 0 : zone.daylightBias * 60;

    char text[160];
    std::snprintf(text, sizeof text, "SSS%ldDDD,%d,%d,%d,%d,%d,%d,%d,%d,%ld", -offset, zone.daylightDate.month,
                  startWeek, startDay, zone.daylightDate.hour * 3600, zone.standardDate.month, endWeek, endDay,
                  zone.standardDate.hour * 3600, daylightSeconds);
    return text;
}

std::string BuildEnvironmentBlock(const std::string& pgpPath, const std::string& timeZone) {
    // PATH is left as it is: PGP is run by its full path, and an entry holding "&" or quotes would
    // break any line that writes PATH out.
    // Folder names may hold characters that cmd reads as operators or expansions (and their short
    // forms keep them). Quoted, an assignment takes them literally; "%" still has to be doubled.
    if (pgpPath.find_first_of("&|<>^%()!") == std::string::npos)
        return "SET PGPPATH=" + pgpPath + "\r\n" + "SET TZ=" + timeZone + "\r\n";
    std::string escaped;
    for (char c : pgpPath) {
        escaped += c;
        if (c == '%') escaped += '%';
    }
    return "SET \"PGPPATH=" + escaped + "\"\r\n" + "SET TZ=" + timeZone + "\r\n";
}

std::string PgpPathTooLongMessage(const std::string& pgpPath) {
    return "The path of PGP's folder is too long for PGP:\n" + pgpPath + "\nEven in its short form it has " +
           std::to_string(pgpPath.size()) + " characters; PGP stops working when it has more than " +
           std::to_string(kPgpPathMax) + ".\nMove PGP to a folder with a shorter path and choose it in the options.";
}
