// Reads a Chebyshev segment payload (SPK types 2 and 3, PCK type 2) from an
// arbitrary file at caller-chosen addresses, then builds a segment evaluator
// from it and evaluates it at the coverage ends and at a chosen epoch, as the
// kernel handles do with the payloads they read.
//
// Input: a 64-byte header, then the file.
//   0  start_i (int64)          8  end_i (int64)
//   16 coverage start (JD)      24 coverage end (JD)
//   32 epoch (JD)               40 second epoch part (days)
//   48 flags: bit 0 little-endian, bit 1 descending order,
//      bit 2 type 3 (else type 2), bit 3 data type taken raw from byte 49

#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "evaluators/spk_segment_evaluator.hpp"
#include "fuzz_support.hpp"
#include "kernels/spk_chebyshev_payload.hpp"

using namespace tavrin::native;

namespace {

constexpr std::size_t kHeader = 64;

void evaluate(const SpkSegmentEvaluator& evaluator, double jd, double jd2) {
    try {
        Vec3 p;
        Vec3 v;
        evaluator.position_and_velocity(jd, jd2, p, v);
        (void)evaluator.position(jd, jd2);
    } catch (const std::invalid_argument&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kHeader) {
        return 0;
    }
    tavrin::fuzz::FieldReader header(data, kHeader);
    const auto start_i = header.take<std::int64_t>();
    const auto end_i = header.take<std::int64_t>();
    const auto coverage_start = header.take<double>();
    const auto coverage_end = header.take<double>();
    const auto epoch = header.take<double>();
    const auto epoch2 = header.take<double>();
    const auto flags = header.take<std::uint8_t>();
    const auto raw_type = header.take<std::uint8_t>();

    const bool little_endian = flags & 1;
    const CoefficientOrder order = (flags & 2) ? CoefficientOrder::descending : CoefficientOrder::ascending;
    const std::int64_t data_type = (flags & 8) ? raw_type : ((flags & 4) ? 3 : 2);

    const std::uint8_t* file = data + kHeader;
    const std::size_t file_size = size - kHeader;
    tavrin::fuzz::MemoryStream in(file, file_size);
    tavrin::fuzz::AllocationGuard guard(file_size);

    SpkChebyshevPayload payload;
    try {
        payload = read_spk_chebyshev_payload(in, start_i, end_i, little_endian, data_type, order);
    } catch (const std::runtime_error&) {
        return 0;
    }
    const auto expected = static_cast<std::uint64_t>(payload.record_count) *
                          static_cast<std::uint64_t>(payload.component_count) *
                          static_cast<std::uint64_t>(payload.coefficient_count);
    if (payload.coefficients.size() != expected ||
        static_cast<std::uint64_t>(payload.record_count) * static_cast<std::uint64_t>(payload.record_size) * 8 >
            file_size) {
        tavrin::fuzz::invariant_failed("payload dimensions disagree with the coefficients or the file");
    }

    std::shared_ptr<SpkSegmentEvaluator> evaluator;
    try {
        evaluator = SpkSegmentEvaluator::from_chebyshev(static_cast<std::int32_t>(data_type), coverage_start,
                                                        coverage_end, std::move(payload), order);
    } catch (const std::invalid_argument&) {
        return 0;
    }
    evaluate(*evaluator, coverage_start, 0.0);
    evaluate(*evaluator, coverage_end, 0.0);
    evaluate(*evaluator, coverage_start, coverage_end - coverage_start);
    evaluate(*evaluator, epoch, epoch2);
    try {
        (void)evaluator->chebyshev_records(0, 1);
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
