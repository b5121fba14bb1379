#pragma once

// Overlaps of two discs seen from an observer: every local extremum of the
// centres' angular separation where it falls below the sum of the apparent
// radii, with its contacts refined within a short window either side.

#include <vector>

#include "search/required_evaluator.hpp"

namespace tavrin::native {

struct OccultationEvent {
    double t_mid = 0.0;           // epoch of the separation extremum
    double separation_min = 0.0;  // separation of the centres at t_mid, degrees
    double t_start = 0.0;         // first contact, or t_mid when not found
    double t_end = 0.0;           // last contact, or t_mid when not found
    bool is_total = false;        // one disc wholly inside the other at t_mid
};

// Occultations over [a, b] (scan step dt, radii in km), ascending t_mid.
// Contacts are sought within min(dt, 0.1) day of t_mid, with the apparent
// radii held at their t_mid values; a failure there (an epoch outside an
// evaluator's coverage, say) leaves both contacts at t_mid. Every other
// failure propagates.
std::vector<OccultationEvent> find_occultations(const SharedEvaluator& target1, double r1_km,
                                                const SharedEvaluator& target2, double r2_km,
                                                const SharedEvaluator& observer, double a, double b, double dt);

}  // namespace tavrin::native
