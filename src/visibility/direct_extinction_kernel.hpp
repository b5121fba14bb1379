#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavrin::native {

// Extinction magnitudes tabulated in rows of spectral bins, one row per
// sample of an outer variable chosen by the caller. Immutable once built, so
// any number of threads may interpolate at once.
class PhysicalVisibilityDirectExtinctionKernel {
public:
    // Row-major storage of whole rows of `spectral_bin_count` bins, every value
    // finite and nonnegative.
    PhysicalVisibilityDirectExtinctionKernel(std::vector<double> extinction_magnitude,
                                             std::uint64_t spectral_bin_count);

    struct Row {
        std::vector<double> magnitudes;
        std::vector<double> transmittances;  // 10^(-0.4 m)
    };

    // Row `low` moved towards row `high` by `fraction` in [0, 1] (row `low`
    // exactly when low == high). Indices must satisfy low <= high < rows;
    // otherwise std::out_of_range.
    Row interpolate(std::int64_t low, std::int64_t high, double fraction) const;

    std::size_t bin_count() const { return bins_; }
    std::size_t row_count() const { return storage_.size() / bins_; }

private:
    std::vector<double> storage_;
    std::size_t bins_ = 0;
};

}  // namespace tavrin::native
