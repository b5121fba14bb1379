/*
 * Decodes fixed-width integers and IEEE doubles from raw bytes in either byte order. memcpy avoids
 * unaligned access, and the bytes are swapped only when the file's order differs from the host's.
 */
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace tavrin::native {

// Decoding of 32-bit integers and IEEE doubles stored in a file's byte order.

inline std::uint32_t load_u32(const unsigned char* p, bool little_endian) {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    if (little_endian != (std::endian::native == std::endian::little)) {
        v = __builtin_bswap32(v);
    }
    return v;
}

inline std::int32_t load_i32(const unsigned char* p, bool little_endian) {
    // Reinterprets the same 32 bits as signed, so bytes that decode to 0xFFFFFFFF read as -1.
    return static_cast<std::int32_t>(load_u32(p, little_endian));
}

inline double load_f64(const unsigned char* p, bool little_endian) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if (little_endian != (std::endian::native == std::endian::little)) {
        v = __builtin_bswap64(v);
    }
    return std::bit_cast<double>(v);
}

}  // namespace tavrin::native
