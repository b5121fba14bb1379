/*
 * Turns position angles into signed integer bins around a target and reduces binned radii, either
 * to one maximum per bin or to a sort permutation. bin_by_position_angle produces int32 bin
 * indices of the kind the other two functions take, index-aligned with a radius array. Both of
 * those functions check that the two arrays have the same length before reading them.
 */
#include "lola/position_angle_bins.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <unordered_map>

namespace tavrin::native::lola {

namespace {

// Shared length check for the two functions that pair a bin with a radius by index.
void require_same_size(std::size_t bins, std::size_t radii) {
    if (bins != radii) {
        throw std::invalid_argument("LOLA: bin_indices and radius_km must have the same size");
    }
}

// The difference brought into (-180, 180]. fmod is exact, so this equals
// stepping by whole turns, without a loop whose length grows with the angle.
double signed_difference_deg(double pa_deg, double target_pa_deg) {
    // Worked: pa 350 with target 10 gives fmod 340, which is above 180, so the result is -20. Pa
    // 10 with target 190 gives -180, which becomes +180, so -180 itself is never returned.
    double d = std::fmod(pa_deg - target_pa_deg, 360.0);
    if (d > 180.0) {
        d -= 360.0;
    } else if (d <= -180.0) {
        d += 360.0;
    }
    return d;
}

}  // namespace

std::vector<std::int32_t> bin_by_position_angle(const std::vector<double>& pa_deg, double target_pa_deg,
                                                double bin_width_deg) {
    // A negative width is accepted and only flips the sign of every bin.
    if (!std::isfinite(bin_width_deg) || bin_width_deg == 0.0) {
        throw std::invalid_argument("LOLA: bin_width_deg must be finite and nonzero");
    }
    if (!std::isfinite(target_pa_deg)) {
        throw std::invalid_argument("LOLA: pa_deg and target_pa_deg must be finite");
    }
    constexpr double kLowest = std::numeric_limits<std::int32_t>::min();
    constexpr double kHighest = std::numeric_limits<std::int32_t>::max();
    std::vector<std::int32_t> out(pa_deg.size());
    for (std::size_t i = 0; i < pa_deg.size(); ++i) {
        const double d = signed_difference_deg(pa_deg[i], target_pa_deg);
        // fmod returns NaN for an infinite or NaN pa_deg, so this one check catches both. The
        // target was checked above, so only pa_deg can trip it here.
        if (!std::isfinite(d)) {
            throw std::invalid_argument("LOLA: pa_deg and target_pa_deg must be finite");
        }
        // std::round rounds halves away from zero: with width 10, d = 15 gives bin 2 and d = -15
        // gives bin -2. A tiny width can push the quotient past the int32 range, which is why the
        // range is checked before the cast.
        const double bin = std::round(d / bin_width_deg);
        if (!(bin >= kLowest && bin <= kHighest)) {
            throw std::invalid_argument("LOLA: position-angle bin index exceeds the 32-bit integer range");
        }
        out[i] = static_cast<std::int32_t>(bin);
    }
    return out;
}

MaxPerBin select_max_radius_per_bin(const std::vector<std::int32_t>& bin_indices,
                                    const std::vector<double>& radius_km) {
    require_same_size(bin_indices.size(), radius_km.size());
    MaxPerBin out;
    // Maps each bin to its slot in the output arrays, so bins keep their order of first appearance
    // while each lookup stays constant time.
    std::unordered_map<std::int32_t, std::size_t> slot_of_bin;
    for (std::size_t i = 0; i < bin_indices.size(); ++i) {
        const double r = radius_km[i];
        if (std::isnan(r)) {
            throw std::invalid_argument("LOLA: radius_km must not contain NaN");
        }
        // try_emplace stores the next slot number only when the bin is new; otherwise slot points
        // at the bin's existing slot.
        const auto [slot, inserted] = slot_of_bin.try_emplace(bin_indices[i], out.bins.size());
        if (inserted) {
            out.bins.push_back(bin_indices[i]);
            out.radii_km.push_back(r);
            out.point_indices.push_back(static_cast<std::int64_t>(i));
        } else if (r > out.radii_km[slot->second]) {
            out.radii_km[slot->second] = r;
            out.point_indices[slot->second] = static_cast<std::int64_t>(i);
        }
    }
    return out;
}

std::vector<std::int64_t> lexsort_by_bin_and_radius(const std::vector<std::int32_t>& bin_indices,
                                                    const std::vector<double>& radius_km) {
    require_same_size(bin_indices.size(), radius_km.size());
    std::vector<std::int64_t> order(bin_indices.size());
    std::iota(order.begin(), order.end(), std::int64_t{0});
    // A strict weak order even with NaN radii: they rank above every number.
    std::stable_sort(order.begin(), order.end(), [&](std::int64_t a, std::int64_t b) {
        if (bin_indices[a] != bin_indices[b]) {
            return bin_indices[a] < bin_indices[b];
        }
        const double ra = radius_km[a];
        const double rb = radius_km[b];
        // True only when a is a number and b is NaN or larger, so two NaNs are equivalent and keep
        // their input order.
        return !std::isnan(ra) && (std::isnan(rb) || ra < rb);
    });
    return order;
}

}  // namespace tavrin::native::lola
