#pragma once

#include <array>

#include "time/nutation_series.hpp"

namespace tavrin::native {

// Nutation in longitude and obliquity, radians.
struct NutationAngles {
    double dpsi = 0.0;
    double deps = 0.0;
};

// The 14 fundamental arguments at T Julian centuries of TT from J2000, in
// radians: l, l', F, D, Om (unreduced), then L_Me .. L_Ne and p_A reduced
// into [0, 2 pi).
std::array<double, kNutationArgumentCount> nutation_fundamental_arguments(double t);

// Which implementation sums the series: the vectorised one when the processor
// offers AVX2 (cached probe), otherwise the scalar one. The explicit choices
// exist so that both can be compared; asking for AVX2 on a processor without
// it falls back to the scalar path.
enum class NutationKernel { automatic, scalar, avx2 };

// Evaluates the series at a TT Julian day. Each distinct argument is formed as
// the integer combination of the fundamental arguments accumulated in argument
// order (bit for bit the sum a plain row-by-row loop forms), and its sine and
// cosine are taken once; the T-part sums are multiplied by T at the end.
NutationAngles evaluate_nutation_series(const NutationSeries& series, double jd_tt,
                                        NutationKernel kernel = NutationKernel::automatic);

}  // namespace tavrin::native
