#pragma once

#include "core/vec3.hpp"

namespace tavrin::native {

// ICRS frame-bias angles in radians: 0.0068192", 0.016617" and 0.0146".
constexpr double kFrameBiasA = 3.3060414542221477e-8;
constexpr double kFrameBiasB = 8.056148938997159e-8;
constexpr double kFrameBiasC = 7.078279744199226e-8;

// Rotates an ICRS vector by the first-order frame-bias matrix
// [[1, a, -b], [-a, 1, c], [b, -c, 1]].
Vec3 apply_frame_bias(const Vec3& v);

}  // namespace tavrin::native
