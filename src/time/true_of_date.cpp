/*
 * Builds the matrix to the true equator and equinox of date by multiplying a nutation matrix,
 * built from the mean obliquity and the caller's (dpsi, deps), onto the bias-precession matrix. A
 * true-of-date vector is then turned into ecliptic longitude using the true obliquity.
 */
#include "time/true_of_date.hpp"

#include <cmath>

#include "time/bias_precession.hpp"
#include "time/obliquity.hpp"

namespace tavrin::native {

TrueOfDate true_of_date_matrix(double jd_tt, double dpsi, double deps) {
    const double eps_a = mean_obliquity_p03(jd_tt) * 0.017453292519943295;
    // Applied right to left: R1(eps_A) to the mean ecliptic, R3(-dpsi) along it, then R1(-(eps_A +
    // deps)) to the true equator.
    const Mat3 n = Mat3::rot_x(-(eps_a + deps)) * Mat3::rot_z(-dpsi) * Mat3::rot_x(eps_a);
    return TrueOfDate{n * bias_precession_matrix(jd_tt), eps_a + deps};
}

double ecliptic_longitude_of_date(const Vec3& q, double true_obliquity) {
    const double eps = true_obliquity;
    // The ordinate is the vector's y after rotation about x by the true obliquity onto the
    // ecliptic of date; the ecliptic z plays no part in the longitude.
    const double lambda = std::atan2(std::sin(eps) * q.z + std::cos(eps) * q.y, q.x) * 57.29577951308232;
    // atan2 gives -pi for a negative (or negative zero) ordinate that rounds
    // away; the range is (-180, 180].
    return lambda <= -180.0 ? lambda + 360.0 : lambda;
}

double true_ecliptic_longitude_of_date(const Vec3& p, double jd_tt, double dpsi, double deps) {
    const TrueOfDate tod = true_of_date_matrix(jd_tt, dpsi, deps);
    return ecliptic_longitude_of_date(tod.npb * p, tod.true_obliquity);
}

}  // namespace tavrin::native
