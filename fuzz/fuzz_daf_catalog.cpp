// Reads the DAF catalogue of an arbitrary byte string. Besides memory and
// allocation errors, a catalogue that is returned must be self-consistent.

#include <cstdint>
#include <stdexcept>

#include "fuzz_support.hpp"
#include "kernels/daf_catalog.hpp"

using namespace tavrin::native;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::MemoryStream in(data, size);
    DafCatalog catalog;
    {
        tavrin::fuzz::AllocationGuard guard(size);
        try {
            catalog = read_daf_catalog(in);
        } catch (const std::runtime_error&) {
            return 0;
        }
    }
    if (catalog.nd == 0 || catalog.ni == 0) {
        tavrin::fuzz::invariant_failed("catalogue accepted with ND or NI zero");
    }
    const std::uint64_t summary_bytes = (8 * std::uint64_t{catalog.nd} + 4 * std::uint64_t{catalog.ni} + 7) / 8 * 8;
    // Each visited summary record holds at most 1000 / SS summaries, and a
    // record is visited at most once per record in the file.
    const std::uint64_t per_record = 1000 / summary_bytes;
    if (catalog.summaries.size() > per_record * (size / kDafRecordBytes)) {
        tavrin::fuzz::invariant_failed("more summaries than the file's records can hold");
    }
    for (const DafSummary& s : catalog.summaries) {
        if (s.doubles.size() != catalog.nd || s.ints.size() != catalog.ni || s.name.size() > summary_bytes) {
            tavrin::fuzz::invariant_failed("summary shape differs from ND, NI and SS");
        }
        if (!s.name.empty() && (s.name.front() == ' ' || s.name.back() == ' ')) {
            tavrin::fuzz::invariant_failed("summary name keeps surrounding blanks");
        }
    }
    if (catalog.little_endian != (catalog.locfmt == "LTL-IEEE")) {
        tavrin::fuzz::invariant_failed("byte order and format marker disagree");
    }
    return 0;
}
