/*
 * Converts between spherical angles in degrees and 3-vectors, from geodetic WGS-84 sites to
 * Earth-fixed kilometres, and between ecliptic and equatorial frames by rotation through the
 * obliquity. reduce_to_360 is the shared step that puts every returned unsigned longitude or right
 * ascension into [0, 360), and vec3_to_spherical builds on the signed variant.
 */
#include "core/coordinate_conversions.hpp"

#include <algorithm>
#include <cmath>

namespace tavrin::native {

double reduce_to_360(double deg) {
    // Floor-based reduction stays non-negative for negative input; e.g. -30 gives -30 + 360 = 330.
    const double r = deg - 360.0 * std::floor(deg / 360.0);
    return (r >= 360.0 || r < 0.0) ? 0.0 : r;
}

Vec3 spherical_to_vec3(double lon_deg, double lat_deg, double dist) {
    const double a = lon_deg * kDegToRad;
    const double b = lat_deg * kDegToRad;
    const double cos_b_d = std::cos(b) * dist;
    return {std::cos(a) * cos_b_d, cos_b_d * std::sin(a), std::sin(b) * dist};
}

SphericalPosition vec3_to_spherical_signed(const Vec3& v) {
    const double r = norm(v);
    // Only an exact zero length is caught; a tiny nonzero vector still gets angles.
    if (r == 0.0) {
        return {};
    }
    const double lon = std::atan2(v.y, v.x) * kRadToDeg;
    const double lat = std::asin(std::max(std::min(v.z / r, 1.0), -1.0)) * kRadToDeg;
    return {lon, lat, r};
}

SphericalPosition vec3_to_spherical(const Vec3& v) {
    SphericalPosition p = vec3_to_spherical_signed(v);
    p.lon_deg = reduce_to_360(p.lon_deg);
    return p;
}

Vec3 geodetic_to_cartesian_wgs84(double lon_deg, double lat_deg, double elevation_m) {
    const double lon = lon_deg * kDegToRad;
    const double lat = lat_deg * kDegToRad;
    const double h = elevation_m / 1000.0;
    const double sin_lat = std::sin(lat);
    // n is the prime-vertical radius of curvature; the elevation is converted to kilometres so it
    // adds to it directly, and the polar component is shortened by 1 - e^2.
    const double n = kWgs84RadiusKm / std::sqrt(1.0 - kWgs84E2 * sin_lat * sin_lat);
    const double cos_lat_nh = std::cos(lat) * (n + h);
    return {std::cos(lon) * cos_lat_nh, cos_lat_nh * std::sin(lon), (n * kWgs84OneMinusE2 + h) * sin_lat};
}

AnglePair ecliptic_to_equatorial(double lon_deg, double lat_deg, double obliquity_deg) {
    const double lon = lon_deg * kDegToRad;
    const double lat = lat_deg * kDegToRad;
    const double eps = obliquity_deg * kDegToRad;
    const double sin_eps = std::sin(eps);
    const double cos_eps = std::cos(eps);
    const double sin_lon = std::sin(lon);
    // Clamped before asin because rounding can push the sum just past +-1.
    const double sin_dec =
        std::clamp(std::cos(lat) * sin_eps * sin_lon + std::sin(lat) * cos_eps, -1.0, 1.0);
    const double dec = std::asin(sin_dec) * kRadToDeg;
    // atan2 takes the quadrant from the signs of both terms; e.g. lon 90, lat 0 gives atan2(cos
    // eps, 0) = 90.
    const double ra = std::atan2(sin_lon * cos_eps - std::tan(lat) * sin_eps, std::cos(lon)) * kRadToDeg;
    return {reduce_to_360(ra), dec};
}

AnglePair equatorial_to_ecliptic(double ra_deg, double dec_deg, double obliquity_deg) {
    const double ra = ra_deg * kDegToRad;
    const double dec = dec_deg * kDegToRad;
    const double eps = obliquity_deg * kDegToRad;
    const double sin_eps = std::sin(eps);
    const double cos_eps = std::cos(eps);
    const double sin_ra = std::sin(ra);
    const double sin_lat =
        std::clamp(std::sin(dec) * cos_eps - std::cos(dec) * sin_eps * sin_ra, -1.0, 1.0);
    const double lat = std::asin(sin_lat) * kRadToDeg;
    // The inverse of the rotation above: each obliquity term has its sign flipped.
    const double lon = std::atan2(std::tan(dec) * sin_eps + sin_ra * cos_eps, std::cos(ra)) * kRadToDeg;
    return {reduce_to_360(lon), lat};
}

}  // namespace tavrin::native
