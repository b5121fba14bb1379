/*
 * Argument checks shared by the searches, each throwing std::invalid_argument before any evaluator
 * or scan uses the bad value.
 */
#include "search/required_evaluator.hpp"

#include <cmath>
#include <stdexcept>
#include <string>

#include "core/scan_drivers.hpp"

namespace tavrin::native {

void require_evaluator(const SharedEvaluator& evaluator, const char* function, const char* argument) {
    if (!evaluator) {
        throw std::invalid_argument(std::string(function) + ": " + argument + " evaluator must not be None");
    }
}

void require_finite_epoch(double epoch) {
    if (!std::isfinite(epoch)) {
        throw std::invalid_argument("native evaluator epoch must be finite");
    }
}

void require_evaluator_scan(const char* name, double a, double b, double dt, bool samples_start, bool scan_runs) {
    if (samples_start) {
        // Without samples_start, a non-finite a goes straight to the step check.
        require_finite_epoch(a);
    }
    require_advancing_step(name, a, b, dt, scan_runs);
}

}  // namespace tavrin::native
