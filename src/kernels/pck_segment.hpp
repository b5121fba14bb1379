#pragma once

#include <cstdint>
#include <string>

#include "kernels/daf_catalog.hpp"

namespace tavrin::native {

// One binary PCK segment, read from a summary with ND = 2 and NI = 5: the
// orientation of a body-fixed frame relative to an inertial frame over
// [start_et, end_et] (TDB seconds past J2000).
struct PckSegment {
    std::string name;  // raw bytes, blanks trimmed on both sides
    double start_et = 0.0;
    double end_et = 0.0;
    std::int32_t frame_class_id = 0;  // body-fixed frame class ID
    std::int32_t frame = 0;           // inertial reference frame (1 is J2000)
    std::int32_t data_type = 0;
    std::int32_t start_i = 0;  // first and last 1-based DAF addresses of the array
    std::int32_t end_i = 0;
};

// Builds the segment of one summary. The summary must hold exactly 2 doubles
// and 5 integers ("PCK summary requires ND=2 and NI=5"); its coverage must be
// finite and ordered and its addresses 1 <= start_i <= end_i ("PCK descriptor
// metadata is invalid"). Data type and frame are not judged here.
PckSegment pck_segment_from_summary(const DafSummary& summary);

}  // namespace tavrin::native
