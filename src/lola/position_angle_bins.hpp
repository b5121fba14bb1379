#pragma once

#include <cstdint>
#include <vector>

namespace tavrin::native::lola {

// The largest radius of every distinct bin with the index of the point that
// reached it, index-aligned, bins in order of first appearance.
struct MaxPerBin {
    std::vector<std::int32_t> bins;
    std::vector<double> radii_km;
    std::vector<std::int64_t> point_indices;
};

// The signed bin of every position angle around a target: the difference
// pa - target brought into (-180, 180], divided by the bin width and rounded
// half away from zero. Throws std::invalid_argument for a non-finite angle or
// target, a zero or non-finite width, or a bin beyond the 32-bit range.
std::vector<std::int32_t> bin_by_position_angle(const std::vector<double>& pa_deg, double target_pa_deg,
                                                double bin_width_deg);

// Per distinct bin, the largest radius and its point (the earlier point on
// ties). Throws std::invalid_argument for inputs of different lengths or a NaN
// radius, which has no place in a maximum.
MaxPerBin select_max_radius_per_bin(const std::vector<std::int32_t>& bin_indices,
                                    const std::vector<double>& radius_km);

// The permutation that sorts by bin, then by radius, both ascending; NaN radii
// come last within their bin, and equal keys keep their input order. Throws
// std::invalid_argument for inputs of different lengths.
std::vector<std::int64_t> lexsort_by_bin_and_radius(const std::vector<std::int32_t>& bin_indices,
                                                    const std::vector<double>& radius_km);

}  // namespace tavrin::native::lola
