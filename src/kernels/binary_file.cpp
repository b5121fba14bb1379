/*
 * Implements the two file helpers. stream_size measures a stream by seeking to its end and then
 * back to where it was. open_binary_file refuses anything that is not a regular file before
 * opening it in binary mode.
 */
#include "kernels/binary_file.hpp"

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace tavrin::native {

std::optional<std::uint64_t> stream_size(std::istream& in) {
    // Clears any leftover eof or fail flags first, so a stream that has already read to its end
    // can still be told and seeked.
    in.clear();
    const std::streampos here = in.tellg();
    if (here == std::streampos(-1) || !in.seekg(0, std::ios::end)) {
        in.clear();
        return std::nullopt;
    }
    const std::streampos end = in.tellg();
    in.clear();
    in.seekg(here);
    if (end == std::streampos(-1) || !in) {
        in.clear();
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(static_cast<std::streamoff>(end));
}

std::ifstream open_binary_file(const std::string& path, const char* failure_message) {
    // A directory opens as a stream on some platforms; only regular files are kernels.
    std::error_code ec;
    // The error_code overload never throws, so a missing path or a stat failure also ends up as
    // the caller's runtime_error message.
    if (!std::filesystem::is_regular_file(path, ec)) {
        throw std::runtime_error(failure_message);
    }
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
        throw std::runtime_error(failure_message);
    }
    return in;
}

}  // namespace tavrin::native
