/*
 * Re-weights photopic and scotopic spectral response curves by a colour term interpolated from
 * band differential magnitudes, and rescales their ratio to match. Each bin gets a natural-log
 * flux correction from the magnitude interpolated at its start wavelength. The corrections are
 * shifted so the largest is 0, exponentiated, multiplied into both curves and summed. Each
 * resolved curve is then divided by its sum, and the base ratio is scaled by the quotient of the
 * two sums.
 */
#include "visibility/response_weights.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>

namespace tavrin::native {

namespace {

// -0.4 ln 10: a magnitude difference as a natural-log flux factor.
constexpr double kMagnitudeToLog = -0.9210340371976184;

// Checks only shape, finiteness, band order and nonnegative weights; all-zero weights pass here
// and fail later as a zero integral.
void validate(const std::vector<double>& band_wavelength, const std::vector<double>& band_magnitude,
              const std::vector<double>& bin_wavelength, double base_ratio, const std::vector<double>& photopic,
              const std::vector<double>& scotopic) {
    if (band_wavelength.size() < 2 || band_wavelength.size() != band_magnitude.size()) {
        throw std::invalid_argument("band wavelengths and differential magnitudes must have equal length >= 2");
    }
    if (bin_wavelength.empty() || bin_wavelength.size() != photopic.size() ||
        bin_wavelength.size() != scotopic.size()) {
        throw std::invalid_argument("spectral bins and response weights must have equal nonzero length");
    }
    if (!std::isfinite(base_ratio) || base_ratio <= 0.0) {
        throw std::invalid_argument("base scotopic-to-photopic ratio must be positive and finite");
    }
    for (std::size_t k = 0; k < band_wavelength.size(); ++k) {
        if (!std::isfinite(band_wavelength[k]) || !std::isfinite(band_magnitude[k]) ||
            (k > 0 && !(band_wavelength[k] > band_wavelength[k - 1]))) {
            throw std::invalid_argument(
                "band wavelengths must be finite and strictly increasing; magnitudes must be finite");
        }
    }
    for (std::size_t i = 0; i < bin_wavelength.size(); ++i) {
        if (!std::isfinite(bin_wavelength[i]) || !std::isfinite(photopic[i]) || photopic[i] < 0.0 ||
            !std::isfinite(scotopic[i]) || scotopic[i] < 0.0) {
            throw std::invalid_argument("spectral bins and response weights must be finite; weights must be nonnegative");
        }
    }
}

// Compensated (Kahan) sum of weights[i] * warp[i] in bin order.
double warped_integral(const std::vector<double>& weights, const std::vector<double>& warp) {
    // carry holds the low-order part lost by the previous addition and is taken off the next term.
    double sum = 0.0;
    double carry = 0.0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        const double y = weights[i] * warp[i] - carry;
        const double t = sum + y;
        carry = (t - sum) - y;
        sum = t;
    }
    return sum;
}

}  // namespace

ResolvedResponseWeights resolve_response_weights(const std::vector<double>& band_wavelength_nm,
                                                 const std::vector<double>& band_differential_magnitude,
                                                 const std::vector<double>& spectral_bin_start_nm,
                                                 double base_scotopic_to_photopic_ratio,
                                                 const std::vector<double>& base_photopic,
                                                 const std::vector<double>& base_scotopic) {
    validate(band_wavelength_nm, band_differential_magnitude, spectral_bin_start_nm, base_scotopic_to_photopic_ratio,
             base_photopic, base_scotopic);
    const std::size_t bins = spectral_bin_start_nm.size();

    // Logarithmic correction per bin, linear in the differential magnitude
    // between the bands around the bin.
    std::vector<double> warp(bins);
    for (std::size_t i = 0; i < bins; ++i) {
        const double lambda = spectral_bin_start_nm[i];
        // upper_bound finds the first band strictly above the bin. So only band[0] <= λ <
        // band.back() is interpolated, and a bin exactly at the last band wavelength is rejected
        // too.
        const auto above = std::upper_bound(band_wavelength_nm.begin(), band_wavelength_nm.end(), lambda);
        if (above == band_wavelength_nm.begin() || above == band_wavelength_nm.end()) {
            throw std::out_of_range("spectral wavelength is outside the color-warp domain");
        }
        const auto k = static_cast<std::size_t>(above - band_wavelength_nm.begin());
        const double lo = band_wavelength_nm[k - 1];
        const double m_lo = band_differential_magnitude[k - 1];
        // Example: bands at 400 and 500 nm with magnitudes 0 and 1. A bin at 450 gives delta 0.5
        // and c = -0.4605, a factor of 10^-0.2 ≈ 0.631 before the shift.
        const double delta =
            m_lo + (band_differential_magnitude[k] - m_lo) * (lambda - lo) / (band_wavelength_nm[k] - lo);
        const double c = kMagnitudeToLog * delta;
        if (!std::isfinite(c)) {
            throw std::runtime_error("color warp produced a nonfinite logarithmic correction");
        }
        warp[i] = c;
    }
    // Factors relative to the largest, which becomes exactly 1.
    const double c_max = *std::max_element(warp.begin(), warp.end());
    for (double& w : warp) {
        w = std::exp(w - c_max);
    }

    const double photopic_integral = warped_integral(base_photopic, warp);
    const double scotopic_integral = warped_integral(base_scotopic, warp);
    // Weights are nonnegative and factors positive, so an integral is zero only when no weighted
    // bin survives.
    if (!std::isfinite(photopic_integral) || photopic_integral <= 0.0 || !std::isfinite(scotopic_integral) ||
        scotopic_integral <= 0.0) {
        throw std::runtime_error("resolved response integral is nonpositive or nonfinite");
    }
    ResolvedResponseWeights resolved;
    // The resolved ratio is the base ratio times the warped scotopic sum over the warped photopic
    // sum: a warp that dims scotopic bins relative to photopic ones lowers it.
    resolved.scotopic_to_photopic_ratio = scotopic_integral * base_scotopic_to_photopic_ratio / photopic_integral;
    if (!std::isfinite(resolved.scotopic_to_photopic_ratio) || resolved.scotopic_to_photopic_ratio <= 0.0) {
        throw std::runtime_error("resolved scotopic-to-photopic ratio is nonpositive or nonfinite");
    }
    resolved.photopic.resize(bins);
    resolved.scotopic.resize(bins);
    // Dividing by the warped sums makes each resolved curve sum to 1, up to rounding.
    for (std::size_t i = 0; i < bins; ++i) {
        resolved.photopic[i] = warp[i] * base_photopic[i] / photopic_integral;
        resolved.scotopic[i] = warp[i] * base_scotopic[i] / scotopic_integral;
    }
    return resolved;
}

}  // namespace tavrin::native
