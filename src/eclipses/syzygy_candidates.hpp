#pragma once

#include <memory>
#include <vector>

#include "evaluators/evaluator.hpp"

namespace tavrin::native {

// Epochs of close conjunction (lunar = false: new moon) or close opposition
// (lunar = true: full moon) of geocentric Sun and Moon in [jd_start, jd_end],
// ascending: the local extrema of the Sun-Moon (or antisolar-Moon) separation
// found with scan step `step_days`, kept when the separation is at most
// `max_separation_deg` and at least one step after the previous kept epoch.
// Arguments are checked first (std::invalid_argument): evaluators present,
// finite bounds, separation in (0, 10] degrees, step in (0, 5] days; then,
// unless the span is shorter than two steps (no candidates), a step large
// enough to advance the scan.
std::vector<double> find_syzygy_candidates(const std::shared_ptr<IEvaluator>& sun,
                                           const std::shared_ptr<IEvaluator>& moon, double jd_start, double jd_end,
                                           double max_separation_deg, double step_days, bool lunar);

}  // namespace tavrin::native
