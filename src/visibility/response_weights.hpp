#pragma once

#include <vector>

namespace tavrin::native {

// Photopic and scotopic response weights resolved under a colour warp.
struct ResolvedResponseWeights {
    double scotopic_to_photopic_ratio = 0.0;
    std::vector<double> photopic;
    std::vector<double> scotopic;
};

// Tilts the base photopic and scotopic weights of each spectral bin (bin
// start wavelengths in nm) by the colour warp, a differential magnitude
// interpolated linearly between band wavelengths (strictly increasing, at
// least two), normalises each to unit sum and scales the base
// scotopic-to-photopic ratio by the ratio of the warped sums.
ResolvedResponseWeights resolve_response_weights(const std::vector<double>& band_wavelength_nm,
                                                 const std::vector<double>& band_differential_magnitude,
                                                 const std::vector<double>& spectral_bin_start_nm,
                                                 double base_scotopic_to_photopic_ratio,
                                                 const std::vector<double>& base_photopic,
                                                 const std::vector<double>& base_scotopic);

}  // namespace tavrin::native
