#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "evaluators/evaluator.hpp"

namespace tavrin::native {

// Discrete states (SPK type-13 style) interpolated by Hermite polynomials over
// a window of nodes around the epoch. Epochs are strictly increasing TDB
// Julian dates; states hold 6N values component-major (all x, then all y,
// ..., then all vz; km and km/s). The state is km and km/day.
class Type13Evaluator final : public IEvaluator {
public:
    // Refuses invalid data with "Type13Evaluator: ...".
    Type13Evaluator(std::vector<double> epochs, std::vector<double> states, std::int64_t window);

protected:
    void compute_state(double epoch, double out[6]) override;

private:
    std::vector<double> epochs_;
    std::vector<double> states_;
    std::size_t window_ = 0;
};

}  // namespace tavrin::native
