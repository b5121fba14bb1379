#pragma once

#include <cmath>

#include "core/coordinate_conversions.hpp"

namespace tavrin::native::lola {

// An angle in degrees reduced into [0, 360) exactly (fmod is exact); a sum
// that rounds up to 360 becomes 0.
inline double wrap_degrees_360(double deg) {
    double r = std::fmod(deg, 360.0);
    if (r < 0.0) {
        r += 360.0;
    }
    if (r >= 360.0) {
        r -= 360.0;
    }
    return r;
}

// Position angle in degrees of sky-plane coordinates, measured from north
// through east, in [0, 360).
inline double position_angle_deg(double east, double north) {
    return wrap_degrees_360(std::atan2(east, north) * kRadToDeg);
}

// Distance in degrees between two position angles, the shorter way round.
inline double position_angle_distance_deg(double pa_deg, double target_deg) {
    const double d = std::fabs(pa_deg - target_deg);
    return d > 180.0 ? 360.0 - d : d;
}

}  // namespace tavrin::native::lola
