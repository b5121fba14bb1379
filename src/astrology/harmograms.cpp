/*
 * Harmonic analysis of sets of longitudes. Each harmonic h maps a longitude to the unit vector at
 * h times it, and the mean or sum of those vectors is turned into an amplitude and phase by
 * harmonic_component. harmogram_intensity_components samples an orb-shaped intensity curve around
 * the circle and takes its discrete Fourier coefficients. harmogram_trace_batch then takes, for
 * each sample, the harmonics of the longitude differences and projects them onto those
 * coefficients to get one total strength per sample. Entry j of the trace's intensity_components
 * weighs harmonics[j], so both must come in the same order.
 */
#include "astrology/harmograms.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "astrology/degree_reduction.hpp"
#include "astrology/parallel_rows.hpp"

namespace tavrin::native {

namespace {

// Any unrecognised mode string maps to unknown; it is refused only where a sample falls inside an
// orb.
enum class OrbShape { cosine_bell, top_hat, triangular, gaussian, unknown };

OrbShape orb_shape(const std::string& mode) {
    if (mode == "cosine_bell") {
        return OrbShape::cosine_bell;
    }
    if (mode == "top_hat") {
        return OrbShape::top_hat;
    }
    if (mode == "triangular") {
        return OrbShape::triangular;
    }
    if (mode == "gaussian") {
        return OrbShape::gaussian;
    }
    return OrbShape::unknown;
}

// The ZA-parts of one sample: differences of source and target longitudes.
std::vector<double> za_parts(const std::vector<double>& source, const std::vector<double>& target,
                             const HarmogramTraceOptions& options) {
    std::vector<double> parts;
    // With different lists, or with ordered pairs, every source-target combination is taken. The
    // diagonal j == k is skipped only when one list is used twice without self pairs; include_self
    // has no effect when the lists differ. For example, 3 longitudes, ordered, without self pairs,
    // give 6 parts.
    if (!options.same_source_target || options.ordered) {
        const bool skip_self = options.same_source_target && !options.include_self;
        parts.reserve(source.size() * target.size());
        for (std::size_t j = 0; j < source.size(); ++j) {
            for (std::size_t k = 0; k < target.size(); ++k) {
                if (!(skip_self && j == k)) {
                    parts.push_back(reduce_to_360(source[j] - target[k]));
                }
            }
        }
    } else {
        // Each unordered pair of the one list once.
        const std::size_t n = source.size();
        // n(n+1)/2 is the count with self pairs. For 3 longitudes, the branch below gives 3 parts
        // without self pairs and 6 with them, the self pairs adding 3 zeros.
        parts.reserve(n * (n + 1) / 2);
        for (std::size_t j = 0; j < n; ++j) {
            for (std::size_t k = options.include_self ? j : j + 1; k < n; ++k) {
                parts.push_back(reduce_to_360(source[j] - source[k]));
            }
        }
    }
    return parts;
}

}  // namespace

HarmonicComponent harmonic_component(int harmonic, double x, double y) {
    const double amplitude = std::hypot(x, y);
    double phase = 0.0;
    // Written so that a NaN amplitude (from NaN longitudes or an empty
    // sampling) also gives phase 0.
    if (amplitude >= 1e-12) {
        phase = reduce_to_360(std::atan2(y, x) * kRadToDeg);
        // Folds a phase that rounds to within 1e-12 of 360 back to 0, keeping it in [0, 360).
        if (std::fabs(phase - 360.0) < 1e-12) {
            phase = 0.0;
        }
    }
    return {harmonic, amplitude, phase};
}

std::vector<HarmonicComponent> harmogram_compute_components(const std::vector<double>& longitudes_deg,
                                                            const std::vector<int>& harmonics, bool raw_sum) {
    // Refused here because the mean below divides by the count.
    if (longitudes_deg.empty()) {
        throw std::invalid_argument("longitudes_deg must not be empty");
    }
    const double n = static_cast<double>(longitudes_deg.size());
    std::vector<HarmonicComponent> out;
    out.reserve(harmonics.size());
    for (const int h : harmonics) {
        const double w = static_cast<double>(h);
        double x = 0.0;
        double y = 0.0;
        for (const double longitude : longitudes_deg) {
            // For example, longitudes 0 and 180 at h = 1 give x = 0 and amplitude below 1e-12, so
            // phase 0. At h = 2 the angles are 0 and 360, giving amplitude 1 and phase 0. Harmonic
            // 0 always gives amplitude 1 from the mean.
            const double angle = w * longitude * kDegToRad;
            x += std::cos(angle);
            y += std::sin(angle);
        }
        if (!raw_sum) {
            x /= n;
            y /= n;
        }
        out.push_back(harmonic_component(h, x, y));
    }
    return out;
}

IntensitySpectrum harmogram_intensity_components(const IntensityOrb& orb, int harmonic_start, int harmonic_stop,
                                                 int sample_count) {
    if (orb.harmonic_number < 1) {
        throw std::invalid_argument("harmonic_number must be positive");
    }
    if (orb.orb_scaling_mode != "equated_to_harmonic_one") {
        throw std::invalid_argument("unsupported orb_scaling_mode: " + orb.orb_scaling_mode);
    }
    if (sample_count < 0) {
        // Refused before the vectors below are sized from the count.
        throw std::length_error("vector too long");
    }
    const double harmonic_number = static_cast<double>(orb.harmonic_number);
    const double step = 360.0 / harmonic_number;
    std::vector<double> peaks;
    // Peaks sit at multiples of 360/H. For H = 4 they are 0, 90, 180 and 270; without the
    // conjunction they are 90, 180 and 270.
    for (int k = orb.include_conjunction ? 0 : 1; k < orb.harmonic_number; ++k) {
        peaks.push_back(static_cast<double>(k) * step);
    }
    const OrbShape shape = orb_shape(orb.orb_mode);
    double sigma = 0.0;
    if (shape == OrbShape::gaussian) {
        sigma = orb.gaussian_width_deg / harmonic_number;
        if (orb.gaussian_fwhm_mode) {
            // Divides by 2 sqrt(2 ln 2), about 2.3548, so a full width at half maximum becomes a
            // standard deviation. For example, a width of 10 at H = 2 gives sigma 5, and then
            // about 2.12.
            sigma = sigma / (2.0 * std::sqrt(2.0 * std::log(2.0)));
        }
    }
    // The orb shrinks with the harmonic: 12 degrees at H = 4 reaches 3 degrees on each side of a
    // peak.
    const double half_width = orb.orb_width_deg / harmonic_number;
    const double n = static_cast<double>(sample_count);

    std::vector<double> theta(static_cast<std::size_t>(sample_count));
    std::vector<double> intensity(static_cast<std::size_t>(sample_count), 0.0);
    double total = 0.0;
    for (std::size_t i = 0; i < theta.size(); ++i) {
        theta[i] = static_cast<double>(i) * 360.0 / n;
        double best = 0.0;
        for (const double q : peaks) {
            // Signed offset from the peak in [-180, 180), so that a peak at 0 is reached from 359
            // as well as from 1.
            double w = reduce_to_360(theta[i] - q);
            if (w >= 180.0) {
                w -= 360.0;
            }
            const double c = std::fabs(w);
            // Written negated so that a NaN offset or width also skips the peak.
            if (!(c <= half_width)) {
                continue;
            }
            double e = 0.0;
            switch (shape) {
                case OrbShape::cosine_bell:
                    // Falls from 1 at the peak to 0 at the orb's edge, since cos(pi) = -1.
                    e = (std::cos(c * 3.141592653589793 / half_width) + 1.0) * 0.5;
                    break;
                case OrbShape::top_hat:
                    e = 1.0;
                    break;
                case OrbShape::triangular:
                    e = 1.0 - c / half_width;
                    break;
                case OrbShape::gaussian:
                    // The Gaussian is cut off at half_width like the other shapes, so it does not
                    // reach 0 at the edge.
                    e = std::exp(-0.5 * ((c / sigma) * (c / sigma)));
                    break;
                case OrbShape::unknown:
                    // Reached only once a sample falls inside an orb, so an unknown mode with zero
                    // samples, or with no sample in reach of a peak, returns without error.
                    throw std::invalid_argument("unknown orb_mode: " + orb.orb_mode);
            }
            // Where orbs overlap, the strongest one counts; contributions are not summed.
            best = std::max(best, e);
        }
        intensity[i] = best;
        total += best;
    }

    IntensitySpectrum out;
    out.h0_amplitude = total / n;
    // Computed in 64 bits so that stop - start + 1 cannot overflow int. A stop one below the start
    // gives no components; anything lower is refused.
    const std::int64_t count = static_cast<std::int64_t>(harmonic_stop) - harmonic_start + 1;
    if (count < 0) {
        throw std::length_error("vector too long");
    }
    out.components.reserve(static_cast<std::size_t>(count));
    for (std::int64_t h = harmonic_start; h <= harmonic_stop; ++h) {
        const double w = static_cast<double>(h);
        double c = 0.0;
        double s = 0.0;
        for (std::size_t i = 0; i < theta.size(); ++i) {
            // The negative sign follows the forward transform e^(-i h theta), unlike the positive
            // angles used for longitudes.
            const double angle = -w * theta[i] * kDegToRad;
            c += intensity[i] * std::cos(angle);
            s += intensity[i] * std::sin(angle);
        }
        out.components.push_back(harmonic_component(static_cast<int>(h), c / n, s / n));
    }
    return out;
}

HarmogramTrace harmogram_trace_batch(const std::vector<std::vector<double>>& samples_source_lons,
                                     const std::vector<std::vector<double>>& samples_target_lons,
                                     const HarmogramTraceOptions& options, const std::vector<int>& harmonics,
                                     const std::vector<HarmonicComponent>& intensity_components) {
    const std::size_t harmonic_count = harmonics.size();
    const std::size_t sample_count = samples_source_lons.size();
    // Target lists are checked only when the sets differ; extra lists or extra intensity entries
    // are ignored.
    if (!options.same_source_target && samples_target_lons.size() < sample_count) {
        throw std::invalid_argument("samples_target_lons must hold one list per sample");
    }
    if (intensity_components.size() < harmonic_count) {
        throw std::invalid_argument("intensity_components must hold one entry per harmonic");
    }
    // Complex intensity weights a (cos phi, sin phi), read-only in the loop.
    std::vector<double> weight_re(harmonic_count);
    std::vector<double> weight_im(harmonic_count);
    for (std::size_t j = 0; j < harmonic_count; ++j) {
        const double a = intensity_components[j].amplitude;
        const double phi = intensity_components[j].phase_deg * kDegToRad;
        weight_re[j] = a * std::cos(phi);
        weight_im[j] = a * std::sin(phi);
    }

    HarmogramTrace out;
    out.total_strengths.assign(sample_count, 0.0);
    out.sample_components.resize(sample_count);
    // Each row writes only slot i of out's vectors, which are sized before the loop.
    for_each_row(sample_count, true, [&](std::size_t i) {
        const std::vector<double>& source = samples_source_lons[i];
        const std::vector<double>& target = options.same_source_target ? source : samples_target_lons[i];
        const std::vector<double> parts = za_parts(source, target, options);
        // An empty set of parts keeps m = 1, so every component is zero and the total is just
        // h0_contribution.
        const double m = (options.raw_sum || parts.empty()) ? 1.0 : 1.0 / static_cast<double>(parts.size());
        std::vector<HarmonicComponent> components;
        components.reserve(harmonic_count);
        double total = options.h0_contribution;
        for (std::size_t j = 0; j < harmonic_count; ++j) {
            const double w = static_cast<double>(harmonics[j]);
            double c = 0.0;
            double s = 0.0;
            for (const double p : parts) {
                const double angle = w * p * kDegToRad;
                c += std::cos(angle);
                s += std::sin(angle);
            }
            components.push_back(harmonic_component(harmonics[j], m * c, m * s));
            // Adds twice the real part of the product of m(c + i s) and (weight_re + i weight_im),
            // which is m c weight_re - m s weight_im.
            total += 2.0 * (m * c * weight_re[j] - m * s * weight_im[j]);
        }
        out.total_strengths[i] = total;
        out.sample_components[i] = std::move(components);
    });
    return out;
}

}  // namespace tavrin::native
