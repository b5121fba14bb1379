/*
 * Forms a target's state relative to an observer. Both wrapped evaluators are evaluated at the
 * same epoch and subtracted component by component. Both operands are required at construction.
 */
#include "evaluators/relative_evaluator.hpp"

#include <stdexcept>
#include <utility>

namespace tavrin::native {

RelativeEvaluator::RelativeEvaluator(std::shared_ptr<IEvaluator> target, std::shared_ptr<IEvaluator> observer)
    : target_(std::move(target)), observer_(std::move(observer)) {
    if (!target_ || !observer_) {
        throw std::invalid_argument("RelativeEvaluator requires target and observer evaluators");
    }
}

void RelativeEvaluator::compute_state(double epoch, double out[6]) {
    double target[6];
    double observer[6];
    target_->evaluate(epoch, target);
    observer_->evaluate(epoch, observer);
    // Subtraction order fixes the sign: the result points from the observer to the target.
    for (int k = 0; k < 6; ++k) {
        out[k] = target[k] - observer[k];
    }
}

}  // namespace tavrin::native
