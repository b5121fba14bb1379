#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace tavrin::native {

// The discrete states of one SPK type-13 segment in memory.
struct SpkType13Payload {
    std::int32_t count = 0;   // N
    // The number of interpolation nodes: the stored window slot, truncated
    // toward zero, plus one.
    std::int32_t window = 0;
    // 6N doubles, component-major: element k*N + j is component k
    // (x, y, z in km, vx, vy, vz in km/s) of state j.
    std::vector<double> states;
    std::vector<double> epochs_seconds;  // N epochs as stored: TDB seconds past J2000
};

// Reads the type-13 segment stored at the 1-based DAF addresses
// [start_i, end_i] of a seekable binary stream. The payload span is checked
// against the stream's size before anything is allocated; a window above 1000
// nodes, in a segment whose length matches its count, is refused as invalid
// sizing.
SpkType13Payload read_spk_type13_payload(std::istream& in, std::int64_t start_i, std::int64_t end_i,
                                         bool little_endian);

// Opens `path` for binary reading ("unable to open DAF file") and reads the
// segment as above; the file is closed on every exit path.
SpkType13Payload read_spk_type13_payload_file(const std::string& path, std::int64_t start_i, std::int64_t end_i,
                                              bool little_endian);

}  // namespace tavrin::native
