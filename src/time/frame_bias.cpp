/*
 * Multiplies a vector by the first-order frame-bias matrix built from the header's three offsets.
 */
#include "time/frame_bias.hpp"

namespace tavrin::native {

Vec3 apply_frame_bias(const Vec3& v) {
    constexpr double a = kFrameBiasA;
    constexpr double b = kFrameBiasB;
    constexpr double c = kFrameBiasC;
    return {v.x - c * v.y + b * v.z, c * v.x + v.y + a * v.z, -b * v.x - a * v.y + v.z};
}

}  // namespace tavrin::native
