#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavrin::native {

constexpr std::size_t kNutationArgumentCount = 14;

// One row of a nutation table: amplitudes in microarcseconds of the sine and
// cosine of an argument that is an integer combination of the fundamental
// arguments (in the order l, l', F, D, Om, L_Me .. L_Ne, p_A).
struct NutationTerm {
    double sin_coefficient = 0.0;
    double cos_coefficient = 0.0;
    std::array<std::int32_t, kNutationArgumentCount> multipliers{};  // zero beyond argument_count
    std::uint64_t argument_count = 0;                                // 1 to 14
};

// The series compiled for evaluation. Rows that share an argument are merged,
// so every distinct argument has its sine and cosine evaluated once; the
// arguments are grouped in blocks of four lanes.
//
// Per block: `width` leading fundamental arguments are used by some lane;
// `multipliers` holds width x 4 integers from `multiplier_offset` (argument
// index major, lane minor); `amplitudes` holds 32 doubles from 32 * block:
// eight groups of four lanes, in the order longitude constant sin, cos,
// longitude T-part sin, cos, obliquity constant sin, cos, obliquity T-part
// sin, cos. Unused lanes have zero multipliers and zero amplitudes.
struct NutationPlan {
    static constexpr std::size_t kLanes = 4;
    static constexpr std::size_t kAmplitudesPerBlock = 8 * kLanes;

    std::vector<std::uint32_t> width;
    std::vector<std::size_t> multiplier_offset;
    std::vector<std::int32_t> multipliers;
    std::vector<double> amplitudes;

    std::size_t block_count() const { return width.size(); }
};

// The registered nutation tables, immutable once built: a series for the
// nutation in longitude and one for the nutation in obliquity. The first
// j0-count terms of each have constant amplitudes, every later term is
// multiplied by T.
class NutationSeries {
public:
    // Validates both tables ("longitude", then "obliquity"): not empty, the j0
    // count not above the row count, every argument count within 1..14; throws
    // std::invalid_argument otherwise. Then compiles the evaluation plan.
    NutationSeries(std::vector<NutationTerm> longitude_terms, std::vector<NutationTerm> obliquity_terms,
                   std::uint64_t longitude_j0_count, std::uint64_t obliquity_j0_count);

    const std::vector<NutationTerm>& longitude_terms() const { return longitude_terms_; }
    const std::vector<NutationTerm>& obliquity_terms() const { return obliquity_terms_; }
    std::uint64_t longitude_j0_count() const { return longitude_j0_count_; }
    std::uint64_t obliquity_j0_count() const { return obliquity_j0_count_; }
    const NutationPlan& plan() const { return plan_; }

private:
    std::vector<NutationTerm> longitude_terms_;
    std::vector<NutationTerm> obliquity_terms_;
    std::uint64_t longitude_j0_count_;
    std::uint64_t obliquity_j0_count_;
    NutationPlan plan_;
};

}  // namespace tavrin::native
