// Reads a type-13 segment payload from an arbitrary file at caller-chosen
// addresses, builds a segment evaluator from it and interpolates at the
// coverage ends and at a chosen epoch.
//
// Input: as in segment_payload_input.hpp (only the byte-order flag is used).

#include <cstdint>
#include <stdexcept>

#include "kernels/spk_type13_payload.hpp"
#include "segment_payload_input.hpp"

using namespace tavrin::native;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = tavrin::fuzz::split_segment_payload_input(data, size);
    if (!input) {
        return 0;
    }
    tavrin::fuzz::MemoryStream in(input->file, input->file_size);
    tavrin::fuzz::AllocationGuard guard(input->file_size);

    SpkType13Payload payload;
    try {
        payload = read_spk_type13_payload(in, input->start_i, input->end_i, input->little_endian());
    } catch (const std::runtime_error&) {
        return 0;
    }
    const auto n = static_cast<std::uint64_t>(payload.count);
    if (payload.count <= 0 || payload.window <= 0 || payload.states.size() != 6 * n ||
        payload.epochs_seconds.size() != n || 56 * n > input->file_size) {
        tavrin::fuzz::invariant_failed("type-13 payload dimensions disagree with the count or the file");
    }

    std::shared_ptr<SpkSegmentEvaluator> evaluator;
    try {
        evaluator = SpkSegmentEvaluator::from_type13(input->coverage_start, input->coverage_end, std::move(payload));
    } catch (const std::invalid_argument&) {
        return 0;
    }
    tavrin::fuzz::evaluate_segment(*evaluator, *input);
    return 0;
}
