#pragma once

// Closed intervals of finite doubles with outward-rounded primitives: each
// result is the rounded-to-nearest operation pushed one double outward at each
// end, so it contains the exact result. Every primitive checks its result and
// throws std::invalid_argument "finite ordered interval required" when an end
// is infinite or NaN (an overflow) or the ends are out of order.
//
// The arithmetic lives in interval.cpp, compiled without contraction and with
// rounding-sensitive optimisation disabled; nothing here is inline.

namespace tavrin::native {

struct Interval {
    double lo = 0.0;
    double hi = 0.0;
};

// Throws unless both ends are finite and lo <= hi.
void check_interval(const Interval& x);

// Throws std::invalid_argument "finite nonnegative radius required" unless r is
// finite and >= 0.
void check_radius(double r);

// [a.lo + b.lo, a.hi + b.hi], outward.
Interval outward_add(const Interval& a, const Interval& b);

// The hull of the four end products, outward.
Interval outward_mul(const Interval& a, const Interval& b);

// [lo - eps, hi + eps], outward; eps must be finite and >= 0.
Interval widen(const Interval& x, double eps);

}  // namespace tavrin::native
