/*
 * Computes the Earth rotation angle, the mean sidereal time as that angle plus an arcsecond
 * polynomial in centuries, and the apparent sidereal time as the mean time plus the equation of
 * the equinoxes and its largest complementary terms. Both sidereal times use the same wrap into
 * [0, 360).
 */
#include "time/sidereal_time.hpp"

#include <cmath>

namespace tavrin::native {

namespace {

constexpr double kArcsecToRad = 4.84813681109536e-6;
constexpr double kTwoPi = 6.283185307179586;

// x - 360 floor(x / 360); a tiny negative x rounds to exactly 360, which is
// returned as 0 to keep the result in [0, 360).
double wrap_degrees(double x) {
    const double r = x - 360.0 * std::floor(x / 360.0);
    return r >= 360.0 ? 0.0 : r;
}

// Into [0, 2 pi) for the fundamental arguments of the complementary terms.
double wrap_radians(double x) { return x - kTwoPi * std::floor(x / kTwoPi); }

}  // namespace

double earth_rotation_angle(double jd_ut) {
    // Whole turns are dropped before scaling, so the multiplication by 360 acts on a value in [0,
    // 1).
    const double turns = (jd_ut - 2451545.0) * 1.0027378119113546 + 0.779057273264;
    const double theta = (turns - std::floor(turns)) * 360.0;
    // A fraction a hair below 1 can round up to a full turn.
    return theta >= 360.0 ? 0.0 : theta;
}

double greenwich_mean_sidereal_time(double jd_ut) {
    const double t = (jd_ut - 2451545.0) / 36525.0;
    const double t2 = t * t;
    const double t3 = t2 * t;
    const double t4 = t3 * t;
    const double t5 = t4 * t;
    // p is in arcseconds; dividing by 3600 gives degrees, and the sum with the rotation angle is
    // wrapped again because it can pass 360.
    const double p = 0.014506 + 4612.156534 * t + 1.3915817 * t2 - 4.4e-7 * t3 - 2.9956e-5 * t4 - 3.68e-8 * t5;
    return wrap_degrees(earth_rotation_angle(jd_ut) + p / 3600.0);
}

double apparent_sidereal_time(double jd_ut, double nutation_longitude_deg, double obliquity_deg) {
    const double t = (jd_ut - 2451545.0) / 36525.0;
    const double t2 = t * t;
    const double t3 = t2 * t;
    // The three fundamental arguments come from arcsecond polynomials converted to radians and
    // wrapped before their sines.
    const double om = wrap_radians((450160.398036 - 6962890.5431 * t + 7.4722 * t2 + 0.007702 * t3) * kArcsecToRad);
    const double f = wrap_radians((335779.526232 + 1739527262.8478 * t) * kArcsecToRad);
    const double d = wrap_radians((1072260.703692 + 1602961601.209 * t) * kArcsecToRad);
    const double fd = 2.0 * f - 2.0 * d;
    // The complementary terms are in arcseconds; the last one also grows with t.
    const double complementary = 0.00264096 * std::sin(om) + 6.352e-5 * std::sin(2.0 * om) +
                                 1.175e-5 * std::sin(fd + 3.0 * om) + 1.121e-5 * std::sin(fd + om) -
                                 4.55e-6 * std::sin(fd + 2.0 * om) + 2.02e-6 * std::sin(2.0 * f + 3.0 * om) +
                                 1.98e-6 * std::sin(2.0 * f + om) - 1.72e-6 * std::sin(3.0 * om) -
                                 8.7e-7 * t * std::sin(om);
    // dpsi cos(eps) in degrees, with the obliquity converted to radians for the cosine, plus the
    // complementary terms converted from arcseconds.
    const double gast = greenwich_mean_sidereal_time(jd_ut) +
                        nutation_longitude_deg * std::cos(obliquity_deg * 0.017453292519943295) +
                        complementary / 3600.0;
    return wrap_degrees(gast);
}

}  // namespace tavrin::native
