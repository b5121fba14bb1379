/*
 * Adds the six-component states of two evaluators at the same epoch. Both operands are checked for
 * null once, at construction, so compute_state never meets a missing one.
 */
#include "evaluators/sum_evaluator.hpp"

#include <stdexcept>
#include <utility>

namespace tavrin::native {

SumEvaluator::SumEvaluator(std::shared_ptr<IEvaluator> first, std::shared_ptr<IEvaluator> second)
    : first_(std::move(first)), second_(std::move(second)) {
    if (!first_ || !second_) {
        throw std::invalid_argument("SumEvaluator requires first and second evaluators");
    }
}

void SumEvaluator::compute_state(double epoch, double out[6]) {
    double first[6];
    double second[6];
    first_->evaluate(epoch, first);
    second_->evaluate(epoch, second);
    for (int k = 0; k < 6; ++k) {
        out[k] = first[k] + second[k];
    }
}

}  // namespace tavrin::native
