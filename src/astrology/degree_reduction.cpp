/*
 * Two degree helpers: an unguarded floor-based wrap into [0, 360), and the shorter arc between two
 * longitudes.
 */
#include "astrology/degree_reduction.hpp"

#include <cmath>

namespace tavrin::native {

double wrap_degrees(double x) { return x - 360.0 * std::floor(x / 360.0); }

double angular_separation_deg(double a, double b) {
    const double d = reduce_to_360(std::fabs(a - b));
    return d > 180.0 ? 360.0 - d : d;
}

}  // namespace tavrin::native
