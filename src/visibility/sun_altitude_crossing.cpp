/*
 * Finds the instant in one half of a UT day when the Sun's unrefracted altitude crosses a target,
 * by checking the altitudes at the window's ends and handing that bracket to Brent's method.
 */
#include "visibility/sun_altitude_crossing.hpp"

#include "core/root_finders.hpp"
#include "visibility/topocentric_altitude.hpp"

namespace tavrin::native {

std::optional<double> find_sun_at_alt(IEvaluator& sun, double jd_midnight, double lat_deg, double lon_deg,
                                      double target_alt, bool morning, double delta_t, IEvaluator* earth) {
    // Refraction is off, so the pressure and temperature have no effect.
    const AltitudeConditions geometric{1013.25, 10.0, false};
    const auto altitude = [&](double jd_ut) {
        return target_topocentric_altitude(sun, jd_ut, lat_deg, lon_deg, geometric, delta_t, earth);
    };
    const double start = morning ? jd_midnight : jd_midnight + 0.5;
    const double end = morning ? jd_midnight + 0.5 : jd_midnight + 1.0;
    const double a0 = altitude(start);
    const double a1 = altitude(end);
    // Only the end values are tested, so if the altitude crosses the target and comes back within
    // the window, nothing is returned.
    const bool encloses = morning ? (a0 <= target_alt && target_alt <= a1) : (a1 <= target_alt && target_alt <= a0);
    if (!encloses) {
        return std::nullopt;
    }
    return brent_root([&](double jd_ut) { return altitude(jd_ut) - target_alt; }, start, end, 1e-10, 100);
}

}  // namespace tavrin::native
