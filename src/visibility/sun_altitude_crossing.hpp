#pragma once

#include <optional>

#include "evaluators/evaluator.hpp"

namespace tavrin::native {

// The UT Julian day within a half day at which the Sun's geometric
// topocentric altitude (no refraction) reaches `target_alt` degrees: rising
// through it in [jd_midnight, jd_midnight + 0.5] when `morning`, setting
// through it in [jd_midnight + 0.5, jd_midnight + 1] otherwise. Nothing when
// the altitudes at the window's ends do not enclose the target that way.
std::optional<double> find_sun_at_alt(IEvaluator& sun, double jd_midnight, double lat_deg, double lon_deg,
                                      double target_alt, bool morning, double delta_t, IEvaluator* earth);

}  // namespace tavrin::native
