/*
 * Evaluates many records of one contiguous Chebyshev series in a single call. Each request's index
 * is checked, its record is located at index * R * K, and the sum is handed to
 * chebyshev_record_eval with stride K. That lets three-component series take the AVX2 path where
 * it is available.
 */
#include "kernels/chebyshev_bulk.hpp"

#include <stdexcept>

#include "kernels/chebyshev_record.hpp"

namespace tavrin::native {

void chebyshev_series_bulk_evaluate(const ChebyshevSeries& series, const std::int32_t* record_indices,
                                    const double* s_values, const double* derivative_scales,
                                    std::size_t request_count, double* values, double* rates) {
    const std::size_t r_count = series.component_count;
    const std::size_t k_count = series.coefficient_count;
    const std::size_t record_stride = r_count * k_count;
    for (std::size_t j = 0; j < request_count; ++j) {
        const std::int32_t index = record_indices[j];
        // Requests before a bad index have already been written to the outputs when this throws.
        if (index < 0 || static_cast<std::size_t>(index) >= series.record_count) {
            throw std::runtime_error("Bulk evaluator record index is out of range");
        }
        const double* record = series.coefficients + static_cast<std::size_t>(index) * record_stride;
        double* out = values + j * r_count;
        if (rates != nullptr) {
            double* rate = rates + j * r_count;
            chebyshev_record_eval(record, k_count, r_count, s_values[j], series.order, k_count, out, rate);
            for (std::size_t r = 0; r < r_count; ++r) {
                // The record evaluator returns d/ds, and the per-request scale turns it into the
                // caller's rate. For example, a d/ds of 3.0 with a scale of 0.5 gives 1.5.
                rate[r] *= derivative_scales[j];
            }
        } else {
            chebyshev_record_eval(record, k_count, r_count, s_values[j], series.order, k_count, out);
        }
    }
}

}  // namespace tavrin::native
