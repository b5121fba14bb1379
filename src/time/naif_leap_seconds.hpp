#pragma once

#include <istream>
#include <string>
#include <vector>

namespace tavrin::native {

// One DELTET/DELTA_AT row: from the UTC Julian day `jd_utc` (a midnight) on,
// TAI - UTC is `seconds`.
struct LeapSecondEntry {
    double jd_utc = 0.0;
    double seconds = 0.0;
};

// The content of a NAIF leap-second text kernel. The constants keep their
// conventional values when a file does not set them.
struct NaifLeapSecondKernel {
    double delta_t_a = 32.184;   // TT - TAI, s
    double k = 0.001657;         // s
    double eb = 0.01671;
    double m0 = 6.239996;        // rad
    double m1 = 1.99096871e-7;   // rad/s
    std::vector<LeapSecondEntry> delta_at;  // in file order, assumed ascending
    bool loaded = false;
};

// Reads a leap-second kernel into a fresh record. Throws std::runtime_error for
// a path that is not a readable regular file, a missing table and malformed
// rows or date tokens; a number that does not parse throws
// std::invalid_argument, one that overflows std::out_of_range.
NaifLeapSecondKernel parse_naif_lsk(const std::string& path);

// The same from an open text stream; `source` (the path) completes the
// message when the stream holds no table.
NaifLeapSecondKernel parse_naif_lsk(std::istream& in, const std::string& source);

}  // namespace tavrin::native
