/*
 * Builds each primitive from a rounded-to-nearest result nudged one double outward with nextafter.
 * It then rejects any result with an infinite or NaN end or with reversed ends.
 */
#include "interval/interval.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace tavrin::native {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

double down(double x) { return std::nextafter(x, -infinity); }
double up(double x) { return std::nextafter(x, infinity); }

Interval checked(const Interval& x) {
    check_interval(x);
    return x;
}

}  // namespace

void check_interval(const Interval& x) {
    if (!std::isfinite(x.lo) || !std::isfinite(x.hi) || !(x.lo <= x.hi)) {
        throw std::invalid_argument("finite ordered interval required");
    }
}

void check_radius(double r) {
    if (!std::isfinite(r) || !(r >= 0.0)) {
        throw std::invalid_argument("finite nonnegative radius required");
    }
}

Interval outward_add(const Interval& a, const Interval& b) { return checked({down(a.lo + b.lo), up(a.hi + b.hi)}); }

// With mixed signs any of the four products can be an extreme. For example, [-2, 3] × [-1, 4]
// gives the products 2, -8, -3 and 12, so [-8, 12] before the outward step.
Interval outward_mul(const Interval& a, const Interval& b) {
    const double p1 = a.lo * b.lo;
    const double p2 = a.lo * b.hi;
    const double p3 = a.hi * b.lo;
    const double p4 = a.hi * b.hi;
    return checked({down(std::min({p1, p2, p3, p4})), up(std::max({p1, p2, p3, p4}))});
}

Interval widen(const Interval& x, double eps) {
    check_radius(eps);
    return checked({down(x.lo - eps), up(x.hi + eps)});
}

}  // namespace tavrin::native
