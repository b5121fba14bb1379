#pragma once

// Sine and cosine of four doubles at once with AVX2. Only for code that runs
// after the cached processor probe (core/cpu_features.hpp) has answered true.
//
// The argument is reduced by the nearest multiple n of pi/2 with pi/2 split in
// three parts (33 + 33 + 53 bits, the split of fdlibm's medium-size
// reduction), so n * part is exact for |n| <= 2^19; the reduced argument keeps
// an absolute error of about 1e-16. The fdlibm kernel polynomials on
// [-pi/4, pi/4] then give results within about one unit in the last place of
// the C library's. Lanes beyond the reduction's range are not handled here:
// `avx2_sincos_in_range` tells the caller to use the scalar functions.

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

namespace tavrin::native {

// Largest |x| the reduction handles exactly: 2^19 * pi/2, rounded down.
constexpr double kAvx2SincosLimit = 823549.0;

__attribute__((target("avx2"))) inline bool avx2_sincos_in_range(const __m256d& x) {
    const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), x);
    // False for NaN lanes as well.
    const __m256d ok = _mm256_cmp_pd(magnitude, _mm256_set1_pd(kAvx2SincosLimit), _CMP_LE_OQ);
    return _mm256_movemask_pd(ok) == 0xF;
}

__attribute__((target("avx2"))) inline void avx2_sincos(const __m256d& x, __m256d& sin_out, __m256d& cos_out) {
    const __m256d two_over_pi = _mm256_set1_pd(6.36619772367581382433e-01);
    const __m256d pio2_1 = _mm256_set1_pd(1.57079632673412561417e+00);   // first 33 bits of pi/2
    const __m256d pio2_2 = _mm256_set1_pd(6.07710050630396597660e-11);   // next 33 bits
    const __m256d pio2_2t = _mm256_set1_pd(2.02226624879595063154e-21);  // pi/2 - pio2_1 - pio2_2
    const __m256d n = _mm256_round_pd(_mm256_mul_pd(x, two_over_pi), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    __m256d r = _mm256_sub_pd(x, _mm256_mul_pd(n, pio2_1));
    r = _mm256_sub_pd(r, _mm256_mul_pd(n, pio2_2));
    r = _mm256_sub_pd(r, _mm256_mul_pd(n, pio2_2t));

    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d z = _mm256_mul_pd(r, r);

    // fdlibm __kernel_sin: r + r^3 (S1 + z (S2 + ... + z S6)).
    __m256d ps = _mm256_set1_pd(1.58969099521155010221e-10);
    ps = _mm256_add_pd(_mm256_set1_pd(-2.50507602534068634195e-08), _mm256_mul_pd(z, ps));
    ps = _mm256_add_pd(_mm256_set1_pd(2.75573137070700676789e-06), _mm256_mul_pd(z, ps));
    ps = _mm256_add_pd(_mm256_set1_pd(-1.98412698298579493134e-04), _mm256_mul_pd(z, ps));
    ps = _mm256_add_pd(_mm256_set1_pd(8.33333333332248946124e-03), _mm256_mul_pd(z, ps));
    const __m256d v = _mm256_mul_pd(z, r);
    const __m256d s1 = _mm256_set1_pd(-1.66666666666666324348e-01);
    const __m256d sin_r = _mm256_add_pd(r, _mm256_mul_pd(v, _mm256_add_pd(s1, _mm256_mul_pd(z, ps))));

    // fdlibm __kernel_cos: w + (((1 - w) - z/2) + z^2 (C1 + ... + z^5 C6)), w = 1 - z/2.
    __m256d pc = _mm256_set1_pd(-1.13596475577881948265e-11);
    pc = _mm256_add_pd(_mm256_set1_pd(2.08757232129817482790e-09), _mm256_mul_pd(z, pc));
    pc = _mm256_add_pd(_mm256_set1_pd(-2.75573143513906633035e-07), _mm256_mul_pd(z, pc));
    pc = _mm256_add_pd(_mm256_set1_pd(2.48015872894767294178e-05), _mm256_mul_pd(z, pc));
    pc = _mm256_add_pd(_mm256_set1_pd(-1.38888888888741095749e-03), _mm256_mul_pd(z, pc));
    pc = _mm256_add_pd(_mm256_set1_pd(4.16666666666666019037e-02), _mm256_mul_pd(z, pc));
    pc = _mm256_mul_pd(z, pc);
    const __m256d hz = _mm256_mul_pd(_mm256_set1_pd(0.5), z);
    const __m256d w = _mm256_sub_pd(one, hz);
    const __m256d cos_r =
        _mm256_add_pd(w, _mm256_add_pd(_mm256_sub_pd(_mm256_sub_pd(one, w), hz), _mm256_mul_pd(z, pc)));

    // Quadrant n mod 4: sin x = (s, c, -s, -c), cos x = (c, -s, -c, s).
    const __m256i q = _mm256_cvtepi32_epi64(_mm256_cvtpd_epi32(n));
    const __m256i bit0 = _mm256_and_si256(q, _mm256_set1_epi64x(1));
    const __m256d swap = _mm256_castsi256_pd(_mm256_cmpeq_epi64(bit0, _mm256_set1_epi64x(1)));
    const __m256d sin_base = _mm256_blendv_pd(sin_r, cos_r, swap);
    const __m256d cos_base = _mm256_blendv_pd(cos_r, sin_r, swap);
    const __m256i two = _mm256_set1_epi64x(2);
    const __m256d sin_sign = _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_and_si256(q, two), 62));
    const __m256d cos_sign =
        _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_and_si256(_mm256_add_epi64(q, _mm256_set1_epi64x(1)), two), 62));
    sin_out = _mm256_xor_pd(sin_base, sin_sign);
    cos_out = _mm256_xor_pd(cos_base, cos_sign);
}

}  // namespace tavrin::native

#endif
