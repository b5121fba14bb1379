// Builds a nutation series from arbitrary term tables (the rows a caller
// registers) and evaluates it, on both summation kernels.
//
// Input: longitude row count, obliquity row count, longitude j0 count,
// obliquity j0 count (uint16 each), then the rows: sine and cosine amplitudes
// (doubles), an argument count (uint8, passed on unchecked) and that many
// int32 multipliers (at most 14 are stored); then the epoch (double). Row
// counts are cut to the rows present in the input.

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "fuzz_support.hpp"
#include "time/nutation_evaluation.hpp"
#include "time/nutation_series.hpp"

using namespace tavrin::native;

namespace {

std::vector<NutationTerm> take_rows(tavrin::fuzz::FieldReader& reader, std::uint16_t count) {
    std::vector<NutationTerm> rows;
    for (std::uint16_t i = 0; i < count && reader.remaining() >= 17; ++i) {
        NutationTerm term;
        term.sin_coefficient = reader.take<double>();
        term.cos_coefficient = reader.take<double>();
        term.argument_count = reader.take<std::uint8_t>();
        for (std::uint64_t k = 0; k < term.argument_count && k < kNutationArgumentCount; ++k) {
            term.multipliers[k] = reader.take<std::int32_t>();
        }
        rows.push_back(term);
    }
    return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::FieldReader reader(data, size);
    const auto longitude_count = reader.take<std::uint16_t>();
    const auto obliquity_count = reader.take<std::uint16_t>();
    const auto longitude_j0 = reader.take<std::uint16_t>();
    const auto obliquity_j0 = reader.take<std::uint16_t>();

    tavrin::fuzz::AllocationGuard guard(size);
    std::vector<NutationTerm> longitude = take_rows(reader, longitude_count);
    std::vector<NutationTerm> obliquity = take_rows(reader, obliquity_count);
    const double jd_tt = reader.take<double>();

    try {
        const NutationSeries series(std::move(longitude), std::move(obliquity), longitude_j0, obliquity_j0);
        (void)evaluate_nutation_series(series, jd_tt, NutationKernel::scalar);
        (void)evaluate_nutation_series(series, jd_tt, NutationKernel::avx2);
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
