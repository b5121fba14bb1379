#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "evaluators/spk_segment_evaluator.hpp"
#include "kernels/daf_catalog.hpp"
#include "kernels/segment_key.hpp"

namespace tavrin::native {

// Coverage of a segment as TDB Julian dates, and as the descriptor stores
// it, in TDB seconds past J2000.
struct SegmentCoverage {
    double start = 0.0;
    double end = 0.0;
    double start_et = 0.0;
    double end_et = 0.0;
};

// The coverage of the first summary whose SPK descriptor has the key's
// addresses and data type. Throws std::invalid_argument when no descriptor
// matches or its coverage is not a finite, ordered span.
SegmentCoverage find_segment_coverage(const DafCatalog& catalog, const SegmentKey& key);

// One segment evaluator straight from a file, without caching: the
// catalogue is read, the segment found, and its payload read with the
// caller's byte order (Chebyshev coefficients kept in descending order).
std::shared_ptr<SpkSegmentEvaluator> load_spk_segment_evaluator(const std::string& path, std::int64_t start_i,
                                                                std::int64_t end_i, bool little_endian,
                                                                std::int64_t data_type);

}  // namespace tavrin::native
