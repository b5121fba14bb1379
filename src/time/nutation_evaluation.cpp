/*
 * Evaluates nutation from a prepared NutationPlan. It forms the 14 fundamental arguments at T, and
 * a scalar or AVX2 kernel walks the plan's blocks. Each kernel builds every lane's argument from
 * integer multipliers, takes one sine and cosine per argument, and accumulates four
 * amplitude-weighted sums. evaluate_nutation_series picks the kernel, then folds the T-parts in
 * and converts microarcseconds to radians.
 */
#include "time/nutation_evaluation.hpp"

#include <cmath>
#include <cstdint>

#include "core/cpu_features.hpp"
#include "time/avx2_sincos.hpp"

namespace tavrin::native {

namespace {

constexpr double kArcsecToRad = 4.84813681109536e-6;
constexpr double kMicroarcsecToRad = 4.84813681109536e-12;
constexpr double kTwoPi = 6.283185307179586;

// std::fmod keeps the sign of x, so a negative remainder is shifted up by one turn. For example,
// -1 becomes about 5.283.
double reduce_two_pi(double x) {
    const double r = std::fmod(x, kTwoPi);
    return r < 0.0 ? r + kTwoPi : r;
}

// The four sums of the series in microarcseconds: longitude and obliquity,
// constant and T-part.
struct SeriesSums {
    double longitude = 0.0;
    double longitude_t = 0.0;
    double obliquity = 0.0;
    double obliquity_t = 0.0;
};

// Multipliers are stored lane-interleaved, so the multiplier of argument k for a lane sits at
// k*lanes + lane. Amplitude rows alternate sine then cosine for longitude, longitude T-part,
// obliquity and obliquity T-part.
SeriesSums sum_scalar(const NutationPlan& plan, const std::array<double, kNutationArgumentCount>& a) {
    constexpr std::size_t lanes = NutationPlan::kLanes;
    SeriesSums sums;
    for (std::size_t b = 0; b < plan.block_count(); ++b) {
        const std::int32_t* multipliers = plan.multipliers.data() + plan.multiplier_offset[b];
        const double* amp = plan.amplitudes.data() + b * NutationPlan::kAmplitudesPerBlock;
        for (std::size_t lane = 0; lane < lanes; ++lane) {
            double arg = 0.0;
            for (std::size_t k = 0; k < plan.width[b]; ++k) {
                // Arguments are added in increasing k, the same order the AVX2 kernel uses.
                arg += multipliers[k * lanes + lane] * a[k];
            }
            const double s = std::sin(arg);
            const double c = std::cos(arg);
            sums.longitude += c * amp[1 * lanes + lane] + s * amp[0 * lanes + lane];
            sums.longitude_t += c * amp[3 * lanes + lane] + s * amp[2 * lanes + lane];
            sums.obliquity += c * amp[5 * lanes + lane] + s * amp[4 * lanes + lane];
            sums.obliquity_t += c * amp[7 * lanes + lane] + s * amp[6 * lanes + lane];
        }
    }
    return sums;
}

#if defined(__x86_64__) || defined(__i386__)

// Lanes are paired before adding. Each vector accumulator also sums across blocks per lane, so the
// totals can differ from the scalar running sum in the last bits even though the arguments match.
__attribute__((target("avx2"))) double horizontal_sum(const __m256d& v) {
    alignas(32) double lanes[4];
    _mm256_store_pd(lanes, v);
    return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
}

// acc + (cos x * cos amplitude + sin x * sin amplitude), four lanes.
__attribute__((target("avx2"))) void accumulate_term(__m256d& acc, const __m256d& s, const __m256d& c,
                                                     const double* sin_amplitude, const double* cos_amplitude) {
    acc = _mm256_add_pd(acc, _mm256_add_pd(_mm256_mul_pd(c, _mm256_loadu_pd(cos_amplitude)),
                                           _mm256_mul_pd(s, _mm256_loadu_pd(sin_amplitude))));
}

__attribute__((target("avx2"))) SeriesSums sum_avx2(const NutationPlan& plan,
                                                    const std::array<double, kNutationArgumentCount>& a) {
    constexpr std::size_t lanes = NutationPlan::kLanes;
    // Each fundamental argument is broadcast to all lanes once, outside the block loop.
    __m256d fundamental[kNutationArgumentCount];
    for (std::size_t k = 0; k < kNutationArgumentCount; ++k) {
        fundamental[k] = _mm256_set1_pd(a[k]);
    }
    __m256d longitude = _mm256_setzero_pd();
    __m256d longitude_t = _mm256_setzero_pd();
    __m256d obliquity = _mm256_setzero_pd();
    __m256d obliquity_t = _mm256_setzero_pd();
    for (std::size_t b = 0; b < plan.block_count(); ++b) {
        const std::int32_t* multipliers = plan.multipliers.data() + plan.multiplier_offset[b];
        const double* amp = plan.amplitudes.data() + b * NutationPlan::kAmplitudesPerBlock;
        // Products of small integers and doubles are formed exactly as in the
        // scalar sum, and added in the same order: the arguments are identical.
        __m256d arg = _mm256_setzero_pd();
        for (std::size_t k = 0; k < plan.width[b]; ++k) {
            // Four int32 multipliers for argument k are loaded, one per lane, and converted to
            // doubles exactly.
            const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(multipliers + k * lanes));
            arg = _mm256_add_pd(arg, _mm256_mul_pd(_mm256_cvtepi32_pd(m), fundamental[k]));
        }
        __m256d s;
        __m256d c;
        // The vector sine-cosine is used only when avx2_sincos_in_range accepts all four
        // arguments. Otherwise each lane goes through std::sin and std::cos as in the scalar
        // kernel.
        if (avx2_sincos_in_range(arg)) {
            avx2_sincos(arg, s, c);
        } else {
            alignas(32) double x[4];
            alignas(32) double sx[4];
            alignas(32) double cx[4];
            _mm256_store_pd(x, arg);
            for (std::size_t lane = 0; lane < lanes; ++lane) {
                sx[lane] = std::sin(x[lane]);
                cx[lane] = std::cos(x[lane]);
            }
            s = _mm256_load_pd(sx);
            c = _mm256_load_pd(cx);
        }
        // The amplitude rows are paired with the same sums as in the scalar kernel: even rows
        // sine, odd rows cosine.
        accumulate_term(longitude, s, c, amp + 0 * lanes, amp + 1 * lanes);
        accumulate_term(longitude_t, s, c, amp + 2 * lanes, amp + 3 * lanes);
        accumulate_term(obliquity, s, c, amp + 4 * lanes, amp + 5 * lanes);
        accumulate_term(obliquity_t, s, c, amp + 6 * lanes, amp + 7 * lanes);
    }
    return SeriesSums{horizontal_sum(longitude), horizontal_sum(longitude_t), horizontal_sum(obliquity),
                      horizontal_sum(obliquity_t)};
}

#endif

}  // namespace

std::array<double, kNutationArgumentCount> nutation_fundamental_arguments(double t) {
    const double t2 = t * t;
    const double t3 = t2 * t;
    const double t4 = t3 * t;
    // The first five are polynomials in arcseconds converted to radians and left unreduced. The
    // rest are linear in T in radians except the last, which is quadratic.
    return {
        (485868.249036 + 1717915923.2178 * t + 31.8792 * t2 + 0.051635 * t3 - 0.0002447 * t4) * kArcsecToRad,
        (1287104.793048 + 129596581.0481 * t - 0.5532 * t2 + 0.000136 * t3 - 1.149e-5 * t4) * kArcsecToRad,
        (335779.526232 + 1739527262.8478 * t - 12.7512 * t2 - 0.001037 * t3 + 4.17e-6 * t4) * kArcsecToRad,
        (1072260.703692 + 1602961601.209 * t - 6.3706 * t2 + 0.006593 * t3 - 3.169e-5 * t4) * kArcsecToRad,
        (450160.398036 - 6962890.5431 * t + 7.4722 * t2 + 0.007702 * t3 - 5.939e-5 * t4) * kArcsecToRad,
        reduce_two_pi(4.402608842 + 2608.7903141574 * t),
        reduce_two_pi(3.176146697 + 1021.3285546211 * t),
        reduce_two_pi(1.753470314 + 628.3075849991 * t),
        reduce_two_pi(6.203480913 + 334.06124267 * t),
        reduce_two_pi(0.599546497 + 52.9690962641 * t),
        reduce_two_pi(0.874016757 + 21.329910496 * t),
        reduce_two_pi(5.481293872 + 7.4781598567 * t),
        reduce_two_pi(5.311886287 + 3.8133035638 * t),
        reduce_two_pi((0.02438175 + 5.38691e-6 * t) * t),
    };
}

NutationAngles evaluate_nutation_series(const NutationSeries& series, double jd_tt, NutationKernel kernel) {
    // For example, jd_tt 2451545.0 gives T = 0, so only the constant sums contribute below.
    const double t = (jd_tt - 2451545.0) / 36525.0;
    const auto arguments = nutation_fundamental_arguments(t);
    SeriesSums sums;
#if defined(__x86_64__) || defined(__i386__)
    // Both automatic and avx2 take the vector kernel only when the processor has AVX2. Builds for
    // other architectures always sum with the scalar kernel and ignore the choice.
    if (kernel != NutationKernel::scalar && avx2_available()) {
        sums = sum_avx2(series.plan(), arguments);
    } else {
        sums = sum_scalar(series.plan(), arguments);
    }
#else
    (void)kernel;
    sums = sum_scalar(series.plan(), arguments);
#endif
    // The T-part sums are multiplied by T once here rather than per term, then scaled from
    // microarcseconds to radians.
    return NutationAngles{(sums.longitude + sums.longitude_t * t) * kMicroarcsecToRad,
                          (sums.obliquity + sums.obliquity_t * t) * kMicroarcsecToRad};
}

}  // namespace tavrin::native
