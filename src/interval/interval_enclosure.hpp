#pragma once

// IntervalEnclosure: a quantity known over an argument interval, carried with
// enclosures of its derivative (with respect to the underlying variable) and of
// its value at the argument's centre. When `centered` is set and the radius is
// nonzero, every assembled record narrows its value by the mean-value form
// center + derivative * [-radius, radius].
//
// The operations follow a fixed schedule of outward-rounded primitives
// (interval.hpp) and throw std::invalid_argument on any invalid intermediate.
// Like the primitives, they are compiled out of line in interval_enclosure.cpp.

#include "interval/interval.hpp"

namespace tavrin::native {

struct IntervalEnclosure {
    Interval value;
    Interval derivative;
    Interval center;
    double radius = 0.0;
    bool centered = true;
};

// The constant k: value and center [k, k], derivative [0, 0], radius 0.
IntervalEnclosure enclosure_constant(double k);

// Checks the radius and applies the centred refinement; throws
// "inconsistent_centered_differential" when it leaves the value empty.
void enclosure_refine(IntervalEnclosure& x);

// Widens value and center by one unit in the last place of the value's largest
// magnitude (at least the smallest subnormal), then refines.
IntervalEnclosure enclosure_finalize(const Interval& value, const Interval& derivative, const Interval& center,
                                     double radius, bool centered);

IntervalEnclosure enclosure_add(const IntervalEnclosure& a, const IntervalEnclosure& b);
IntervalEnclosure enclosure_subtract(const IntervalEnclosure& a, const IntervalEnclosure& b);
// Product rule for the derivative.
IntervalEnclosure enclosure_multiply(const IntervalEnclosure& a, const IntervalEnclosure& b);
// Union of the two records' intervals, field by field, without widening.
IntervalEnclosure enclosure_hull(const IntervalEnclosure& a, const IntervalEnclosure& b);

}  // namespace tavrin::native
