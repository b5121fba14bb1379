#pragma once

#include "core/mat3.hpp"
#include "core/vec3.hpp"

namespace tavrin::native {

// Precession-nutation to the true equator and equinox of date.
struct TrueOfDate {
    Mat3 npb;                // N * PB, from the ICRS to the true equator and equinox of date
    double true_obliquity;   // eps_A + deps, radians
};

// NPB at a TT Julian day for a nutation (dpsi, deps) in radians supplied by
// the caller: N = R1(-(eps_A + deps)) R3(-dpsi) R1(eps_A), eps_A the IAU 2006
// mean obliquity.
TrueOfDate true_of_date_matrix(double jd_tt, double dpsi, double deps);

// Ecliptic longitude, degrees in (-180, 180], of a vector given on the true
// equator and equinox of date, for the true obliquity in radians.
double ecliptic_longitude_of_date(const Vec3& q, double true_obliquity);

// True ecliptic longitude of date, degrees in (-180, 180], of an
// ICRS-aligned equatorial vector.
double true_ecliptic_longitude_of_date(const Vec3& p, double jd_tt, double dpsi, double deps);

}  // namespace tavrin::native
