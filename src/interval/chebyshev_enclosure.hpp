#pragma once

// Rigorous enclosures of a Chebyshev series sum c(k) T_k(x) and of its
// derivative over an argument that is itself an interval enclosure, by the
// Clenshaw recurrence run in a fixed order of outward-rounded record
// operations. Wherever two association orders of a sum are possible, both are
// computed and their hull is kept.

#include <array>
#include <vector>

#include "interval/interval_enclosure.hpp"

namespace tavrin::native {

// An argument record as seven numbers: value lo, value hi, derivative lo,
// derivative hi, center lo, center hi, radius.
using EnclosureRecord = std::array<double, 7>;

struct ChebyshevEnclosure {
    IntervalEnclosure value;
    IntervalEnclosure derivative;
};

// c(0) is the constant term (not halved). Checks, in order: the
// floating-point environment (round to nearest, gradual underflow), a
// nonempty list of finite coefficients, then the argument's center,
// derivative and value intervals and its radius. All failures are
// std::invalid_argument with fixed messages.
ChebyshevEnclosure marriage_chebyshev_enclosure(const std::vector<double>& coefficients,
                                                const EnclosureRecord& argument, bool centered);

// The seven numbers of a record, in the order of EnclosureRecord.
EnclosureRecord enclosure_record(const IntervalEnclosure& x);

}  // namespace tavrin::native
