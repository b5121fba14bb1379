/*
 * Converts DAF counts stored as doubles to int32, and copies spans of 8-byte words out of a
 * seekable stream after checking each span against the file size.
 */
#include "kernels/daf_words.hpp"

#include <cmath>
#include <stdexcept>

namespace tavrin::native {

namespace {

constexpr std::uint64_t kWordBytes = 8;

}  // namespace

std::optional<std::int32_t> truncate_to_int32(double value) {
    // The negated test also rejects NaN. The open bounds keep every value whose truncation fits,
    // so -2147483648.9 gives -2147483648 and 2147483648.0 gives nothing.
    if (!(value > -2147483649.0 && value < 2147483648.0)) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

std::vector<unsigned char> read_daf_words(std::istream& in, std::uint64_t file_size, std::int64_t address,
                                          std::uint64_t word_count, const char* seek_failure,
                                          const char* read_failure) {
    if (address < 1) {
        throw std::runtime_error(seek_failure);
    }
    const std::uint64_t first_word = static_cast<std::uint64_t>(address) - 1;
    const std::uint64_t file_words = file_size / kWordBytes;
    // The test never adds to first_word, so nothing wraps. With file_size 1024 (128 words) and
    // address 128, word_count 1 passes and word_count 2 fails. It also bounds word_count, so the
    // byte count below cannot overflow.
    if (first_word > file_words || word_count > file_words - first_word) {
        throw std::runtime_error(read_failure);
    }
    std::vector<unsigned char> bytes(word_count * kWordBytes);
    // Clears any eof or fail state left by an earlier read so that the seek can succeed.
    in.clear();
    if (!in.seekg(static_cast<std::streamoff>(first_word * kWordBytes), std::ios::beg)) {
        throw std::runtime_error(seek_failure);
    }
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (in.gcount() != static_cast<std::streamsize>(bytes.size())) {
        throw std::runtime_error(read_failure);
    }
    return bytes;
}

}  // namespace tavrin::native
