/*
 * Differences the true-of-date ecliptic longitudes of a star and the Sun read at one TT instant,
 * rotating both with a single matrix and wrapping the result into a signed half-turn range.
 */
#include "visibility/signed_elongation.hpp"

#include <cmath>

#include "time/nutation_registry.hpp"
#include "time/true_of_date.hpp"
#include "visibility/annual_aberration.hpp"

namespace tavrin::native {

double heliacal_signed_elongation(IEvaluator& star, IEvaluator& sun, double jd_ut, double delta_t, IEvaluator* earth,
                                  NutationEpochCache* nutation_cache) {
    const double jd_tt = jd_ut + delta_t / 86400.0;
    double state[6];
    star.evaluate(jd_tt, state);
    const Vec3 star_position{state[0], state[1], state[2]};
    sun.evaluate(jd_tt, state);
    Vec3 sun_position{state[0], state[1], state[2]};
    if (earth != nullptr) {
        sun_position = aberrate_for_earth_motion(sun_position, *earth, jd_tt);
    }
    const NutationAngles nutation = nutation_cache != nullptr ? nutation_cache->lookup(jd_tt) : nutation_iers2000(jd_tt);
    // One matrix serves both bodies.
    const TrueOfDate tod = true_of_date_matrix(jd_tt, nutation.dpsi, nutation.deps);
    double e = ecliptic_longitude_of_date(tod.npb * star_position, tod.true_obliquity) -
               ecliptic_longitude_of_date(tod.npb * sun_position, tod.true_obliquity);
    // Wraps into [0, 360) first, so a difference of any size works: -350 becomes 10, and 200 stays
    // 200 until the next step makes it -160.
    e = e - 360.0 * std::floor(e / 360.0);
    if (e > 180.0) {
        e -= 360.0;
    }
    return e;
}

}  // namespace tavrin::native
