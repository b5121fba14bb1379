#pragma once

#include <cstddef>
#include <cstdint>

#include "kernels/coefficient_order.hpp"

namespace tavrin::native {

// A series of records, each R components of K coefficients, stored
// contiguously: record i, component r starts at (i * R + r) * K.
struct ChebyshevSeries {
    const double* coefficients = nullptr;
    std::size_t record_count = 0;
    std::size_t component_count = 0;
    std::size_t coefficient_count = 0;
    CoefficientOrder order = CoefficientOrder::descending;
};

// Evaluates `request_count` requests in order: request j evaluates record
// record_indices[j] at s_values[j], writing R values to values + j*R and, when
// `rates` is not null, R derivatives d/ds times derivative_scales[j] to
// rates + j*R. Fails with std::runtime_error at the first request whose record
// index lies outside [0, record_count). No allocation.
void chebyshev_series_bulk_evaluate(const ChebyshevSeries& series, const std::int32_t* record_indices,
                                    const double* s_values, const double* derivative_scales,
                                    std::size_t request_count, double* values, double* rates);

}  // namespace tavrin::native
