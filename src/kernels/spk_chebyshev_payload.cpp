/*
 * Reads Chebyshev segments (SPK types 2 and 3) from a DAF stream. read_spk_chebyshev_payload picks
 * the component count from the data type and reads the four trailing doubles.
 * decode_chebyshev_layout then checks them against the descriptor bounds. Only after that are
 * exactly N * RSIZE words read from start_i and handed to decode_chebyshev_records, which drops
 * MID and RADIUS and stores the series in the requested order. The path variant only opens the
 * stream first.
 */
#include "kernels/spk_chebyshev_payload.hpp"

#include <stdexcept>

#include "kernels/binary_file.hpp"
#include "kernels/byte_order.hpp"
#include "kernels/daf_words.hpp"

namespace tavrin::native {

namespace {

constexpr const char* kBadSizing = "invalid SPK record sizing in segment payload";

}  // namespace

std::int32_t chebyshev_component_count(std::int64_t data_type) {
    if (data_type == 2) {
        return 3;
    }
    if (data_type == 3) {
        return 6;
    }
    throw std::runtime_error("only SPK type 2 and type 3 payloads are supported");
}

SpkChebyshevLayout decode_chebyshev_layout(const unsigned char* metadata, bool little_endian,
                                           std::int32_t component_count, std::int64_t start_i, std::int64_t end_i) {
    SpkChebyshevLayout layout;
    layout.component_count = component_count;
    layout.init = load_f64(metadata, little_endian);
    layout.intlen = load_f64(metadata + 8, little_endian);
    const auto rsize = truncate_to_int32(load_f64(metadata + 16, little_endian));
    const auto n = truncate_to_int32(load_f64(metadata + 24, little_endian));
    // An empty result from either conversion is refused, as is RSIZE of 2 or less (no room past
    // MID and RADIUS) or N below 1.
    if (!rsize || !n || *rsize <= 2 || *n <= 0) {
        throw std::runtime_error(kBadSizing);
    }
    layout.record_size = *rsize;
    layout.record_count = *n;
    // Integer division drops leftover doubles: type 2 with RSIZE 41 gives (41 - 2) / 3 = 13; type
    // 3 with RSIZE 3 gives 1 / 6 = 0 and is refused below.
    layout.coefficient_count = (layout.record_size - 2) / component_count;
    if (layout.coefficient_count < 1) {
        throw std::runtime_error("invalid SPK coefficient count in segment payload");
    }
    // The records and the four trailing numbers fill the array exactly; counts
    // that claim more (or fewer) records than the descriptor bounds hold are
    // refused before anything is allocated for them.
    const std::int64_t stored = static_cast<std::int64_t>(layout.record_count) * layout.record_size;
    // E.g. N = 10 and RSIZE = 41 store 410 words, so start_i must equal end_i - 413.
    if (start_i != end_i + 1 - (stored + 4)) {
        throw std::runtime_error(kBadSizing);
    }
    return layout;
}

void decode_chebyshev_records(const unsigned char* records, std::size_t record_count,
                              const SpkChebyshevLayout& layout, bool little_endian, CoefficientOrder order,
                              double* out) {
    const std::size_t rsz = static_cast<std::size_t>(layout.record_size);
    const std::size_t components = static_cast<std::size_t>(layout.component_count);
    const std::size_t k_count = static_cast<std::size_t>(layout.coefficient_count);
    for (std::size_t i = 0; i < record_count; ++i) {
        for (std::size_t j = 0; j < components; ++j) {
            // Each double is 8 bytes; record i starts at word i * rsz, and its two leading words
            // are skipped before component j's K coefficients.
            const unsigned char* src = records + 8 * (i * rsz + 2 + j * k_count);
            // The output has no MID or RADIUS, so records are packed at components * K doubles
            // each.
            double* dst = out + k_count * (i * components + j);
            for (std::size_t k = 0; k < k_count; ++k) {
                const double c = load_f64(src + 8 * k, little_endian);
                // Descending order reverses each series: with K = 4, stored c0..c3 land as c3, c2,
                // c1, c0.
                dst[order == CoefficientOrder::ascending ? k : k_count - 1 - k] = c;
            }
        }
    }
}

SpkChebyshevPayload read_spk_chebyshev_payload(std::istream& in, std::int64_t start_i, std::int64_t end_i,
                                               bool little_endian, std::int64_t data_type,
                                               CoefficientOrder order) {
    const std::int32_t components = chebyshev_component_count(data_type);
    const auto size = stream_size(in);
    if (!size) {
        throw std::runtime_error("failed to seek SPK segment metadata");
    }
    // INIT, INTLEN, RSIZE and N are the last four doubles of the array.
    const std::int64_t metadata_address = end_i < 4 ? 0 : end_i - 3;
    const auto metadata = read_daf_words(in, *size, metadata_address, 4, "failed to seek SPK segment metadata",
                                         "failed to read SPK segment metadata");
    SpkChebyshevPayload p;
    // Only the layout base is assigned here; coefficients stays empty until the records are
    // decoded.
    static_cast<SpkChebyshevLayout&>(p) = decode_chebyshev_layout(metadata.data(), little_endian, components,
                                                                  start_i, end_i);
    // Both factors are positive int32 values, so the 64-bit product cannot overflow, and the
    // bounds check has already tied it to the descriptor.
    const std::uint64_t stored = static_cast<std::uint64_t>(p.record_count) * static_cast<std::uint64_t>(p.record_size);
    const auto block = read_daf_words(in, *size, start_i, stored, "failed to seek SPK coefficient payload",
                                      "failed to read SPK coefficient payload");
    p.coefficients.resize(static_cast<std::size_t>(p.record_count) * static_cast<std::size_t>(p.component_count) *
                          static_cast<std::size_t>(p.coefficient_count));
    decode_chebyshev_records(block.data(), static_cast<std::size_t>(p.record_count), p, little_endian, order,
                             p.coefficients.data());
    return p;
}

SpkChebyshevPayload read_spk_chebyshev_payload_file(const std::string& path, std::int64_t start_i,
                                                    std::int64_t end_i, bool little_endian,
                                                    std::int64_t data_type, CoefficientOrder order) {
    std::ifstream in = open_binary_file(path, "unable to open DAF file");
    return read_spk_chebyshev_payload(in, start_i, end_i, little_endian, data_type, order);
}

}  // namespace tavrin::native
