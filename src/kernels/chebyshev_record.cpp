/*
 * Evaluates one record's Chebyshev components with Clenshaw's recurrence. A scalar path handles
 * any component count, and an AVX2 path runs exactly three components side by side in lanes 0-2.
 * Both paths are templates on storage order and on whether the derivative recurrence runs, so
 * these choices are made once per call, outside the loops. The public entry points take the AVX2
 * path only for three components and only when avx2_available() reports support; on non-x86 builds
 * the AVX2 entry points run the scalar recurrence with three components.
 */
#include "kernels/chebyshev_record.hpp"

#include "core/cpu_features.hpp"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TAVRIN_HAVE_X86 1
#endif

namespace tavrin::native {

namespace {

template <bool Descending>
inline std::size_t stored_index(std::size_t coefficient_count, std::size_t degree) {
    // Maps a degree to its stored position. With K = 5 descending, degree 0 is element 4 and
    // degree 4 is element 0; ascending order is the identity.
    return Descending ? coefficient_count - 1 - degree : degree;
}

template <bool Descending, bool WithDerivative>
void scalar_record(const double* coefficients, std::size_t coefficient_count, std::size_t component_count, double s,
                   std::size_t stride, double* values, double* derivatives) {
    const double two_s = 2.0 * s;
    for (std::size_t r = 0; r < component_count; ++r) {
        const double* c = coefficients + r * stride;
        // Zero starts stand for b_K and b_(K+1), which the recurrence treats as zero; the same
        // holds for v.
        double b1 = 0.0, b2 = 0.0;  // b_(k+1), b_(k+2)
        double v1 = 0.0, v2 = 0.0;  // v_(k+1), v_(k+2)
        // k is unsigned, so the loop stops at 1 rather than 0. With K = 1 the loop body never
        // runs, the value is c_0 and the derivative is 0.
        for (std::size_t k = coefficient_count - 1; k >= 1; --k) {
            if constexpr (WithDerivative) {
                // v is updated before b because it needs b_(k+1), which b1 still holds until this
                // step overwrites it.
                const double v = (two_s * v1 - v2) + 2.0 * b1;
                v2 = v1;
                v1 = v;
            }
            const double b = (two_s * b1 + c[stored_index<Descending>(coefficient_count, k)]) - b2;
            b2 = b1;
            b1 = b;
        }
        // The last step multiplies by s rather than 2s. Example: ascending c = [1, 3] at s = 0.5
        // leaves b1 = 3 and b2 = 0, so the value is 0.5*3 + 1 = 2.5 and the derivative is b1 = 3,
        // matching 1 + 3s.
        values[r] = (s * b1 + c[stored_index<Descending>(coefficient_count, 0)]) - b2;
        if constexpr (WithDerivative) {
            derivatives[r] = (s * v1 + b1) - v2;
        }
    }
}

template <bool WithDerivative>
void scalar_dispatch(const double* coefficients, std::size_t coefficient_count, std::size_t component_count,
                     double s, CoefficientOrder order, std::size_t stride, double* values, double* derivatives) {
    // K = 0 must return here, because the loop's start K - 1 would otherwise wrap to the largest
    // size_t.
    if (coefficient_count == 0) {
        return;
    }
    if (order == CoefficientOrder::descending) {
        scalar_record<true, WithDerivative>(coefficients, coefficient_count, component_count, s, stride, values,
                                            derivatives);
    } else {
        scalar_record<false, WithDerivative>(coefficients, coefficient_count, component_count, s, stride, values,
                                             derivatives);
    }
}

#ifdef TAVRIN_HAVE_X86

// Coefficient of T_degree of the three components in lanes 0-2; lane 3 is 0.
template <bool Descending>
__attribute__((target("avx2"), always_inline)) inline __m256d load_three(const double* c0, const double* c1,
                                                                         const double* c2,
                                                                         std::size_t coefficient_count,
                                                                         std::size_t degree) {
    const std::size_t i = stored_index<Descending>(coefficient_count, degree);
    // _mm256_set_pd takes lanes highest first, so c0's coefficient lands in lane 0. Lane 3 carries
    // zeros through every step and is never stored.
    return _mm256_set_pd(0.0, c2[i], c1[i], c0[i]);
}

// Four consecutive stored coefficients of the three components, transposed:
// out[j] holds stored index i + j of each component in lanes 0-2.
__attribute__((target("avx2"), always_inline)) inline void load_four_steps(const double* c0, const double* c1,
                                                                           const double* c2, std::size_t i,
                                                                           __m256d out[4]) {
    // Each component is read as four contiguous doubles at i..i+3, so the caller must keep i + 3
    // below K.
    const __m256d r0 = _mm256_loadu_pd(c0 + i);
    const __m256d r1 = _mm256_loadu_pd(c1 + i);
    const __m256d r2 = _mm256_loadu_pd(c2 + i);
    const __m256d zero = _mm256_setzero_pd();
    // unpacklo gives (r0[0], r1[0], r0[2], r1[2]) and unpackhi gives elements 1 and 3. Pairing r2
    // with zero keeps lane 3 at zero.
    const __m256d even01 = _mm256_unpacklo_pd(r0, r1);
    const __m256d odd01 = _mm256_unpackhi_pd(r0, r1);
    const __m256d even2 = _mm256_unpacklo_pd(r2, zero);
    const __m256d odd2 = _mm256_unpackhi_pd(r2, zero);
    // Selector 0x20 joins the two low halves and 0x31 the two high halves. For example, out[0]
    // becomes (r0[0], r1[0], r2[0], 0).
    out[0] = _mm256_permute2f128_pd(even01, even2, 0x20);
    out[1] = _mm256_permute2f128_pd(odd01, odd2, 0x20);
    out[2] = _mm256_permute2f128_pd(even01, even2, 0x31);
    out[3] = _mm256_permute2f128_pd(odd01, odd2, 0x31);
}

// One step k of both recurrences: v_k from v_(k+1), v_(k+2) and b_(k+1);
// b_k = (2s*b_(k+1) - b_(k+2)) + c_k.
template <bool WithDerivative>
__attribute__((target("avx2"), always_inline)) inline void clenshaw_step(__m256d ck, __m256d two_s, __m256d& b1,
                                                                         __m256d& b2, __m256d& v1, __m256d& v2) {
    if constexpr (WithDerivative) {
        // b1 + b1 equals 2*b1 exactly, so this matches the scalar form's 2.0 * b1.
        const __m256d v = _mm256_add_pd(_mm256_sub_pd(_mm256_mul_pd(two_s, v1), v2), _mm256_add_pd(b1, b1));
        v2 = v1;
        v1 = v;
    }
    const __m256d b = _mm256_add_pd(_mm256_sub_pd(_mm256_mul_pd(two_s, b1), b2), ck);
    b2 = b1;
    b1 = b;
}

template <bool Descending, bool WithDerivative>
__attribute__((target("avx2"))) void avx2_record(const double* coefficients, std::size_t coefficient_count,
                                                 double s, std::size_t stride, double* values,
                                                 double* derivatives) {
    const double* c0 = coefficients;
    const double* c1 = coefficients + stride;
    const double* c2 = coefficients + 2 * stride;
    const __m256d s_lanes = _mm256_set1_pd(s);
    const __m256d two_s = _mm256_set1_pd(2.0 * s);
    __m256d b1 = _mm256_setzero_pd(), b2 = _mm256_setzero_pd();
    __m256d v1 = _mm256_setzero_pd(), v2 = _mm256_setzero_pd();
    // Steps k = K-1 down to 1, four at a time from contiguous coefficients
    // (memory order runs with the steps when descending, against them when
    // ascending), then one at a time.
    std::size_t k = coefficient_count - 1;
    __m256d group[4];
    // k >= 4 keeps degree k - 3 at 1 or above, so no group includes degree 0, which is handled
    // after the loops. With K = 10 the groups cover degrees 9-6 and 5-2, and degree 1 is done
    // singly.
    for (; k >= 4; k -= 4) {
        if constexpr (Descending) {
            // When descending, degrees k down to k-3 sit in ascending memory from K-1-k, so
            // group[0] holds degree k and is processed first.
            load_four_steps(c0, c1, c2, coefficient_count - 1 - k, group);
            for (int j = 0; j < 4; ++j) clenshaw_step<WithDerivative>(group[j], two_s, b1, b2, v1, v2);
        } else {
            // When ascending, degrees k-3..k are stored at k-3..k, so group[3] holds degree k and
            // the steps run from j = 3 down.
            load_four_steps(c0, c1, c2, k - 3, group);
            for (int j = 3; j >= 0; --j) clenshaw_step<WithDerivative>(group[j], two_s, b1, b2, v1, v2);
        }
    }
    for (; k >= 1; --k) {
        clenshaw_step<WithDerivative>(load_three<Descending>(c0, c1, c2, coefficient_count, k), two_s, b1, b2, v1,
                                      v2);
    }
    const __m256d first = load_three<Descending>(c0, c1, c2, coefficient_count, 0);
    // _mm256_store_pd requires a 32-byte-aligned destination.
    alignas(32) double lanes[4];
    // The final step uses s and is associated as (s*b1 - b2) + c_0, unlike the scalar (s*b1 + c_0)
    // - b2.
    _mm256_store_pd(lanes, _mm256_add_pd(_mm256_sub_pd(_mm256_mul_pd(s_lanes, b1), b2), first));
    values[0] = lanes[0];
    values[1] = lanes[1];
    values[2] = lanes[2];
    if constexpr (WithDerivative) {
        _mm256_store_pd(lanes, _mm256_sub_pd(_mm256_add_pd(_mm256_mul_pd(s_lanes, v1), b1), v2));
        derivatives[0] = lanes[0];
        derivatives[1] = lanes[1];
        derivatives[2] = lanes[2];
    }
}

template <bool WithDerivative>
void avx2_dispatch(const double* coefficients, std::size_t coefficient_count, double s, CoefficientOrder order,
                   std::size_t stride, double* values, double* derivatives) {
    // As in the scalar path, K = 0 must stop here, because k = K - 1 would wrap.
    if (coefficient_count == 0) {
        return;
    }
    if (order == CoefficientOrder::descending) {
        avx2_record<true, WithDerivative>(coefficients, coefficient_count, s, stride, values, derivatives);
    } else {
        avx2_record<false, WithDerivative>(coefficients, coefficient_count, s, stride, values, derivatives);
    }
}

#else

// Without x86 vector instructions the three-component path is the scalar one.
template <bool WithDerivative>
void avx2_dispatch(const double* coefficients, std::size_t coefficient_count, double s, CoefficientOrder order,
                   std::size_t stride, double* values, double* derivatives) {
    // The AVX2 signatures carry no component count, so the fallback passes 3 explicitly.
    scalar_dispatch<WithDerivative>(coefficients, coefficient_count, 3, s, order, stride, values, derivatives);
}

#endif

}  // namespace

void chebyshev_record_eval_scalar(const double* coefficients, std::size_t coefficient_count,
                                  std::size_t component_count, double s, CoefficientOrder order, std::size_t stride,
                                  double* values) {
    // The value-only overloads pass null for derivatives, which the WithDerivative = false
    // instantiations never touch.
    scalar_dispatch<false>(coefficients, coefficient_count, component_count, s, order, stride, values, nullptr);
}

void chebyshev_record_eval_scalar(const double* coefficients, std::size_t coefficient_count,
                                  std::size_t component_count, double s, CoefficientOrder order, std::size_t stride,
                                  double* values, double* derivatives) {
    scalar_dispatch<true>(coefficients, coefficient_count, component_count, s, order, stride, values, derivatives);
}

void chebyshev_record_eval_avx2(const double* coefficients, std::size_t coefficient_count, double s,
                                CoefficientOrder order, std::size_t stride, double* values) {
    avx2_dispatch<false>(coefficients, coefficient_count, s, order, stride, values, nullptr);
}

void chebyshev_record_eval_avx2(const double* coefficients, std::size_t coefficient_count, double s,
                                CoefficientOrder order, std::size_t stride, double* values, double* derivatives) {
    avx2_dispatch<true>(coefficients, coefficient_count, s, order, stride, values, derivatives);
}

// The processor probe's answer is cached for the process (avx2_available):
// running CPUID/XGETBV at every evaluation would cost far more than the
// evaluation itself on a virtual machine that traps CPUID.
void chebyshev_record_eval(const double* coefficients, std::size_t coefficient_count, std::size_t component_count,
                           double s, CoefficientOrder order, std::size_t stride, double* values) {
    // The component count is tested first, so the processor probe is consulted only for
    // three-component records.
    if (component_count == 3 && avx2_available()) {
        chebyshev_record_eval_avx2(coefficients, coefficient_count, s, order, stride, values);
    } else {
        chebyshev_record_eval_scalar(coefficients, coefficient_count, component_count, s, order, stride, values);
    }
}

void chebyshev_record_eval(const double* coefficients, std::size_t coefficient_count, std::size_t component_count,
                           double s, CoefficientOrder order, std::size_t stride, double* values,
                           double* derivatives) {
    if (component_count == 3 && avx2_available()) {
        chebyshev_record_eval_avx2(coefficients, coefficient_count, s, order, stride, values, derivatives);
    } else {
        chebyshev_record_eval_scalar(coefficients, coefficient_count, component_count, s, order, stride, values,
                                     derivatives);
    }
}

}  // namespace tavrin::native
