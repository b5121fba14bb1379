/*
 * Turns one DAF summary into a PckSegment by copying its two doubles and five integers in order,
 * then rejects descriptors whose time span or address range cannot describe a stored array.
 */
#include "kernels/pck_segment.hpp"

#include <cmath>
#include <stdexcept>

namespace tavrin::native {

PckSegment pck_segment_from_summary(const DafSummary& summary) {
    if (summary.doubles.size() != 2 || summary.ints.size() != 5) {
        throw std::runtime_error("PCK summary requires ND=2 and NI=5");
    }
    PckSegment segment;
    segment.name = summary.name;
    segment.start_et = summary.doubles[0];
    segment.end_et = summary.doubles[1];
    segment.frame_class_id = summary.ints[0];
    segment.frame = summary.ints[1];
    segment.data_type = summary.ints[2];
    segment.start_i = summary.ints[3];
    segment.end_i = summary.ints[4];
    // A zero-length span (start_et == end_et) is accepted; NaN or infinite bounds fail even if
    // ordered.
    const bool coverage_ok =
        std::isfinite(segment.start_et) && std::isfinite(segment.end_et) && segment.start_et <= segment.end_et;
    const bool addresses_ok = segment.start_i >= 1 && segment.start_i <= segment.end_i;
    if (!coverage_ok || !addresses_ok) {
        throw std::runtime_error("PCK descriptor metadata is invalid");
    }
    return segment;
}

}  // namespace tavrin::native
