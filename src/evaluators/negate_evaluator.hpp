#pragma once

#include <memory>

#include "evaluators/evaluator.hpp"

namespace tavrin::native {

// The opposite of a state, all six components.
class NegateEvaluator final : public IEvaluator {
public:
    // Refuses a missing source ("NegateEvaluator requires a source evaluator").
    explicit NegateEvaluator(std::shared_ptr<IEvaluator> source);

protected:
    void compute_state(double epoch, double out[6]) override;

private:
    std::shared_ptr<IEvaluator> source_;
};

}  // namespace tavrin::native
