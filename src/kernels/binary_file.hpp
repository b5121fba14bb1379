#pragma once

#include <cstdint>
#include <fstream>
#include <istream>
#include <optional>
#include <string>

namespace tavrin::native {

// Total size in bytes of a seekable stream, or nothing when it cannot be
// positioned. The read position is restored.
std::optional<std::uint64_t> stream_size(std::istream& in);

// Opens a regular file for binary reading; throws std::runtime_error with
// `failure_message` when the path cannot be opened or is not a regular file.
std::ifstream open_binary_file(const std::string& path, const char* failure_message);

}  // namespace tavrin::native
