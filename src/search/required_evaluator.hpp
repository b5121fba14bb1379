#pragma once

#include <memory>

#include "evaluators/evaluator.hpp"

namespace tavrin::native {

using SharedEvaluator = std::shared_ptr<IEvaluator>;

// Refuses an absent evaluator (None from Python) before anything dereferences
// it: std::invalid_argument "<function>: <argument> evaluator must not be None".
void require_evaluator(const SharedEvaluator& evaluator, const char* function, const char* argument);

}  // namespace tavrin::native
