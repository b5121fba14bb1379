/*
 * Negates all six state components of the source evaluator at the requested epoch. The constructor
 * refuses a null source before any evaluation can happen.
 */
#include "evaluators/negate_evaluator.hpp"

#include <stdexcept>
#include <utility>

namespace tavrin::native {

// A null source throws here, so compute_state can dereference source_ without checking it again.
NegateEvaluator::NegateEvaluator(std::shared_ptr<IEvaluator> source) : source_(std::move(source)) {
    if (!source_) {
        throw std::invalid_argument("NegateEvaluator requires a source evaluator");
    }
}

void NegateEvaluator::compute_state(double epoch, double out[6]) {
    double source[6];
    source_->evaluate(epoch, source);
    for (int k = 0; k < 6; ++k) {
        out[k] = -source[k];
    }
}

}  // namespace tavrin::native
