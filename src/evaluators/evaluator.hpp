#pragma once

#include <array>
#include <cstddef>
#include <mutex>

namespace tavrin::native {

// The state of something at a Julian date: x, y, z (km) and vx, vy, vz (units
// by evaluator). Every evaluator keeps a one-entry cache of its last state,
// guarded by its own mutex, which is never held while a state is computed.
class IEvaluator {
public:
    IEvaluator() = default;
    IEvaluator(const IEvaluator&) = delete;
    IEvaluator& operator=(const IEvaluator&) = delete;
    virtual ~IEvaluator();

    // States at `count` epochs, row i of `out` (6 doubles each) for epoch i.
    // Each epoch goes through evaluate(); the first failure ends the batch.
    virtual void evaluate_batch(const double* epochs, std::size_t count, double* out);

    // The cached front door: a repeated epoch is answered from the cache.
    // A non-finite epoch is refused; a failed computation leaves the cache as
    // it was.
    void evaluate(double epoch, double out[6]);

protected:
    virtual void compute_state(double epoch, double out[6]) = 0;

private:
    std::mutex cache_mutex_;
    bool has_cached_state_ = false;
    double cached_epoch_ = 0.0;
    std::array<double, 6> cached_state_{};
};

}  // namespace tavrin::native
