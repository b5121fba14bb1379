#include "time/calendar.hpp"

#include <cmath>
#include <limits>

namespace tavrin::native {

namespace {

// Whole-valued double to a 64-bit integer; values the integer cannot hold
// (huge or NaN days) saturate instead of invoking undefined behaviour.
std::int64_t to_int64(double x) {
    constexpr double limit = 9.2233720368547758e18;  // 2^63
    if (!(x > -limit)) {
        return x != x ? 0 : std::numeric_limits<std::int64_t>::min();
    }
    if (x >= limit) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return static_cast<std::int64_t>(x);
}

}  // namespace

double julian_day(std::int64_t year, std::int64_t month, std::int64_t day, double hour) {
    // Integers are carried as doubles: exact up to 2^53, and no overflow for
    // extreme arguments.
    double y = static_cast<double>(year);
    double m = static_cast<double>(month);
    if (month <= 2) {
        y -= 1.0;
        m += 12.0;
    }
    const double a = std::floor(y / 100.0);
    const double b = 2.0 - a + std::floor(a * 0.25);
    double jd = std::floor(30.6001 * (m + 1.0));
    jd += std::floor(365.25 * (y + 4716.0));
    jd += static_cast<double>(day);
    jd += b;
    jd -= 1524.5;
    jd += hour / 24.0;
    return jd;
}

CalendarDate calendar_from_jd(double jd) {
    // The integer steps are done on whole-valued doubles, which equals integer
    // arithmetic for every day a double can resolve.
    const double z = std::floor(jd + 0.5);
    const double f = jd + 0.5 - z;
    const double alpha = std::floor((z - 1867216.25) / 36524.25);
    const double a = z + 1.0 + alpha - std::floor(alpha * 0.25);
    const double b = a + 1524.0;
    const double c = std::floor((b - 122.1) / 365.25);
    const double r = b - std::floor(365.25 * c);
    const double e = std::floor(r / 30.6001);
    const double day = std::trunc(r - std::floor(30.6001 * e));
    const double month = e < 14.0 ? e - 1.0 : e - 13.0;
    const double year = c - 4716.0 + (month <= 2.0 ? 1.0 : 0.0);
    return CalendarDate{to_int64(year), to_int64(month), to_int64(day), f * 24.0};
}

}  // namespace tavrin::native
