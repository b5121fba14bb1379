#include "kernels/spk_type13_payload.hpp"

#include <stdexcept>

#include "kernels/binary_file.hpp"
#include "kernels/byte_order.hpp"
#include "kernels/daf_words.hpp"

namespace tavrin::native {

namespace {

// Every evaluation of a type-13 segment costs O(W^2) in the node count W.
// Type-13 writers produce windows of at most 14 nodes (degree 27), and the
// bound keeps one evaluation within milliseconds: a damaged window slot as
// large as the state count of a big file would make each evaluation run for
// minutes.
constexpr std::int32_t kMaxWindow = 1000;

}  // namespace

SpkType13Payload read_spk_type13_payload(std::istream& in, std::int64_t start_i, std::int64_t end_i,
                                         bool little_endian) {
    const auto size = stream_size(in);
    if (!size) {
        throw std::runtime_error("failed to seek SPK type 13 trailer");
    }
    // The window slot and N are the last two doubles of the array. The slot
    // holds the node count minus one (a degree-d segment interpolates over
    // (d + 1) / 2 nodes and stores (d - 1) / 2).
    const std::int64_t trailer_address = end_i < 2 ? 0 : end_i - 1;
    const auto trailer = read_daf_words(in, *size, trailer_address, 2, "failed to seek SPK type 13 trailer",
                                        "failed to read SPK type 13 trailer");
    const auto slot = truncate_to_int32(load_f64(trailer.data(), little_endian));
    const auto n = truncate_to_int32(load_f64(trailer.data() + 8, little_endian));
    if (!slot || !n || *slot < 0 || *n <= 0) {
        throw std::runtime_error("invalid SPK type 13 payload sizing");
    }

    // N states of six doubles, N epochs, the epoch directory (one entry per
    // hundred epochs after the first hundred), the window value and N.
    const std::int64_t count = *n;
    const std::int64_t span = 7 * count + (count - 1) / 100 + 1;
    if (start_i != end_i - span) {
        throw std::runtime_error("SPK type 13 payload length does not match descriptor bounds");
    }
    // Counted in nodes: slot + 1 > kMaxWindow.
    if (*slot >= kMaxWindow) {
        throw std::runtime_error("invalid SPK type 13 payload sizing");
    }
    const auto block = read_daf_words(in, *size, start_i, static_cast<std::uint64_t>(7 * count),
                                      "failed to seek SPK type 13 payload", "failed to read SPK type 13 payload");

    SpkType13Payload p;
    p.count = *n;
    p.window = *slot + 1;
    const std::size_t states = static_cast<std::size_t>(count);
    p.states.resize(6 * states);
    p.epochs_seconds.resize(states);
    for (std::size_t j = 0; j < states; ++j) {
        for (std::size_t k = 0; k < 6; ++k) {
            p.states[k * states + j] = load_f64(block.data() + 8 * (6 * j + k), little_endian);
        }
        p.epochs_seconds[j] = load_f64(block.data() + 8 * (6 * states + j), little_endian);
    }
    return p;
}

SpkType13Payload read_spk_type13_payload_file(const std::string& path, std::int64_t start_i, std::int64_t end_i,
                                              bool little_endian) {
    std::ifstream in = open_binary_file(path, "unable to open DAF file");
    return read_spk_type13_payload(in, start_i, end_i, little_endian);
}

}  // namespace tavrin::native
