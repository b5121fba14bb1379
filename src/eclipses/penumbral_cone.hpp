#pragma once

// One sampled penumbral cone against the WGS-84 ellipsoid, described by the
// 15-number shadow row: the 8-number row, the axial coordinate m of the Moon
// (8) beyond which Earth intersections must lie, and an orthonormal basis u
// (9-11), v (12-14) across the axis. Azimuths around the axis are radians.

#include <array>
#include <optional>

#include "core/vec3.hpp"
#include "eclipses/penumbral_shadow_row.hpp"

namespace tavrin::native {

using ShadowConeRow = std::array<double, 15>;

constexpr double kOneDegreeRad = 0.017453292519943295;
constexpr double kTwoPi = 6.283185307179586;

// fmod(x, 2 pi), shifted into [0, 2 pi) when negative.
double normalize_azimuth(double x);

// Refuses (std::invalid_argument) an invalid 8-number part, a non-finite axis
// projection, and a basis that is not finite, unit, axis-orthogonal and
// mutually orthogonal (each within 1e-12).
void validate_shadow_cone_row(const ShadowConeRow& row);

// The 8-number row within a 15-number row.
ShadowRow shadow_row_of(const ShadowConeRow& row);

// The straight line X(t) = base + t * direction on the cone surface at an
// azimuth (normalised first); t is the axial coordinate.
struct Generator {
    Vec3 base;
    Vec3 direction;
};

Generator cone_generator(const ShadowConeRow& row, double azimuth);

// The generator's meeting with the ellipsoid: delta is the normalised
// discriminant (squared half-chord in units of t), center the axial
// coordinate of the chord's middle. Refuses a direction of no finite
// ellipsoidal length with std::runtime_error.
struct EllipsoidIntersection {
    double delta = 0.0;
    double center = 0.0;
};

EllipsoidIntersection intersect_ellipsoid(const Generator& g);

// delta * |direction|^2 (km^2): positive when the generator crosses the
// ellipsoid, negative when it misses.
double signed_half_chord_sq(const Generator& g);

struct EarthPoint {
    Vec3 xyz;
    double latitude_deg = 0.0;   // geodetic
    double longitude_deg = 0.0;  // [-180, 180)
    double signed_half_chord_sq_km2 = 0.0;
};

// Which point of the chord is taken: the first crossing beyond the Moon's
// axial coordinate, or the chord's middle.
enum class ChordPoint { first_beyond_moon, center };

// The Earth point of a generator, or none when it misses the ellipsoid or
// the chosen point lies before the Moon. A point within the Moon's radius
// (1737.4 km) beyond it is refused with std::runtime_error.
std::optional<EarthPoint> generator_earth_point(const ShadowConeRow& row, const Generator& g, ChordPoint which);

}  // namespace tavrin::native
