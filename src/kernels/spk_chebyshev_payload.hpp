#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "kernels/coefficient_order.hpp"

namespace tavrin::native {

// The shape of one Chebyshev segment (SPK types 2 and 3, PCK type 2), from
// the four doubles that end the array. Record i covers
// [init + i*intlen, init + (i+1)*intlen]; the file's own MID and RADIUS are
// not kept.
struct SpkChebyshevLayout {
    double init = 0.0;    // seconds past J2000 TDB
    double intlen = 0.0;  // seconds
    std::int32_t record_size = 0;        // RSIZE, doubles per record
    std::int32_t record_count = 0;       // N
    std::int32_t component_count = 0;    // 3 for type 2, 6 for type 3
    std::int32_t coefficient_count = 0;  // K
};

// The records of one Chebyshev segment in memory.
struct SpkChebyshevPayload : SpkChebyshevLayout {
    // record_count * component_count * K doubles: record-major, then
    // component, then coefficient in the order requested from the reader.
    std::vector<double> coefficients;
};

// 3 for data type 2, 6 for type 3; any other type fails with
// std::runtime_error "only SPK type 2 and type 3 payloads are supported".
std::int32_t chebyshev_component_count(std::int64_t data_type);

// The layout from the 32 bytes at DAF addresses [end_i - 3, end_i] (INIT,
// INTLEN, RSIZE, N in the file's byte order), for `component_count` series
// per record. RSIZE > 2, N > 0 and K >= 1 are required, and the records and
// the four trailing numbers must fill [start_i, end_i] exactly
// (N * RSIZE + 4 = end_i - start_i + 1); std::runtime_error otherwise.
SpkChebyshevLayout decode_chebyshev_layout(const unsigned char* metadata, bool little_endian,
                                           std::int32_t component_count, std::int64_t start_i, std::int64_t end_i);

// Lays out `record_count` consecutive records as stored (layout.record_size
// doubles each in the file's byte order: MID, RADIUS, then the series) as
// layout.component_count series of layout.coefficient_count coefficients per
// record in `order`, into `out`.
void decode_chebyshev_records(const unsigned char* records, std::size_t record_count,
                              const SpkChebyshevLayout& layout, bool little_endian, CoefficientOrder order,
                              double* out);

// Reads the Chebyshev segment stored at the 1-based DAF addresses
// [start_i, end_i] of a seekable binary stream. Every read is checked against
// the stream's size before anything is allocated.
SpkChebyshevPayload read_spk_chebyshev_payload(std::istream& in, std::int64_t start_i, std::int64_t end_i,
                                               bool little_endian, std::int64_t data_type,
                                               CoefficientOrder order);

// Opens `path` for binary reading ("unable to open DAF file") and reads the
// segment as above; the file is closed on every exit path.
SpkChebyshevPayload read_spk_chebyshev_payload_file(const std::string& path, std::int64_t start_i,
                                                    std::int64_t end_i, bool little_endian,
                                                    std::int64_t data_type, CoefficientOrder order);

}  // namespace tavrin::native
