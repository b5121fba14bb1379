#pragma once

#include <memory>

#include "evaluators/evaluator.hpp"

namespace tavrin::native {

using SharedEvaluator = std::shared_ptr<IEvaluator>;

// Refuses an absent evaluator (None from Python) before anything dereferences
// it: std::invalid_argument "<function>: <argument> evaluator must not be None".
void require_evaluator(const SharedEvaluator& evaluator, const char* function, const char* argument);

// Refuses an epoch no evaluator accepts, with the evaluators' own message:
// std::invalid_argument "native evaluator epoch must be finite".
void require_finite_epoch(double epoch);

// Checks a scan over evaluators from a to b at step dt before it starts. When
// the scan evaluates at a (`samples_start`), a NaN or infinite a is refused as
// that first evaluation would refuse it (require_finite_epoch); only then is
// the step checked (require_advancing_step with `name` and `scan_runs`), so
// an infinite start is not reported as a step that cannot advance.
void require_evaluator_scan(const char* name, double a, double b, double dt, bool samples_start, bool scan_runs);

}  // namespace tavrin::native
