#pragma once

#include <memory>
#include <vector>

#include "eclipses/eclipse_event.hpp"
#include "evaluators/evaluator.hpp"

namespace tavrin::native {

// Geocentric solar eclipses: every Sun-Moon conjunction in [jd_start, jd_end]
// (root scan of the longitude difference with step dt_days) whose least
// separation is below the sum of the apparent radii, with its external
// contacts searched 0.1 day either side. Events come in ascending order.
// A missing evaluator, a NaN or infinite jd_start, or a step that cannot
// advance the scan is refused (std::invalid_argument); evaluator failures in
// the scan or at greatest eclipse pass through.
std::vector<Event> find_solar_eclipses(const std::shared_ptr<IEvaluator>& sun,
                                       const std::shared_ptr<IEvaluator>& moon, double jd_start, double jd_end,
                                       double r_sun_km, double r_moon_km, double dt_days);

// Penumbral or deeper lunar eclipses: every opposition whose least
// antisolar-Moon separation is below the penumbral reach (the Moon's parallax
// enlarged by 1 %, plus the Sun's radius and parallax and the Moon's radius),
// with the penumbral contacts searched 0.2 day either side.
std::vector<Event> find_lunar_eclipses(const std::shared_ptr<IEvaluator>& sun,
                                       const std::shared_ptr<IEvaluator>& moon, double jd_start, double jd_end,
                                       double r_sun_km, double r_moon_km, double r_earth_km, double dt_days);

}  // namespace tavrin::native
