#pragma once

#include <string>
#include <vector>

namespace tavrin::native {

// One harmonic of a set of longitudes: amplitude and phase (degrees in
// [0, 360), 0 when the amplitude is below 1e-12 or undefined).
struct HarmonicComponent {
    int harmonic = 0;
    double amplitude = 0.0;
    double phase_deg = 0.0;
};

// The component of the summed vector (x, y).
HarmonicComponent harmonic_component(int harmonic, double x, double y);

// Mean (or, with raw_sum, summed) unit vectors of h times each longitude, per
// harmonic h in the given order. An empty set of longitudes is refused.
std::vector<HarmonicComponent> harmogram_compute_components(const std::vector<double>& longitudes_deg,
                                                            const std::vector<int>& harmonics, bool raw_sum);

struct IntensitySpectrum {
    double h0_amplitude = 0.0;
    std::vector<HarmonicComponent> components;
};

struct IntensityOrb {
    int harmonic_number = 1;
    std::string orb_mode;  // cosine_bell, top_hat, triangular or gaussian
    double orb_width_deg = 0.0;
    bool include_conjunction = true;
    std::string orb_scaling_mode;  // only equated_to_harmonic_one
    double gaussian_width_deg = 0.0;
    bool gaussian_fwhm_mode = false;
};

// The intensity orb function sampled at sample_count points of the circle and
// its discrete Fourier spectrum for harmonics harmonic_start..harmonic_stop.
// A negative sample count fails as std::length_error; zero samples give a NaN
// h0 and NaN amplitudes (0/0) with phases 0.
IntensitySpectrum harmogram_intensity_components(const IntensityOrb& orb, int harmonic_start, int harmonic_stop,
                                                 int sample_count);

struct HarmogramTraceOptions {
    bool same_source_target = false;
    bool ordered = false;
    bool include_self = false;
    bool raw_sum = false;
    double h0_contribution = 0.0;
};

struct HarmogramTrace {
    std::vector<double> total_strengths;                          // one per sample
    std::vector<std::vector<HarmonicComponent>> sample_components;  // per sample, one per harmonic
};

// For each sample: the differences of its source and target longitudes (the
// ZA-parts), their harmonic components, and their projection onto the
// intensity spectrum (intensity_components[j] weighs harmonics[j]). Samples
// are spread over OpenMP threads. Too few target lists (when the sets
// differ) or intensity entries are refused before any work.
HarmogramTrace harmogram_trace_batch(const std::vector<std::vector<double>>& samples_source_lons,
                                     const std::vector<std::vector<double>>& samples_target_lons,
                                     const HarmogramTraceOptions& options, const std::vector<int>& harmonics,
                                     const std::vector<HarmonicComponent>& intensity_components);

}  // namespace tavrin::native
