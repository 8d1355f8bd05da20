/*
 * Gathers the system's time zone rules and one current instant, in UTC and in local time, into a
 * ZoneData that needs no Windows types.
 */
#include "pgp/win32/zone_data.h"

#include <windows.h>

namespace {

ZoneTime FromSystemTime(const SYSTEMTIME& t) {
    ZoneTime z;
    z.year = t.wYear;
    z.month = t.wMonth;
    z.dayOfWeek = t.wDayOfWeek;
    z.day = t.wDay;
    z.hour = t.wHour;
    z.minute = t.wMinute;
    return z;
}

}  // namespace

ZoneData ReadZoneData() {
    TIME_ZONE_INFORMATION info = {};
    DWORD state = ::GetTimeZoneInformation(&info);
    // Both times from one instant: two clock reads could straddle an hour turn.
    SYSTEMTIME utc = {}, local = {};
    ::GetSystemTime(&utc);
    // The null zone stands for the system's current one. Only when the conversion fails is the
    // clock read a second time.
    if (!::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) ::GetLocalTime(&local);

    ZoneData zone;
    zone.bias = info.Bias;
    zone.standardDate = FromSystemTime(info.StandardDate);
    zone.standardBias = info.StandardBias;
    zone.daylightDate = FromSystemTime(info.DaylightDate);
    zone.daylightBias = info.DaylightBias;
    // Standard time, a zone without daylight saving and a failed query all give false.
    zone.daylightInForce = state == TIME_ZONE_ID_DAYLIGHT;
    zone.utcNow = FromSystemTime(utc);
    zone.localNow = FromSystemTime(local);
    return zone;
}
