/*
 * Implements the cached front door shared by all evaluators: it checks the epoch, answers a repeat
 * of the last epoch from the cache, and otherwise calls compute_state outside the lock.
 */
#include "evaluators/evaluator.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tavrin::native {

IEvaluator::~IEvaluator() = default;

void IEvaluator::evaluate(double epoch, double out[6]) {
    if (!std::isfinite(epoch)) {
        throw std::invalid_argument("native evaluator epoch must be finite");
    }
    {
        // The lock is released before computing, so a slow computation does not block other
        // callers.
        std::lock_guard<std::mutex> lock(cache_mutex_);
        if (has_cached_state_ && cached_epoch_ == epoch) {
            std::copy(cached_state_.begin(), cached_state_.end(), out);
            return;
        }
    }
    // The state is computed into a local, so a throwing compute_state leaves both the cache and
    // out untouched.
    std::array<double, 6> state{};
    compute_state(epoch, state.data());
    {
        std::lock_guard<std::mutex> lock(cache_mutex_);
        // When concurrent calls finish, the last one to store its state owns the cache.
        cached_state_ = state;
        cached_epoch_ = epoch;
        has_cached_state_ = true;
    }
    std::copy(state.begin(), state.end(), out);
}

void IEvaluator::evaluate_batch(const double* epochs, std::size_t count, double* out) {
    for (std::size_t i = 0; i < count; ++i) {
        evaluate(epochs[i], out + 6 * i);
    }
}

}  // namespace tavrin::native
