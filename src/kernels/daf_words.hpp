#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <vector>

namespace tavrin::native {

// Truncates a count stored as a double toward zero, or nothing when the value
// is not finite or lies outside the int32 range.
std::optional<std::int32_t> truncate_to_int32(double value);

// Reads `word_count` consecutive doubles (raw bytes, file byte order) starting
// at the 1-based DAF address `address` of a stream of `file_size` bytes. The
// span is checked against the file size before anything is allocated or read:
// an address before the start of the file fails with `seek_failure`, a span
// that reaches past the end of the file with `read_failure`.
std::vector<unsigned char> read_daf_words(std::istream& in, std::uint64_t file_size, std::int64_t address,
                                          std::uint64_t word_count, const char* seek_failure,
                                          const char* read_failure);

}  // namespace tavrin::native
