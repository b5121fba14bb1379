#pragma once

// The input layout shared by the two segment-payload harnesses, and the
// evaluation both run on the evaluator they build.
//
// Input: a 64-byte header, then the file.
//   0  start_i (int64)          8  end_i (int64)
//   16 coverage start (JD)      24 coverage end (JD)
//   32 epoch (JD)               40 second epoch part (days)
//   48 flags (bit 0: little-endian; the other bits are the harness's own)
//   49 a raw byte the harness may use

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>

#include "evaluators/spk_segment_evaluator.hpp"
#include "fuzz_support.hpp"

namespace tavrin::fuzz {

struct SegmentPayloadInput {
    std::int64_t start_i;
    std::int64_t end_i;
    double coverage_start;
    double coverage_end;
    double epoch;
    double epoch2;
    std::uint8_t flags;
    std::uint8_t raw_byte;
    const std::uint8_t* file;
    std::size_t file_size;

    bool little_endian() const { return flags & 1; }
};

inline std::optional<SegmentPayloadInput> split_segment_payload_input(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kHeader = 64;
    if (size < kHeader) {
        return std::nullopt;
    }
    FieldReader header(data, kHeader);
    SegmentPayloadInput input{};
    input.start_i = header.take<std::int64_t>();
    input.end_i = header.take<std::int64_t>();
    input.coverage_start = header.take<double>();
    input.coverage_end = header.take<double>();
    input.epoch = header.take<double>();
    input.epoch2 = header.take<double>();
    input.flags = header.take<std::uint8_t>();
    input.raw_byte = header.take<std::uint8_t>();
    input.file = data + kHeader;
    input.file_size = size - kHeader;
    return input;
}

// Evaluates where the kernel handles do: both coverage ends, a two-part epoch
// spanning the coverage, and the chosen epoch. Out-of-coverage refusals are
// expected; anything else escapes and is a finding.
inline void evaluate_segment(const native::SpkSegmentEvaluator& evaluator, const SegmentPayloadInput& input) {
    const double epochs[][2] = {{input.coverage_start, 0.0},
                                {input.coverage_end, 0.0},
                                {input.coverage_start, input.coverage_end - input.coverage_start},
                                {input.epoch, input.epoch2}};
    for (const auto& epoch : epochs) {
        try {
            native::Vec3 p;
            native::Vec3 v;
            evaluator.position_and_velocity(epoch[0], epoch[1], p, v);
            (void)evaluator.position(epoch[0], epoch[1]);
        } catch (const std::invalid_argument&) {
        }
    }
}

}  // namespace tavrin::fuzz
