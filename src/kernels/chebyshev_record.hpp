#pragma once

#include <cstddef>

#include "kernels/coefficient_order.hpp"

namespace tavrin::native {

// Chebyshev sums over one record of R components, each a series of K
// coefficients in a normalised time s. Component r's coefficients start at
// `coefficients + r * stride`, stored in `order`. Results go to caller arrays
// of R doubles: values, and for the derivative form derivatives d/ds. K = 0
// writes nothing. s is taken at face value (no range check). No allocation.

// Picks the path: the AVX2 one for three-component records on a processor
// that has AVX2 (the cached probe), the scalar one otherwise.
void chebyshev_record_eval(const double* coefficients, std::size_t coefficient_count, std::size_t component_count,
                           double s, CoefficientOrder order, std::size_t stride, double* values);
void chebyshev_record_eval(const double* coefficients, std::size_t coefficient_count, std::size_t component_count,
                           double s, CoefficientOrder order, std::size_t stride, double* values,
                           double* derivatives);

// The scalar Clenshaw recurrence, any component count:
// b_k = (2s*b_(k+1) + c_k) - b_(k+2), f = (s*b_1 + c_0) - b_2, and alongside
// v_k = (2s*v_(k+1) - v_(k+2)) + 2*b_(k+1), f' = (s*v_1 + b_1) - v_2.
void chebyshev_record_eval_scalar(const double* coefficients, std::size_t coefficient_count,
                                  std::size_t component_count, double s, CoefficientOrder order, std::size_t stride,
                                  double* values);
void chebyshev_record_eval_scalar(const double* coefficients, std::size_t coefficient_count,
                                  std::size_t component_count, double s, CoefficientOrder order, std::size_t stride,
                                  double* values, double* derivatives);

// The three components together in 4-wide AVX2 lanes, each step associated
// as (2s*b_(k+1) - b_(k+2)) + c_k, so results may differ from the scalar path
// in the last bits. Exactly three components; callers must have checked
// avx2_available().
void chebyshev_record_eval_avx2(const double* coefficients, std::size_t coefficient_count, double s,
                                CoefficientOrder order, std::size_t stride, double* values);
void chebyshev_record_eval_avx2(const double* coefficients, std::size_t coefficient_count, double s,
                                CoefficientOrder order, std::size_t stride, double* values, double* derivatives);

}  // namespace tavrin::native
