#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "evaluators/evaluator.hpp"

namespace tavrin::native {

// A Chebyshev payload of equal-length records, coefficients stored in
// descending degree (record-major, then component, then coefficient). The
// epoch is a TDB Julian date; the state holds the component values as stored,
// with the slots past component_count left at 0. No derivative is formed.
class ChebyshevEvaluator final : public IEvaluator {
public:
    // init: TDB seconds past J2000 at the start of record 0; intlen: seconds
    // per record. Refuses an invalid payload with "ChebyshevEvaluator: ...".
    ChebyshevEvaluator(double init, double intlen, std::int64_t record_count, std::int64_t component_count,
                       std::int64_t coefficient_count, std::vector<double> coefficients);

protected:
    void compute_state(double epoch, double out[6]) override;

private:
    double init_ = 0.0;
    double intlen_ = 0.0;
    std::size_t record_count_ = 0;
    std::size_t component_count_ = 0;
    std::size_t coefficient_count_ = 0;
    std::vector<double> coefficients_;
};

}  // namespace tavrin::native
