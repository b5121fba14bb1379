/*
 * Each operation combines the value, derivative and center intervals outward. It keeps the larger
 * radius and stays centered only when both operands are centered. enclosure_finalize then widens
 * the value and center by one ulp, and enclosure_refine intersects the value with center +
 * derivative·[-radius, radius].
 */
#include "interval/interval_enclosure.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace tavrin::native {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double smallest_subnormal = 4.9406564584124654e-324;

Interval checked(const Interval& x) {
    check_interval(x);
    return x;
}

Interval negated(const Interval& x) { return checked({-x.hi, -x.lo}); }

Interval hull(const Interval& a, const Interval& b) { return checked({std::min(a.lo, b.lo), std::max(a.hi, b.hi)}); }

}  // namespace

// A constant has zero derivative and zero radius, so refine leaves it unchanged. A non-finite k
// throws through the value check.
IntervalEnclosure enclosure_constant(double k) {
    IntervalEnclosure c;
    c.value = checked({k, k});
    c.derivative = {0.0, 0.0};
    c.center = {k, k};
    c.radius = 0.0;
    c.centered = true;
    return c;
}

void enclosure_refine(IntervalEnclosure& x) {
    check_radius(x.radius);
    if (x.radius != 0.0 && x.centered) {
        const Interval t = outward_add(x.center, outward_mul(x.derivative, {-x.radius, x.radius}));
        const double lo = std::max(x.value.lo, t.lo);
        const double hi = std::min(x.value.hi, t.hi);
        // An empty intersection means the value cannot agree with the differential bound. It is
        // refused rather than stored as a reversed interval.
        if (lo > hi) {
            throw std::invalid_argument("inconsistent_centered_differential");
        }
        x.value = {lo, hi};
    }
}

IntervalEnclosure enclosure_finalize(const Interval& value, const Interval& derivative, const Interval& center,
                                     double radius, bool centered) {
    // eps is one ulp of the largest end. frexp writes it as m·2^e with m in [0.5, 1), so for 1.0,
    // e = 1 and eps = 2^-52. The subnormal floor still widens a value of [0, 0].
    const double largest = std::max(std::abs(value.lo), std::abs(value.hi));
    double eps = 0.0;
    if (largest != 0.0) {
        int exponent = 0;
        std::frexp(largest, &exponent);
        eps = std::ldexp(1.0, exponent - 53);
    }
    eps = std::max(eps, smallest_subnormal);
    IntervalEnclosure out;
    out.value = widen(value, eps);
    // Only value and center are widened here. The callers add and multiply already round the
    // derivative outward.
    out.derivative = derivative;
    out.center = widen(center, eps);
    out.radius = radius;
    out.centered = centered;
    enclosure_refine(out);
    return out;
}

IntervalEnclosure enclosure_add(const IntervalEnclosure& a, const IntervalEnclosure& b) {
    const Interval center = outward_add(a.center, b.center);
    const Interval derivative = outward_add(a.derivative, b.derivative);
    const Interval value = outward_add(a.value, b.value);
    return enclosure_finalize(value, derivative, center, std::max(a.radius, b.radius), a.centered && b.centered);
}

IntervalEnclosure enclosure_subtract(const IntervalEnclosure& a, const IntervalEnclosure& b) {
    // Negation is exact, so the subtraction inherits the outward rounding of enclosure_add.
    IntervalEnclosure minus_b;
    minus_b.value = negated(b.value);
    minus_b.derivative = negated(b.derivative);
    minus_b.center = negated(b.center);
    minus_b.radius = b.radius;
    minus_b.centered = b.centered;
    enclosure_refine(minus_b);
    return enclosure_add(a, minus_b);
}

IntervalEnclosure enclosure_multiply(const IntervalEnclosure& a, const IntervalEnclosure& b) {
    const Interval center = outward_mul(a.center, b.center);
    // Product rule: the derivative encloses a·b' + a'·b, with each product outward and the sum
    // nudged one double outward at each end.
    const Interval p = outward_mul(a.value, b.derivative);
    const Interval q = outward_mul(a.derivative, b.value);
    const Interval derivative =
        checked({std::nextafter(p.lo + q.lo, -infinity), std::nextafter(q.hi + p.hi, infinity)});
    const Interval value = outward_mul(a.value, b.value);
    return enclosure_finalize(value, derivative, center, std::max(a.radius, b.radius), a.centered && b.centered);
}

IntervalEnclosure enclosure_hull(const IntervalEnclosure& a, const IntervalEnclosure& b) {
    IntervalEnclosure out;
    out.value = hull(a.value, b.value);
    out.derivative = hull(a.derivative, b.derivative);
    out.center = hull(a.center, b.center);
    out.radius = std::max(a.radius, b.radius);
    out.centered = a.centered && b.centered;
    enclosure_refine(out);
    return out;
}

}  // namespace tavrin::native
