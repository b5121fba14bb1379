/*
 * Builds the bias-precession matrix at a TT Julian day by one of two routes chosen by epoch. Near
 * J2000 it is a product of four rotations through the Fukushima-Williams angles; farther out it is
 * the long-term precession matrix with the frame bias folded into each row. The public function
 * forms T in Julian centuries once and passes it to whichever helper applies.
 */
#include "time/bias_precession.hpp"

#include <cmath>

#include "time/long_term_precession.hpp"
#include "time/obliquity.hpp"

namespace tavrin::native {

namespace {

constexpr double kArcsecToRad = 4.84813681109536e-6;

// IAU 2006 precession as the product of four rotations by the
// Fukushima-Williams angles: PB = R1(-eps_A) R3(-psi) R1(phi) R3(gamma).
Mat3 fukushima_williams_matrix(double t) {
    const double t2 = t * t;
    const double t3 = t2 * t;
    const double t4 = t3 * t;
    const double t5 = t4 * t;
    // Each angle is a quintic in T in arcseconds, and it becomes radians only inside its rotation.
    const double gamma = -0.052928 + 10.556378 * t + 0.4932044 * t2 - 0.00031238 * t3 - 0.000002788 * t4 +
                         0.0000000260 * t5;
    const double phi = 84381.412819 - 46.811016 * t + 0.0511268 * t2 + 0.00053289 * t3 - 0.00000044 * t4 -
                       0.0000000176 * t5;
    const double psi = -0.041775 + 5038.481484 * t + 1.5584175 * t2 - 0.00018522 * t3 - 0.000026452 * t4 -
                       0.0000000148 * t5;
    const double eps = mean_obliquity_p03_arcsec(t);
    // The rightmost rotation, R3(gamma), acts first on a vector; the mean obliquity rotation acts
    // last.
    return Mat3::rot_x(-eps * kArcsecToRad) * Mat3::rot_z(-psi * kArcsecToRad) * Mat3::rot_x(phi * kArcsecToRad) *
           Mat3::rot_z(gamma * kArcsecToRad);
}

// The long-term precession matrix followed by the ICRS frame bias to first
// order, applied to each row.
Mat3 long_term_bias_precession_matrix(double t) {
    // These are the frame_bias.hpp magnitudes with their signs flipped: dx = -kFrameBiasB, de =
    // -kFrameBiasA and dr = -kFrameBiasC.
    constexpr double dx = -8.056148938997159e-8;
    constexpr double de = -3.3060414542221477e-8;
    constexpr double dr = -7.078279744199226e-8;
    const Mat3 p = long_term_precession_matrix(t);
    Mat3 pb;
    for (int i = 0; i < 3; ++i) {
        const double r0 = p.m[3 * i];
        const double r1 = p.m[3 * i + 1];
        const double r2 = p.m[3 * i + 2];
        // This is the row times the bias matrix of apply_frame_bias. With dr = -c and dx = -b,
        // column 0 is r0 + c r1 - b r2, so PB = P B.
        pb.m[3 * i] = r0 - r1 * dr + r2 * dx;
        pb.m[3 * i + 1] = r0 * dr + r1 + r2 * de;
        pb.m[3 * i + 2] = -r0 * dx - r1 * de + r2;
    }
    return pb;
}

}  // namespace

Mat3 bias_precession_matrix(double jd_tt) {
    // For example, jd_tt 2451545.0 gives T = 0, and 4277795.0, fifty centuries later, gives T =
    // 50, which still takes the first branch.
    const double t = (jd_tt - 2451545.0) / 36525.0;
    if (std::fabs(t) <= 50.0) {
        return fukushima_williams_matrix(t);
    }
    return long_term_bias_precession_matrix(t);
}

}  // namespace tavrin::native
