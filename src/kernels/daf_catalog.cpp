#include "kernels/daf_catalog.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "kernels/binary_file.hpp"
#include "kernels/byte_order.hpp"

namespace tavrin::native {

namespace {

using Record = std::array<unsigned char, kDafRecordBytes>;

constexpr std::uint64_t kMaxSummaryRecords = 1000000;
constexpr std::uint64_t kSummaryArea = 1000;  // bytes after NEXT, PREV and NSUM

// Reads record `number` (1-based). The file size is checked first, so a record
// that lies (partly) past the end of the file is never read.
// Reads the first `needed` bytes of a record; a name record may end the file
// as soon as its last name does, so only the names in use are required.
void read_record(std::istream& in, std::uint64_t file_size, std::uint64_t number, Record& out,
                 std::uint64_t needed = kDafRecordBytes) {
    const std::uint64_t offset = (number - 1) * kDafRecordBytes;
    if (offset > file_size || file_size - offset < needed) {
        throw std::runtime_error("failed to read full DAF record");
    }
    in.clear();
    if (!in.seekg(static_cast<std::streamoff>(offset), std::ios::beg)) {
        throw std::runtime_error("failed to seek DAF record");
    }
    in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(needed));
    if (in.gcount() != static_cast<std::streamsize>(needed)) {
        throw std::runtime_error("failed to read full DAF record");
    }
}

std::string trim_trailing_blanks(const unsigned char* p, std::size_t n) {
    std::string s(reinterpret_cast<const char*>(p), n);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

std::string trim_blanks(const unsigned char* p, std::size_t n) {
    std::string s(reinterpret_cast<const char*>(p), n);
    const std::size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// A control value stored as a double must be finite, integral and in [0, max].
bool valid_control(double v, double max) {
    return std::isfinite(v) && v >= 0.0 && v <= max && v == std::floor(v);
}

}  // namespace

DafCatalog read_daf_catalog(std::istream& in) {
    const auto size = stream_size(in);
    if (!size) {
        throw std::runtime_error("failed to seek DAF record");
    }
    const std::uint64_t file_size = *size;

    Record rec;
    read_record(in, file_size, 1, rec);

    DafCatalog cat;
    cat.locidw = trim_trailing_blanks(rec.data(), 8);
    if (cat.locidw == "NAIF/DAF") {
        // Legacy files carry no format marker: ND = 2 decides the byte order.
        if (load_u32(rec.data() + 8, true) == 2) {
            cat.little_endian = true;
        } else if (load_u32(rec.data() + 8, false) == 2) {
            cat.little_endian = false;
        } else {
            throw std::runtime_error("unable to determine endianness for NAIF/DAF file");
        }
        cat.locfmt = cat.little_endian ? "LTL-IEEE" : "BIG-IEEE";
    } else {
        if (cat.locidw.size() < 4 || cat.locidw.compare(0, 4, "DAF/") != 0) {
            throw std::runtime_error("file is not a recognized DAF kernel");
        }
        cat.locfmt = trim_trailing_blanks(rec.data() + 88, 8);
        if (cat.locfmt == "LTL-IEEE") {
            cat.little_endian = true;
        } else if (cat.locfmt == "BIG-IEEE") {
            cat.little_endian = false;
        } else {
            throw std::runtime_error("unsupported DAF format marker");
        }
    }

    const bool le = cat.little_endian;
    cat.nd = load_u32(rec.data() + 8, le);
    cat.ni = load_u32(rec.data() + 12, le);
    cat.fward = load_u32(rec.data() + 76, le);
    cat.bward = load_u32(rec.data() + 80, le);
    cat.free = load_u32(rec.data() + 84, le);

    if (cat.nd == 0 || cat.ni == 0) {
        throw std::runtime_error("DAF summary format must contain double and integer components");
    }
    const std::uint64_t summary_bytes = (8 * std::uint64_t{cat.nd} + 4 * std::uint64_t{cat.ni} + 7) / 8 * 8;
    if (summary_bytes > kSummaryArea) {
        throw std::runtime_error("DAF summary format does not fit in a summary record");
    }
    const std::uint64_t per_record = kSummaryArea / summary_bytes;

    // A chain without repeats visits each record of the file at most once, so
    // more visits than the file has records can only come from a cycle; failing
    // then keeps a small cyclic file from accumulating summaries without bound.
    const std::uint64_t visit_limit =
        std::min(kMaxSummaryRecords, (file_size + kDafRecordBytes - 1) / kDafRecordBytes);

    Record names;
    std::uint64_t record = cat.fward;
    std::uint64_t visited = 0;
    while (record != 0) {
        if (++visited > visit_limit) {
            throw std::runtime_error("DAF summary record chain is cyclic or unbounded");
        }
        read_record(in, file_size, record, rec);

        const double next = load_f64(rec.data(), le);
        const double nsum = load_f64(rec.data() + 16, le);
        if (!valid_control(next, 4294967295.0) || !valid_control(nsum, static_cast<double>(per_record))) {
            throw std::runtime_error("invalid DAF summary record control values");
        }

        const auto count = static_cast<std::uint64_t>(nsum);
        read_record(in, file_size, record + 1, names, count * summary_bytes);
        for (std::uint64_t j = 0; j < count; ++j) {
            const unsigned char* base = rec.data() + 24 + j * summary_bytes;
            DafSummary s;
            s.name = trim_blanks(names.data() + j * summary_bytes, summary_bytes);
            s.doubles.reserve(cat.nd);
            for (std::uint32_t k = 0; k < cat.nd; ++k) {
                s.doubles.push_back(load_f64(base + 8 * k, le));
            }
            s.ints.reserve(cat.ni);
            for (std::uint32_t k = 0; k < cat.ni; ++k) {
                s.ints.push_back(load_i32(base + 8 * std::uint64_t{cat.nd} + 4 * k, le));
            }
            if (cat.nd == 2 && cat.ni == 6) {
                s.spk = SpkDescriptor{s.doubles[0], s.doubles[1], s.ints[0], s.ints[1],
                                      s.ints[2],    s.ints[3],    s.ints[4], s.ints[5]};
            }
            cat.summaries.push_back(std::move(s));
        }
        record = static_cast<std::uint64_t>(next);
    }
    return cat;
}

DafCatalog read_daf_catalog_file(const std::string& path) {
    std::ifstream in = open_binary_file(path, "unable to open DAF file");
    return read_daf_catalog(in);
}

}  // namespace tavrin::native
