// Reads a Chebyshev segment payload (SPK types 2 and 3, PCK type 2) from an
// arbitrary file at caller-chosen addresses, then builds a segment evaluator
// from it and evaluates it at the coverage ends and at a chosen epoch, as the
// kernel handles do with the payloads they read.
//
// Input: as in segment_payload_input.hpp, with these flags:
//   bit 1 descending order, bit 2 type 3 (else type 2),
//   bit 3 data type taken from the raw byte

#include <cstdint>
#include <stdexcept>

#include "kernels/spk_chebyshev_payload.hpp"
#include "segment_payload_input.hpp"

using namespace tavrin::native;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = tavrin::fuzz::split_segment_payload_input(data, size);
    if (!input) {
        return 0;
    }
    const CoefficientOrder order = (input->flags & 2) ? CoefficientOrder::descending : CoefficientOrder::ascending;
    const std::int64_t data_type = (input->flags & 8) ? input->raw_byte : ((input->flags & 4) ? 3 : 2);

    tavrin::fuzz::MemoryStream in(input->file, input->file_size);
    tavrin::fuzz::AllocationGuard guard(input->file_size);

    SpkChebyshevPayload payload;
    try {
        payload = read_spk_chebyshev_payload(in, input->start_i, input->end_i, input->little_endian(), data_type,
                                             order);
    } catch (const std::runtime_error&) {
        return 0;
    }
    const auto expected = static_cast<std::uint64_t>(payload.record_count) *
                          static_cast<std::uint64_t>(payload.component_count) *
                          static_cast<std::uint64_t>(payload.coefficient_count);
    if (payload.coefficients.size() != expected ||
        static_cast<std::uint64_t>(payload.record_count) * static_cast<std::uint64_t>(payload.record_size) * 8 >
            input->file_size) {
        tavrin::fuzz::invariant_failed("payload dimensions disagree with the coefficients or the file");
    }

    std::shared_ptr<SpkSegmentEvaluator> evaluator;
    try {
        evaluator = SpkSegmentEvaluator::from_chebyshev(static_cast<std::int32_t>(data_type), input->coverage_start,
                                                        input->coverage_end, std::move(payload), order);
    } catch (const std::invalid_argument&) {
        return 0;
    }
    tavrin::fuzz::evaluate_segment(*evaluator, *input);
    try {
        (void)evaluator->chebyshev_records(0, 1);
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
