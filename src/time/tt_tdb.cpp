/*
 * Converts TT to TDB by feeding each TDB estimate back into the periodic term until the term stops
 * changing.
 */
#include "time/tt_tdb.hpp"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace tavrin::native {

double tt_to_tdb(double jd_tt) {
    if (!std::isfinite(jd_tt)) {
        throw std::invalid_argument("TT evaluator epoch must be finite");
    }
    constexpr double kTwoPi = 6.283185307179586;
    double estimate = jd_tt;
    double previous = std::numeric_limits<double>::quiet_NaN();
    for (int pass = 0; pass < 8; ++pass) {
        // The mean anomaly is taken at the current estimate; remainder keeps it within [-pi, pi].
        const double m = std::remainder((estimate - 2451545.0) * 86400.0 * 1.99096871e-7 + 6.239996, kTwoPi);
        const double delta = 0.001657 * std::sin(m + 0.01671 * std::sin(m));
        estimate = jd_tt + delta / 86400.0;
        // Stops when two successive deltas in seconds agree within 1e-15; the first pass has a NaN
        // previous value and cannot return.
        if (std::isfinite(previous) && std::fabs(delta - previous) <= 1e-15) {
            return estimate;
        }
        previous = delta;
    }
    throw std::runtime_error("NAIF LSK TT-to-TDB fixed-point iteration did not converge");
}

}  // namespace tavrin::native
