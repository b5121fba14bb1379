#pragma once

#include <memory>

#include "evaluators/evaluator.hpp"

namespace tavrin::native {

// The state of a target as seen from an observer: target - observer, all six
// components.
class RelativeEvaluator final : public IEvaluator {
public:
    // Refuses a missing operand.
    RelativeEvaluator(std::shared_ptr<IEvaluator> target, std::shared_ptr<IEvaluator> observer);

protected:
    void compute_state(double epoch, double out[6]) override;

private:
    std::shared_ptr<IEvaluator> target_;
    std::shared_ptr<IEvaluator> observer_;
};

}  // namespace tavrin::native
