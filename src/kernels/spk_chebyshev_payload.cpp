#include "kernels/spk_chebyshev_payload.hpp"

#include <stdexcept>

#include "kernels/binary_file.hpp"
#include "kernels/byte_order.hpp"
#include "kernels/daf_words.hpp"

namespace tavrin::native {

namespace {

constexpr const char* kBadSizing = "invalid SPK record sizing in segment payload";

}  // namespace

SpkChebyshevPayload read_spk_chebyshev_payload(std::istream& in, std::int64_t start_i, std::int64_t end_i,
                                               bool little_endian, std::int64_t data_type,
                                               CoefficientOrder order) {
    SpkChebyshevPayload p;
    if (data_type == 2) {
        p.component_count = 3;
    } else if (data_type == 3) {
        p.component_count = 6;
    } else {
        throw std::runtime_error("only SPK type 2 and type 3 payloads are supported");
    }

    const auto size = stream_size(in);
    if (!size) {
        throw std::runtime_error("failed to seek SPK segment metadata");
    }
    // INIT, INTLEN, RSIZE and N are the last four doubles of the array.
    const std::int64_t metadata_address = end_i < 4 ? 0 : end_i - 3;
    const auto metadata = read_daf_words(in, *size, metadata_address, 4, "failed to seek SPK segment metadata",
                                         "failed to read SPK segment metadata");
    p.init = load_f64(metadata.data(), little_endian);
    p.intlen = load_f64(metadata.data() + 8, little_endian);
    const auto rsize = truncate_to_int32(load_f64(metadata.data() + 16, little_endian));
    const auto n = truncate_to_int32(load_f64(metadata.data() + 24, little_endian));
    if (!rsize || !n || *rsize <= 2 || *n <= 0) {
        throw std::runtime_error(kBadSizing);
    }
    p.record_size = *rsize;
    p.record_count = *n;
    p.coefficient_count = (p.record_size - 2) / p.component_count;
    if (p.coefficient_count < 1) {
        throw std::runtime_error("invalid SPK coefficient count in segment payload");
    }

    // The records and the four trailing numbers fill the array exactly; counts
    // that claim more (or fewer) records than the descriptor bounds hold are
    // refused before anything is allocated for them.
    const std::int64_t stored = static_cast<std::int64_t>(p.record_count) * p.record_size;
    if (start_i != end_i + 1 - (stored + 4)) {
        throw std::runtime_error(kBadSizing);
    }
    const auto block = read_daf_words(in, *size, start_i, static_cast<std::uint64_t>(stored),
                                      "failed to seek SPK coefficient payload",
                                      "failed to read SPK coefficient payload");

    const std::size_t records = static_cast<std::size_t>(p.record_count);
    const std::size_t rsz = static_cast<std::size_t>(p.record_size);
    const std::size_t components = static_cast<std::size_t>(p.component_count);
    const std::size_t k_count = static_cast<std::size_t>(p.coefficient_count);
    p.coefficients.resize(records * components * k_count);
    for (std::size_t i = 0; i < records; ++i) {
        for (std::size_t j = 0; j < components; ++j) {
            const unsigned char* src = block.data() + 8 * (i * rsz + 2 + j * k_count);
            double* dst = p.coefficients.data() + k_count * (i * components + j);
            for (std::size_t k = 0; k < k_count; ++k) {
                const double c = load_f64(src + 8 * k, little_endian);
                dst[order == CoefficientOrder::ascending ? k : k_count - 1 - k] = c;
            }
        }
    }
    return p;
}

SpkChebyshevPayload read_spk_chebyshev_payload_file(const std::string& path, std::int64_t start_i,
                                                    std::int64_t end_i, bool little_endian,
                                                    std::int64_t data_type, CoefficientOrder order) {
    std::ifstream in = open_binary_file(path, "unable to open DAF file");
    return read_spk_chebyshev_payload(in, start_i, end_i, little_endian, data_type, order);
}

}  // namespace tavrin::native
