/*
 * Validates the two nutation tables and compiles them into a NutationPlan that evaluates in
 * blocks. PlanBuilder::add keys each row by its multipliers (zeroed beyond argument_count) and
 * merges rows with an equal key into one DistinctArgument. It adds each row's sine and cosine into
 * one of eight amplitude slots, chosen by table and by whether the row lies before the j0 count.
 * build then sorts the distinct arguments by width and lays them out four lanes per block.
 * Validation must come before add, which uses argument_count as a loop bound over a fixed
 * 14-element array.
 */
#include "time/nutation_series.hpp"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

namespace tavrin::native {

namespace {

using Multipliers = std::array<std::int32_t, kNutationArgumentCount>;

// Checks run in this order: empty table, j0 count, then each row's argument count; the first
// failure throws with the table name in front. A j0 count equal to the row count is accepted and
// makes every row constant.
void validate_table(const std::vector<NutationTerm>& terms, std::uint64_t j0_count, const char* name) {
    if (terms.empty()) {
        throw std::invalid_argument(std::string(name) + " nutation table is empty");
    }
    if (j0_count > terms.size()) {
        throw std::invalid_argument(std::string(name) + " j=0 count exceeds table size");
    }
    for (const NutationTerm& term : terms) {
        if (term.argument_count < 1 || term.argument_count > kNutationArgumentCount) {
            throw std::invalid_argument(std::string(name) + " term has invalid argument count");
        }
    }
}

// A distinct argument with the amplitudes of every row that uses it, summed
// per group (longitude constant, longitude T-part, obliquity constant,
// obliquity T-part; sine then cosine).
struct DistinctArgument {
    Multipliers multipliers{};
    std::uint32_t width = 0;
    std::array<double, 8> amplitudes{};
};

class PlanBuilder {
public:
    void add(const std::vector<NutationTerm>& terms, std::uint64_t j0_count, std::size_t first_group) {
        for (std::size_t i = 0; i < terms.size(); ++i) {
            const NutationTerm& term = terms[i];
            // Multipliers beyond argument_count do not take part in the argument.
            Multipliers key{};
            for (std::size_t k = 0; k < term.argument_count; ++k) {
                key[k] = term.multipliers[k];
            }
            // try_emplace stores the next index only for a new key; a repeated key returns the
            // index already stored, so the amplitudes below accumulate, e.g. two longitude rows
            // with identical multipliers become one argument whose sine amplitude is their sum.
            const auto [it, inserted] = index_.try_emplace(key, arguments_.size());
            if (inserted) {
                DistinctArgument argument;
                argument.multipliers = key;
                // Width is one past the last nonzero multiplier, e.g. (0, 0, 2, -2, 2, 0, ...)
                // gives 5; an all-zero key keeps width 0.
                for (std::size_t k = 0; k < kNutationArgumentCount; ++k) {
                    if (key[k] != 0) {
                        argument.width = static_cast<std::uint32_t>(k + 1);
                    }
                }
                arguments_.push_back(argument);
            }
            // Rows before j0_count go to the constant group and later rows to the T group;
            // first_group is 0 for longitude and 2 for obliquity, e.g. an obliquity row past its
            // j0 count is group 3 and fills slots 6 and 7.
            const std::size_t group = first_group + (i < j0_count ? 0 : 1);
            // Indexed afresh rather than through a reference kept from before push_back, which may
            // reallocate the vector.
            DistinctArgument& argument = arguments_[it->second];
            argument.amplitudes[2 * group] += term.sin_coefficient;
            argument.amplitudes[2 * group + 1] += term.cos_coefficient;
        }
    }

    NutationPlan build() {
        // Narrow arguments (the luni-solar ones use only the first five) come
        // first, so most blocks need few multiply-adds.
        std::stable_sort(arguments_.begin(), arguments_.end(),
                         [](const DistinctArgument& a, const DistinctArgument& b) { return a.width < b.width; });
        constexpr std::size_t lanes = NutationPlan::kLanes;
        // Ceiling division: 9 distinct arguments give 3 blocks, and the last block has one filled
        // lane.
        const std::size_t blocks = (arguments_.size() + lanes - 1) / lanes;
        NutationPlan plan;
        plan.width.reserve(blocks);
        plan.multiplier_offset.reserve(blocks);
        // Zero-filled up front so the empty lanes of the last block keep zero amplitudes.
        plan.amplitudes.assign(blocks * NutationPlan::kAmplitudesPerBlock, 0.0);
        for (std::size_t b = 0; b < blocks; ++b) {
            const std::size_t first = b * lanes;
            const std::size_t count = std::min(lanes, arguments_.size() - first);
            std::uint32_t width = 0;
            for (std::size_t lane = 0; lane < count; ++lane) {
                // After the width sort the widest lane is the block's last filled one; every lane
                // gets this width of multiplier rows.
                width = std::max(width, arguments_[first + lane].width);
            }
            plan.width.push_back(width);
            plan.multiplier_offset.push_back(plan.multipliers.size());
            // Each block appends width x 4 zeros, so its offset is four times the sum of the
            // earlier widths, e.g. widths 5, 5, 14 give offsets 0, 20, 40; narrower lanes keep
            // zeros in the extra rows.
            plan.multipliers.resize(plan.multipliers.size() + width * lanes, 0);
            std::int32_t* multipliers = plan.multipliers.data() + plan.multiplier_offset.back();
            double* amplitudes = plan.amplitudes.data() + b * NutationPlan::kAmplitudesPerBlock;
            for (std::size_t lane = 0; lane < count; ++lane) {
                const DistinctArgument& argument = arguments_[first + lane];
                for (std::size_t k = 0; k < width; ++k) {
                    // Multiplier k of lane j sits at k * 4 + j within the block.
                    multipliers[k * lanes + lane] = argument.multipliers[k];
                }
                for (std::size_t g = 0; g < 8; ++g) {
                    // Group g of lane j sits at g * 4 + j within the block's 32 doubles.
                    amplitudes[g * lanes + lane] = argument.amplitudes[g];
                }
            }
        }
        return plan;
    }

private:
    std::map<Multipliers, std::size_t> index_;
    std::vector<DistinctArgument> arguments_;
};

}  // namespace

NutationSeries::NutationSeries(std::vector<NutationTerm> longitude_terms, std::vector<NutationTerm> obliquity_terms,
                               std::uint64_t longitude_j0_count, std::uint64_t obliquity_j0_count)
    : longitude_terms_(std::move(longitude_terms)),
      obliquity_terms_(std::move(obliquity_terms)),
      longitude_j0_count_(longitude_j0_count),
      obliquity_j0_count_(obliquity_j0_count) {
    validate_table(longitude_terms_, longitude_j0_count_, "longitude");
    validate_table(obliquity_terms_, obliquity_j0_count_, "obliquity");
    PlanBuilder builder;
    // Longitude fills groups 0 and 1 (slots 0 to 3), obliquity groups 2 and 3 (slots 4 to 7),
    // matching the plan's amplitude order.
    builder.add(longitude_terms_, longitude_j0_count_, 0);
    builder.add(obliquity_terms_, obliquity_j0_count_, 2);
    plan_ = builder.build();
}

}  // namespace tavrin::native
