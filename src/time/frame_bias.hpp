#pragma once

#include "core/vec3.hpp"

namespace tavrin::native {

// Magnitudes of the ICRS frame-bias offsets in radians: eta_0 = -0.0068192",
// xi_0 = -0.016617" and d_alpha_0 = -0.0146".
constexpr double kFrameBiasA = 3.3060414542221477e-8;  // |eta_0|
constexpr double kFrameBiasB = 8.056148938997159e-8;   // |xi_0|
constexpr double kFrameBiasC = 7.078279744199226e-8;   // |d_alpha_0|

// Takes an ICRS vector to the mean equator and equinox of J2000 with the
// first-order frame-bias matrix [[1, -c, b], [c, 1, a], [-b, -a, 1]], the same
// bias the long-term precession branch applies.
Vec3 apply_frame_bias(const Vec3& v);

}  // namespace tavrin::native
