// Reads a type-13 segment payload from an arbitrary file at caller-chosen
// addresses, builds a segment evaluator from it and interpolates at the
// coverage ends and at a chosen epoch.
//
// Input: a 64-byte header, then the file.
//   0  start_i (int64)          8  end_i (int64)
//   16 coverage start (JD)      24 coverage end (JD)
//   32 epoch (JD)               40 second epoch part (days)
//   48 flags: bit 0 little-endian

#include <cstdint>
#include <stdexcept>

#include "evaluators/spk_segment_evaluator.hpp"
#include "fuzz_support.hpp"
#include "kernels/spk_type13_payload.hpp"

using namespace tavrin::native;

namespace {

constexpr std::size_t kHeader = 64;

void evaluate(const SpkSegmentEvaluator& evaluator, double jd, double jd2) {
    try {
        Vec3 p;
        Vec3 v;
        evaluator.position_and_velocity(jd, jd2, p, v);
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
    const bool little_endian = flags & 1;

    const std::uint8_t* file = data + kHeader;
    const std::size_t file_size = size - kHeader;
    tavrin::fuzz::MemoryStream in(file, file_size);
    tavrin::fuzz::AllocationGuard guard(file_size);

    SpkType13Payload payload;
    try {
        payload = read_spk_type13_payload(in, start_i, end_i, little_endian);
    } catch (const std::runtime_error&) {
        return 0;
    }
    const auto n = static_cast<std::uint64_t>(payload.count);
    if (payload.count <= 0 || payload.window <= 0 || payload.states.size() != 6 * n ||
        payload.epochs_jd.size() != n || 56 * n > file_size) {
        tavrin::fuzz::invariant_failed("type-13 payload dimensions disagree with the count or the file");
    }

    std::shared_ptr<SpkSegmentEvaluator> evaluator;
    try {
        evaluator = SpkSegmentEvaluator::from_type13(coverage_start, coverage_end, std::move(payload));
    } catch (const std::invalid_argument&) {
        return 0;
    }
    evaluate(*evaluator, coverage_start, 0.0);
    evaluate(*evaluator, coverage_end, 0.0);
    evaluate(*evaluator, epoch, epoch2);
    return 0;
}
