#pragma once

#include <memory>

#include "evaluators/evaluator.hpp"

namespace tavrin::native {

// The sum of two states, all six components (for example a body relative to
// its system barycentre plus the barycentre relative to the Sun).
class SumEvaluator final : public IEvaluator {
public:
    // Refuses a missing operand.
    SumEvaluator(std::shared_ptr<IEvaluator> first, std::shared_ptr<IEvaluator> second);

protected:
    void compute_state(double epoch, double out[6]) override;

private:
    std::shared_ptr<IEvaluator> first_;
    std::shared_ptr<IEvaluator> second_;
};

}  // namespace tavrin::native
