/*
 * Encloses a Chebyshev series and its derivative by running the Clenshaw recurrence in
 * interval-enclosure arithmetic. The argument record is unpacked and refined first. Each
 * add-subtract step is taken in both associations and their hull is kept, so the result covers
 * either rounding order.
 */
#include "interval/chebyshev_enclosure.hpp"

#include <cmath>
#include <cstddef>
#include <stdexcept>

#include "interval/arithmetic_model.hpp"

namespace tavrin::native {

namespace {

// The hull of ((c + s) - r) and (c + (s - r)); the right-associated form is
// computed first.
IntervalEnclosure both_associations(const IntervalEnclosure& c, const IntervalEnclosure& s,
                                    const IntervalEnclosure& r) {
    const IntervalEnclosure right = enclosure_add(c, enclosure_subtract(s, r));
    const IntervalEnclosure left = enclosure_subtract(enclosure_add(c, s), r);
    return enclosure_hull(left, right);
}

// Unpacks seven numbers, checking center, derivative and value in that order. enclosure_refine
// then checks the radius and, for a centered argument, narrows the value.
IntervalEnclosure argument_enclosure(const EnclosureRecord& argument, bool centered) {
    IntervalEnclosure x;
    x.center = {argument[4], argument[5]};
    check_interval(x.center);
    x.derivative = {argument[2], argument[3]};
    check_interval(x.derivative);
    x.value = {argument[0], argument[1]};
    check_interval(x.value);
    x.radius = argument[6];
    x.centered = centered;
    enclosure_refine(x);
    return x;
}

}  // namespace

ChebyshevEnclosure marriage_chebyshev_enclosure(const std::vector<double>& coefficients,
                                                const EnclosureRecord& argument, bool centered) {
    require_marriage_arithmetic_model();
    if (coefficients.empty()) {
        throw std::invalid_argument("nonempty Chebyshev coefficients required");
    }
    for (const double c : coefficients) {
        if (!std::isfinite(c)) {
            throw std::invalid_argument("finite Chebyshev coefficients required");
        }
    }
    const IntervalEnclosure x = argument_enclosure(argument, centered);

    const IntervalEnclosure two = enclosure_constant(2.0);
    const IntervalEnclosure two_x = enclosure_multiply(two, x);
    // b: the series recurrence; d: its derivative with respect to x.
    IntervalEnclosure b1 = enclosure_constant(0.0);
    IntervalEnclosure b2 = b1;
    IntervalEnclosure d1 = b1;
    IntervalEnclosure d2 = b1;
    // Runs b_k = c_k + 2x b_{k+1} - b_{k+2} and d_k = 2 b_{k+1} + 2x d_{k+1} - d_{k+2} from the
    // top coefficient down to k = 1. With one coefficient k starts at 0 and the loop is skipped.
    for (std::size_t k = coefficients.size() - 1; k >= 1; --k) {
        const IntervalEnclosure p = enclosure_multiply(two_x, d1);
        const IntervalEnclosure q = enclosure_multiply(two, b1);
        const IntervalEnclosure d = both_associations(q, p, d2);
        const IntervalEnclosure s = enclosure_multiply(two_x, b1);
        const IntervalEnclosure c = enclosure_constant(coefficients[k]);
        const IntervalEnclosure b = both_associations(c, s, b2);
        d2 = d1;
        d1 = d;
        b2 = b1;
        b1 = b;
    }
    ChebyshevEnclosure out;
    const IntervalEnclosure s = enclosure_multiply(x, b1);
    const IntervalEnclosure c0 = enclosure_constant(coefficients[0]);
    // value = c0 + x b1 - b2 and derivative = b1 + x d1 - d2. For coefficients {c0, c1} the loop
    // leaves b1 = c1 and b2 = d1 = d2 = 0, which gives c0 + c1 x and c1.
    out.value = both_associations(c0, s, b2);
    const IntervalEnclosure t = enclosure_multiply(x, d1);
    out.derivative = both_associations(b1, t, d2);
    return out;
}

EnclosureRecord enclosure_record(const IntervalEnclosure& x) {
    return {x.value.lo, x.value.hi, x.derivative.lo, x.derivative.hi, x.center.lo, x.center.hi, x.radius};
}

}  // namespace tavrin::native
