#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace tavrin::native {

// The SPK reading of a descriptor (ND = 2, NI = 6); all zero for other formats.
struct SpkDescriptor {
    double start_et = 0.0;
    double end_et = 0.0;
    std::int32_t target = 0;
    std::int32_t center = 0;
    std::int32_t frame = 0;
    std::int32_t data_type = 0;
    std::int32_t start_i = 0;
    std::int32_t end_i = 0;
};

struct DafSummary {
    std::string name;  // raw bytes, blanks trimmed on both sides
    std::vector<double> doubles;
    std::vector<std::int32_t> ints;
    SpkDescriptor spk;
};

struct DafCatalog {
    std::string locidw;
    std::string locfmt;
    std::uint32_t nd = 0;
    std::uint32_t ni = 0;
    std::uint32_t fward = 0;
    std::uint32_t bward = 0;
    std::uint32_t free = 0;
    bool little_endian = true;
    std::vector<DafSummary> summaries;
};

inline constexpr std::uint64_t kDafRecordBytes = 1024;

// Reads the catalogue of a DAF from a seekable binary stream. Every read is
// checked against the stream's size before it is attempted.
DafCatalog read_daf_catalog(std::istream& in);

// Opens `path` for binary reading and reads its catalogue.
DafCatalog read_daf_catalog_file(const std::string& path);

}  // namespace tavrin::native
