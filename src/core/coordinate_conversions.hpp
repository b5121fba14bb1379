#pragma once

#include "core/vec3.hpp"

namespace tavrin::native {

// Spherical angles and vectors, angles in degrees.

struct SphericalPosition {
    double lon_deg = 0.0;  // or right ascension
    double lat_deg = 0.0;  // or declination
    double dist = 0.0;
};

struct AnglePair {
    double lon_deg = 0.0;
    double lat_deg = 0.0;
};

// WGS-84 ellipsoid: equatorial radius (km), first eccentricity squared, 1 - e^2.
constexpr double kWgs84RadiusKm = 6378.137;
constexpr double kWgs84E2 = 0.0066943799901413165;
constexpr double kWgs84OneMinusE2 = 0.9933056200098587;

constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;

// A direction of longitude (or right ascension) and latitude (or declination)
// at distance `dist`.
Vec3 spherical_to_vec3(double lon_deg, double lat_deg, double dist = 1.0);

// Longitude in [0, 360), latitude and length; the zero vector gives (0, 0, 0).
SphericalPosition vec3_to_spherical(const Vec3& v);

// As vec3_to_spherical, with the longitude left in (-180, 180].
SphericalPosition vec3_to_spherical_signed(const Vec3& v);

// Earth-fixed position (km) of a geodetic site on the WGS-84 ellipsoid.
Vec3 geodetic_to_cartesian_wgs84(double lon_deg, double lat_deg, double elevation_m = 0.0);

// Ecliptic (longitude, latitude) to equatorial (right ascension in [0, 360),
// declination) for an obliquity in degrees.
AnglePair ecliptic_to_equatorial(double lon_deg, double lat_deg, double obliquity_deg);

// Equatorial (right ascension, declination) to ecliptic (longitude in
// [0, 360), latitude) for an obliquity in degrees.
AnglePair equatorial_to_ecliptic(double ra_deg, double dec_deg, double obliquity_deg);

// Reduces an angle in degrees into [0, 360); a rounding result of 360 (or a
// negative edge) becomes 0.
double reduce_to_360(double deg);

}  // namespace tavrin::native
