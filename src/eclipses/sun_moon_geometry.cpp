/*
 * Reads Sun and Moon positions from two evaluators and derives angular radii and their longitude
 * difference.
 */
#include "eclipses/sun_moon_geometry.hpp"

#include <algorithm>
#include <cmath>

#include "core/coordinate_conversions.hpp"
#include "search/longitude_functions.hpp"

namespace tavrin::native {

SunMoon evaluate_sun_moon(IEvaluator& sun, IEvaluator& moon, double epoch) {
    double s[6];
    double m[6];
    sun.evaluate(epoch, s);
    moon.evaluate(epoch, m);
    // Only the position half of each 6-number state is kept.
    return {{s[0], s[1], s[2]}, {m[0], m[1], m[2]}};
}

double apparent_radius_deg(double radius_km, double distance_km) {
    // The clamp keeps asin defined: a ratio of 1.2 gives 90 degrees, not NaN.
    return std::asin(std::max(std::min(radius_km / distance_km, 1.0), -1.0)) * kRadToDeg;
}

double sun_moon_longitude_difference(const SunMoon& p, double offset_deg) {
    return wrap180(frame_longitude(p.sun) - frame_longitude(p.moon) - offset_deg);
}

}  // namespace tavrin::native
