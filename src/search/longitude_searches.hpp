#pragma once

// Epochs of longitude relations inside a window [start, end]: each search
// builds a scalar function of time over the evaluators and hands it, as a
// native closure, to find_roots with scan step `step` and tolerance 1e-12.
// The root list comes back unchanged (ascending, unfiltered): the folded
// functions jump by a half turn or a half sign, and those jumps are returned
// alongside the true zeros. A NaN or infinite start, then a step that cannot
// advance the scan, is refused with std::invalid_argument.

#include <vector>

#include "search/required_evaluator.hpp"

namespace tavrin::native {

// Frame-longitude difference of a and b seen from observer passing 0 and 180.
std::vector<double> find_conjunctions(const SharedEvaluator& a, const SharedEvaluator& b,
                                      const SharedEvaluator& observer, double start, double end, double step);

// The difference passing `aspect` and `aspect` + 180 degrees.
std::vector<double> find_aspects(const SharedEvaluator& a, const SharedEvaluator& b, const SharedEvaluator& observer,
                                 double aspect, double start, double end, double step);

// True ecliptic longitude of date of target - observer passing
// longitude + aspect and longitude + aspect + 180 (epochs as TT for
// precession and nutation).
std::vector<double> find_aspects_to_longitude(const SharedEvaluator& target, const SharedEvaluator& observer,
                                              double longitude, double aspect, double start, double end,
                                              double step);

// Zeros of the frame-longitude rate of target - observer.
std::vector<double> find_stations(const SharedEvaluator& target, const SharedEvaluator& observer, double start,
                                  double end, double step);

// Frame longitude of target - observer passing a multiple of 30 (ingresses)
// or of 15 between them (where the fold jumps).
std::vector<double> find_ingresses(const SharedEvaluator& target, const SharedEvaluator& observer, double start,
                                   double end, double step);

}  // namespace tavrin::native
