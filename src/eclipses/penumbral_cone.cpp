/*
 * Geometry of a penumbral shadow-cone row against the WGS-84 ellipsoid. A row packs a plane point,
 * an axis, two scalars applied to an across-axis direction, a Moon coordinate (row[8]) compared
 * with the line parameter, and a basis u, v. cone_generator turns an azimuth into a line base +
 * t·direction. intersect_ellipsoid solves the quadratic for that line. signed_half_chord_sq and
 * generator_earth_point read the discriminant and the crossing from that result.
 * validate_shadow_cone_row checks a row's values and basis before use.
 */
#include "eclipses/penumbral_cone.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/coordinate_conversions.hpp"

namespace tavrin::native {

namespace {

// WGS-84 semi-axes squared (km^2).
constexpr double kEquatorialSq = 40680631.59076899;
// The squares let the quadratic's coefficients divide directly by a² and b².
constexpr double kPolarSq = 40408299.98466144;

// Below this normalised discriminant (km^2) the generator misses the ellipsoid.
constexpr double kMissThreshold = -1e-6;

// The Moon's radius: a crossing closer than this beyond the Moon's axial
// coordinate lies inside the Moon.
constexpr double kMoonRadiusKm = 1737.4;

// Each basis vector must be finite, of unit length and perpendicular to the axis within 1e-12.
void validate_basis_vector(const Vec3& b, const Vec3& axis) {
    if (!std::isfinite(b.x) || !std::isfinite(b.y) || !std::isfinite(b.z)) {
        throw std::invalid_argument("penumbral shadow basis must be finite");
    }
    require_unit_length(b, "penumbral shadow basis must be unit length");
    if (!(std::abs(dot(b, axis)) <= 1e-12)) {
        throw std::invalid_argument("penumbral shadow basis must be axis-orthogonal");
    }
}

}  // namespace

double normalize_azimuth(double x) {
    // fmod keeps the sign of x, so negative values are shifted up a turn; -0.5 becomes 2π - 0.5.
    double r = std::fmod(x, kTwoPi);
    if (r < 0.0) {
        r += kTwoPi;
    }
    return r;
}

ShadowRow shadow_row_of(const ShadowConeRow& row) {
    ShadowRow out;
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = row[i];
    }
    return out;
}

void validate_shadow_cone_row(const ShadowConeRow& row) {
    validate_shadow_row(shadow_row_of(row));
    if (!std::isfinite(row[8])) {
        throw std::invalid_argument("penumbral shadow axis projection must be finite");
    }
    const Vec3 axis{row[3], row[4], row[5]};
    const Vec3 u{row[9], row[10], row[11]};
    const Vec3 v{row[12], row[13], row[14]};
    validate_basis_vector(u, axis);
    validate_basis_vector(v, axis);
    if (!(std::abs(dot(u, v)) <= 1e-12)) {
        throw std::invalid_argument("penumbral shadow basis must be orthogonal");
    }
}

Generator cone_generator(const ShadowConeRow& row, double azimuth) {
    const double theta = normalize_azimuth(azimuth);
    const Vec3 u{row[9], row[10], row[11]};
    const Vec3 v{row[12], row[13], row[14]};
    // across has unit length because u and v are orthonormal and perpendicular to the axis.
    const Vec3 across = std::cos(theta) * u + std::sin(theta) * v;
    const Vec3 plane_point{row[0], row[1], row[2]};
    const Vec3 axis{row[3], row[4], row[5]};
    return {plane_point + row[6] * across, axis + row[7] * across};
}

EllipsoidIntersection intersect_ellipsoid(const Generator& g) {
    const Vec3& b = g.base;
    const Vec3& d = g.direction;
    // The line satisfies qa·t² + 2·qb·t + qc = 0, whose roots are center ± sqrt(delta), with
    // center = -qb/qa and delta = (qb² - qa·qc)/qa². fma computes qb² - qa·qc with a single
    // rounding.
    const double qa = (d.x * d.x + d.y * d.y) / kEquatorialSq + d.z * d.z / kPolarSq;
    // The negated test also refuses NaN and a zero direction.
    if (!(qa > 0.0) || !std::isfinite(qa)) {
        throw std::runtime_error("ellipsoid-intersection line has no finite direction");
    }
    const double qb = (d.x * b.x + d.y * b.y) / kEquatorialSq + d.z * b.z / kPolarSq;
    const double qc = (b.x * b.x + b.y * b.y) / kEquatorialSq + b.z * b.z / kPolarSq - 1.0;
    return {std::fma(-qa, qc, qb * qb) / (qa * qa), -qb / qa};
}

double signed_half_chord_sq(const Generator& g) {
    const Vec3& d = g.direction;
    // Scaling delta, the squared half-width in t, by |d|² gives the squared half-chord in km². It
    // is positive when the line crosses and negative when it misses.
    return intersect_ellipsoid(g).delta * (d.x * d.x + d.y * d.y + d.z * d.z);
}

std::optional<EarthPoint> generator_earth_point(const ShadowConeRow& row, const Generator& g, ChordPoint which) {
    const EllipsoidIntersection hit = intersect_ellipsoid(g);
    // Small negative discriminants still count as grazing hits; the max below clamps them to a
    // zero half-width.
    if (hit.delta < kMissThreshold) {
        return std::nullopt;
    }
    const double moon = row[8];
    double t = hit.center;
    // first_beyond_moon takes the nearer crossing that is not before the Moon. Otherwise the
    // chord's midpoint is used.
    if (which == ChordPoint::first_beyond_moon) {
        const double half = std::sqrt(std::max(hit.delta, 0.0));
        const double near = hit.center - half;
        const double far = hit.center + half;
        if (near >= moon) {
            t = near;
        } else if (far >= moon) {
            t = far;
        } else {
            return std::nullopt;
        }
    }
    // This test covers the midpoint case; the first_beyond_moon branch already ensures t >= moon.
    if (moon > t) {
        return std::nullopt;
    }
    // A crossing within one lunar radius beyond the Moon's coordinate would lie inside the Moon.
    if (t - moon <= kMoonRadiusKm) {
        throw std::runtime_error("penumbral generator has no physical Earth intersection beyond the Moon");
    }
    EarthPoint p;
    p.xyz = g.base + t * g.direction;
    const double rho = std::hypot(p.xyz.x, p.xyz.y);
    // On the polar axis the longitude keeps its default.
    if (rho != 0.0) {
        // The shift by 180° before fmod and back afterwards maps the longitude into [-180, 180).
        double lon = std::fmod(std::atan2(p.xyz.y, p.xyz.x) * kRadToDeg + 180.0, 360.0);
        if (lon < 0.0) {
            lon += 360.0;
        }
        p.longitude_deg = lon - 180.0;
    }
    // The surface normal is proportional to (x/a², y/a², z/b²), so this atan2 gives the geodetic
    // latitude of the point.
    p.latitude_deg = std::atan2(p.xyz.z / kPolarSq, rho / kEquatorialSq) * kRadToDeg;
    const Vec3& d = g.direction;
    p.signed_half_chord_sq_km2 = hit.delta * (d.x * d.x + d.y * d.y + d.z * d.z);
    return p;
}

}  // namespace tavrin::native
