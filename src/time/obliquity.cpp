/*
 * Evaluates the IAU 2006 mean obliquity polynomial in arcseconds at T centuries, and offers a form
 * taking a TT Julian day that returns degrees.
 */
#include "time/obliquity.hpp"

namespace tavrin::native {

double mean_obliquity_p03_arcsec(double t) {
    const double t2 = t * t;
    const double t3 = t2 * t;
    const double t4 = t3 * t;
    const double t5 = t4 * t;
    return 84381.406 - 46.836769 * t - 0.0001831 * t2 + 0.0020034 * t3 - 5.76e-7 * t4 - 4.34e-8 * t5;
}

double mean_obliquity_p03(double jd_tt) { return mean_obliquity_p03_arcsec((jd_tt - 2451545.0) / 36525.0) / 3600.0; }

}  // namespace tavrin::native
