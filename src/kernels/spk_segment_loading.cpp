/*
 * Finds a segment's coverage in a DAF catalogue and builds an uncached evaluator for it.
 * load_spk_segment_evaluator reads the catalogue from the path and looks up the segment's
 * coverage. It then opens the file again to read the payload in the form its data type needs.
 */
#include "kernels/spk_segment_loading.hpp"

#include <cmath>
#include <stdexcept>

namespace tavrin::native {

SegmentCoverage find_segment_coverage(const DafCatalog& catalog, const SegmentKey& key) {
    for (const DafSummary& summary : catalog.summaries) {
        const SpkDescriptor& d = summary.spk;
        if (d.start_i == key.start_i && d.end_i == key.end_i && d.data_type == key.data_type) {
            // Seconds past J2000 become Julian dates by dividing by 86400 and adding 2451545.0;
            // e.g. 43200 s gives 2451545.5.
            const SegmentCoverage coverage{d.start_et / 86400.0 + 2451545.0, d.end_et / 86400.0 + 2451545.0,
                                           d.start_et, d.end_et};
            // A NaN or infinite descriptor value carries through to the dates and fails here;
            // equal start and end pass.
            if (!std::isfinite(coverage.start) || !std::isfinite(coverage.end) || coverage.start > coverage.end) {
                throw std::invalid_argument("SPK descriptor coverage is invalid");
            }
            return coverage;
        }
    }
    throw std::invalid_argument("SPK segment payload has no matching descriptor coverage");
}

std::shared_ptr<SpkSegmentEvaluator> load_spk_segment_evaluator(const std::string& path, std::int64_t start_i,
                                                                std::int64_t end_i, bool little_endian,
                                                                std::int64_t data_type) {
    const DafCatalog catalog = read_daf_catalog_file(path);
    const SegmentCoverage coverage = find_segment_coverage(catalog, {start_i, end_i, data_type});
    // Other types than 2, 3 and 13 are refused by chebyshev_component_count inside the payload
    // reader.
    if (data_type == 13) {
        return SpkSegmentEvaluator::from_type13(coverage.start_et, coverage.end_et,
                                                read_spk_type13_payload_file(path, start_i, end_i, little_endian));
    }
    // The same descending order is passed to reader and evaluator, so the stored layout and its
    // interpretation agree.
    SpkChebyshevPayload payload = read_spk_chebyshev_payload_file(path, start_i, end_i, little_endian, data_type,
                                                                  CoefficientOrder::descending);
    return SpkSegmentEvaluator::from_chebyshev(static_cast<std::int32_t>(data_type), coverage.start, coverage.end,
                                               std::move(payload), CoefficientOrder::descending);
}

}  // namespace tavrin::native
