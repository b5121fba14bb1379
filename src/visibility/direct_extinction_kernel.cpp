/*
 * Stores a validated row-major table of extinction magnitudes, with rows of spectral bins. For a
 * bracket of two rows and a fraction it returns the blended magnitude of each bin together with
 * its transmittance.
 */
#include "visibility/direct_extinction_kernel.hpp"

#include <cmath>
#include <stdexcept>
#include <utility>

namespace tavrin::native {

PhysicalVisibilityDirectExtinctionKernel::PhysicalVisibilityDirectExtinctionKernel(
    std::vector<double> extinction_magnitude, std::uint64_t spectral_bin_count) {
    // The zero-bin test comes first, so the remainder never divides by zero.
    if (spectral_bin_count == 0 || extinction_magnitude.empty() ||
        extinction_magnitude.size() % spectral_bin_count != 0) {
        throw std::invalid_argument("direct-extinction storage must contain complete nonempty rows");
    }
    for (const double value : extinction_magnitude) {
        if (!std::isfinite(value) || value < 0.0) {
            throw std::invalid_argument("direct-extinction storage must be finite and nonnegative");
        }
    }
    storage_ = std::move(extinction_magnitude);
    bins_ = static_cast<std::size_t>(spectral_bin_count);
}

PhysicalVisibilityDirectExtinctionKernel::Row PhysicalVisibilityDirectExtinctionKernel::interpolate(
    std::int64_t low, std::int64_t high, double fraction) const {
    const auto rows = static_cast<std::int64_t>(row_count());
    // high >= low together with high < rows bounds both indices; a NaN fraction fails the isfinite
    // test.
    if (low < 0 || low >= rows || high >= rows || high < low || !std::isfinite(fraction) || fraction < 0.0 ||
        fraction > 1.0) {
        throw std::out_of_range("direct-extinction interpolation bracket is invalid");
    }
    // Row r starts at r * bins_ in the flat storage.
    const double* lower = storage_.data() + static_cast<std::size_t>(low) * bins_;
    const double* upper = storage_.data() + static_cast<std::size_t>(high) * bins_;
    Row row{std::vector<double>(bins_), std::vector<double>(bins_)};
    for (std::size_t i = 0; i < bins_; ++i) {
        double m = lower[i];
        // Equal rows skip the blend, so row low comes back exactly.
        if (low != high) {
            m += (upper[i] - m) * fraction;
        }
        row.magnitudes[i] = m;
        // Example: a magnitude of 2.5 gives 10^-1, a transmittance of 0.1.
        row.transmittances[i] = std::pow(10.0, -0.4 * m);
    }
    return row;
}

}  // namespace tavrin::native
