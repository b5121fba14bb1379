/*
 * Solar magnitude and obscuration from the apparent radii of the Sun and Moon and the separation
 * of their centres.
 */
#include "eclipses/disc_overlap.hpp"

#include <algorithm>
#include <cmath>

namespace tavrin::native {

namespace {

constexpr double kPi = 3.141592653589793;

}  // namespace

double solar_magnitude(double sun_radius, double moon_radius, double separation) {
    return (sun_radius + moon_radius - separation) / (2.0 * sun_radius);
}

double solar_obscuration(double sun_radius, double moon_radius, double separation) {
    const double r = sun_radius;
    const double m = moon_radius;
    const double d = separation;
    if (d >= r + m) {
        return 0.0;
    }
    // When the Moon's disc contains the Sun's, coverage is total.
    if (d <= m - r) {
        return 1.0;
    }
    // When the Sun's disc holds the Moon's, coverage is the ratio of areas: m = 0.9 r gives 0.81.
    if (d <= r - m) {
        return (m * m) / (r * r);
    }
    // The lens: two circular segments, each a sector less its triangle.
    const double sun_half_angle = std::acos(std::clamp((d * d + r * r - m * m) / (2.0 * d * r), -1.0, 1.0));
    const double moon_half_angle = std::acos(std::clamp((d * d + m * m - r * r) / (2.0 * d * m), -1.0, 1.0));
    // A segment with half-angle θ has area radius²(θ - sin 2θ / 2); clamping the cosines keeps
    // acos defined when rounding strays past ±1.
    const double lens = r * r * (sun_half_angle - 0.5 * std::sin(2.0 * sun_half_angle)) +
                        m * m * (moon_half_angle - 0.5 * std::sin(2.0 * moon_half_angle));
    return std::clamp(lens / (kPi * r * r), 0.0, 1.0);
}

}  // namespace tavrin::native
