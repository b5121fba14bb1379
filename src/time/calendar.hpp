#pragma once

#include <cstdint>

namespace tavrin::native {

// A calendar date with the time of day in hours (0 <= hour < 24).
struct CalendarDate {
    std::int64_t year = 0;
    std::int64_t month = 0;
    std::int64_t day = 0;
    double hour = 0.0;
};

// Julian day of a Gregorian calendar date (the Gregorian rule is applied to
// every date, also before 1582). Nothing is validated: a month outside 1..12,
// a day beyond the month or an hour of 24 or more carries into the next units.
double julian_day(std::int64_t year, std::int64_t month, std::int64_t day, double hour = 0.0);

// Gregorian calendar date of a Julian day, the inverse of julian_day. Never
// fails: a non-finite or out-of-range day gives a meaningless date.
CalendarDate calendar_from_jd(double jd);

}  // namespace tavrin::native
