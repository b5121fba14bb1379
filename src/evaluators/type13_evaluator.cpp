/*
 * Holds the type-13 nodes and hands every evaluation to hermite_type13, over all stored epochs and
 * with the fixed window.
 */
#include "evaluators/type13_evaluator.hpp"

#include <utility>

#include "evaluators/payload_checks.hpp"
#include "kernels/hermite_type13.hpp"

namespace tavrin::native {

Type13Evaluator::Type13Evaluator(std::vector<double> epochs, std::vector<double> states, std::int64_t window) {
    // Validation runs before anything is moved into the members and before window is cast to an
    // unsigned size.
    check_type13_states("Type13Evaluator", epochs, states, window);
    epochs_ = std::move(epochs);
    states_ = std::move(states);
    window_ = static_cast<std::size_t>(window);
}

void Type13Evaluator::compute_state(double epoch, double out[6]) {
    hermite_type13(epochs_.data(), states_.data(), epochs_.size(), window_, epoch, out);
}

}  // namespace tavrin::native
