#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "kernels/coefficient_order.hpp"

namespace tavrin::native {

// The records of one Chebyshev segment (SPK types 2 and 3, PCK type 2) in
// memory. Record i covers [init + i*intlen, init + (i+1)*intlen]; the file's
// own MID and RADIUS are not kept.
struct SpkChebyshevPayload {
    double init = 0.0;    // seconds past J2000 TDB
    double intlen = 0.0;  // seconds
    std::int32_t record_size = 0;
    std::int32_t record_count = 0;
    std::int32_t component_count = 0;    // 3 for type 2, 6 for type 3
    std::int32_t coefficient_count = 0;  // K
    // record_count * component_count * K doubles: record-major, then
    // component, then coefficient in the order requested from the reader.
    std::vector<double> coefficients;
};

// Reads the Chebyshev segment stored at the 1-based DAF addresses
// [start_i, end_i] of a seekable binary stream. The record area must fill the
// array exactly (N * RSIZE + 4 = end_i - start_i + 1), and every read is
// checked against the stream's size before anything is allocated.
SpkChebyshevPayload read_spk_chebyshev_payload(std::istream& in, std::int64_t start_i, std::int64_t end_i,
                                               bool little_endian, std::int64_t data_type,
                                               CoefficientOrder order);

// Opens `path` for binary reading ("unable to open DAF file") and reads the
// segment as above; the file is closed on every exit path.
SpkChebyshevPayload read_spk_chebyshev_payload_file(const std::string& path, std::int64_t start_i,
                                                    std::int64_t end_i, bool little_endian,
                                                    std::int64_t data_type, CoefficientOrder order);

}  // namespace tavrin::native
