#include "interval/arithmetic_model.hpp"

#include <bit>
#include <cfenv>
#include <cstdint>
#include <stdexcept>

namespace tavrin::native {

namespace {

// The probes read their operands through volatile so that the compiler cannot
// evaluate them at compile time: they must run on the thread's current
// floating-point unit settings.

// fegetround reports the x87 control word; the SSE unit, which does the
// arithmetic, keeps its own rounding field. Adding and subtracting an eighth
// of an ulp of 1 leaves 1 unchanged only when rounding to nearest.
bool rounds_to_nearest() {
    if (std::fegetround() != FE_TONEAREST) {
        return false;
    }
    volatile double one = 1.0;
    volatile double eighth_ulp = 0x1p-55;
    const double above = one + eighth_ulp;
    const double below = one - eighth_ulp;
    return above == 1.0 && below == 1.0;
}

// Flush-to-zero turns half the smallest normal into zero; denormals-are-zero
// reads the smallest subnormal as zero, so doubling it gives zero. Results are
// compared as bit patterns because denormals-are-zero also affects
// floating-point comparisons.
bool has_gradual_underflow() {
    volatile double smallest_normal = 2.2250738585072014e-308;
    volatile double two = 2.0;
    volatile double smallest_subnormal = 4.9406564584124654e-324;
    const double half_smallest_normal = smallest_normal / two;
    const double twice_smallest_subnormal = smallest_subnormal + smallest_subnormal;
    constexpr std::uint64_t twice_smallest_subnormal_bits = 2;
    return std::bit_cast<std::uint64_t>(half_smallest_normal) != 0 &&
           std::bit_cast<std::uint64_t>(twice_smallest_subnormal) == twice_smallest_subnormal_bits;
}

}  // namespace

void require_marriage_arithmetic_model() {
    if (!rounds_to_nearest()) {
        throw std::invalid_argument("marriage_arithmetic_model_requires_round_to_nearest");
    }
    if (!has_gradual_underflow()) {
        throw std::invalid_argument("marriage_arithmetic_model_requires_gradual_underflow");
    }
}

}  // namespace tavrin::native
