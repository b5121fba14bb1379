/*
 * Evaluates a Chebyshev payload of equal-length records. The constructor checks and stores the
 * payload. compute_state turns a TDB Julian date into seconds past record 0 and picks the record.
 * It then maps the time into [-1, 1] within that record and sums the descending-degree
 * coefficients of each component.
 */
#include "evaluators/chebyshev_evaluator.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "evaluators/payload_checks.hpp"
#include "kernels/chebyshev_record.hpp"

namespace tavrin::native {

ChebyshevEvaluator::ChebyshevEvaluator(double init, double intlen, std::int64_t record_count,
                                       std::int64_t component_count, std::int64_t coefficient_count,
                                       std::vector<double> coefficients) {
    check_chebyshev_payload("ChebyshevEvaluator", init, intlen, record_count, component_count, coefficient_count,
                            coefficients);
    init_ = init;
    intlen_ = intlen;
    // The counts are cast to size_t only after the payload check above.
    record_count_ = static_cast<std::size_t>(record_count);
    component_count_ = static_cast<std::size_t>(component_count);
    coefficient_count_ = static_cast<std::size_t>(coefficient_count);
    coefficients_ = std::move(coefficients);
}

void ChebyshevEvaluator::compute_state(double epoch, double out[6]) {
    // Converts the Julian date to seconds past J2000 (JD 2451545.0), then to seconds past the
    // payload's start.
    const double t = (epoch - 2451545.0) * 86400.0 - init_;
    const double span = static_cast<double>(record_count_) * intlen_;
    // The negated test also refuses a NaN t. Both ends of the span count as covered.
    if (!(t >= 0.0 && t <= span)) {
        throw std::invalid_argument("ChebyshevEvaluator epoch is outside payload coverage");
    }
    // The end of the last record belongs to the last record; the clamp also
    // covers a quotient rounded up to record_count just below the end.
    const double quotient = std::floor(t / intlen_);
    // For intlen 100 and 3 records, t = 300 gives quotient 3, which is clamped to record 2 with s
    // = 1.
    const std::size_t record = std::min(static_cast<std::size_t>(quotient), record_count_ - 1);
    // s runs from −1 at the record's start to 1 at its end.
    const double s = ((t - static_cast<double>(record) * intlen_) / intlen_) * 2.0 - 1.0;

    // Starts at zero so that slots past component_count stay 0.
    double values[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    const std::size_t per_record = component_count_ * coefficient_count_;
    // The record's block begins record × component_count × coefficient_count values into the
    // vector.
    chebyshev_record_eval(coefficients_.data() + record * per_record, coefficient_count_, component_count_, s,
                          CoefficientOrder::descending, coefficient_count_, values);
    std::copy(values, values + 6, out);
}

}  // namespace tavrin::native
