/*
 * Exposes the harmogram computations to Python through three functions. Each function first turns
 * its Python arguments into C++ values. It then runs the computation with the interpreter lock
 * released. Only after the lock is back does components_to_list turn the HarmonicComponent results
 * into lists of (harmonic, amplitude, phase_deg) tuples. The tuples in the second element of
 * harmogram_intensity_components's result have the (int, float, float) shape that
 * harmogram_trace_batch accepts as intensity_components, so one output can feed the other.
 */
#include <string>
#include <tuple>
#include <vector>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "astrology/harmograms.hpp"
#include "module/binders.hpp"
#include "module/collector_pause.hpp"
#include "module/result_builders.hpp"

namespace tavrin::native::module {

namespace {

using ComponentTuple = std::tuple<int, double, double>;

// Tuples filled element by element: a batch returns hundreds of thousands of
// them, and the generic tuple construction costs several times more.
py::list components_to_list(const std::vector<HarmonicComponent>& components) {
    // The list is created at its final length, and the loop assigns every slot, in the order of
    // the input vector.
    py::list out(components.size());
    for (std::size_t j = 0; j < components.size(); ++j) {
        const HarmonicComponent& c = components[j];
        py::tuple component(3);
        component[0] = py::int_(c.harmonic);
        component[1] = py::float_(c.amplitude);
        component[2] = py::float_(c.phase_deg);
        out[j] = std::move(component);
    }
    return out;
}

}  // namespace

void bind_harmograms(py::module_& m) {
    m.def(
        "harmogram_compute_components",
        [](const std::vector<double>& longitudes_deg, const std::vector<int>& harmonics, bool raw_sum) {
            // The pybind11 STL casters have already copied both Python sequences into these
            // vectors. The computation below therefore touches no Python object and can run
            // without the lock.
            std::vector<HarmonicComponent> components;
            {
                py::gil_scoped_release release;
                components = harmogram_compute_components(longitudes_deg, harmonics, raw_sum);
            }
            // Building Python objects needs the lock, so the list is made only after the release
            // scope has ended.
            return components_to_list(components);
        },
        py::arg("longitudes_deg"), py::arg("harmonics"), py::arg("raw_sum"),
        "Compute harmonic vector components (amplitude, phase) for a set of ecliptic longitudes. "
        "Returns list of (harmonic, amplitude, phase_deg).");
    m.def(
        "harmogram_intensity_components",
        [](int harmonic_number, int harmonic_start, int harmonic_stop, int sample_count, std::string orb_mode,
           double orb_width_deg, bool include_conjunction, std::string orb_scaling_mode, double gaussian_width_deg,
           bool gaussian_fwhm_mode) {
            // Brace initialisation binds these values by position, so their order must follow
            // IntensityOrb's members. The two strings are moved in, not copied.
            const IntensityOrb orb{harmonic_number,     std::move(orb_mode),         orb_width_deg,
                                   include_conjunction, std::move(orb_scaling_mode), gaussian_width_deg,
                                   gaussian_fwhm_mode};
            IntensitySpectrum spectrum;
            {
                py::gil_scoped_release release;
                spectrum = harmogram_intensity_components(orb, harmonic_start, harmonic_stop, sample_count);
            }
            // The zero-harmonic amplitude comes first, then the list of components, so callers
            // unpack a 2-tuple.
            return py::make_tuple(spectrum.h0_amplitude, components_to_list(spectrum.components));
        },
        py::arg("harmonic_number"), py::arg("harmonic_start"), py::arg("harmonic_stop"), py::arg("sample_count"),
        py::arg("orb_mode"), py::arg("orb_width_deg"), py::arg("include_conjunction"), py::arg("orb_scaling_mode"),
        py::arg("gaussian_width_deg") = 0.0, py::arg("gaussian_fwhm_mode") = false,
        "Sample the intensity orb function and compute its DFT spectrum. "
        "Returns (h0_amplitude, [(harmonic, amplitude, phase_deg), ...]).");
    m.def(
        "harmogram_trace_batch",
        [](const std::vector<std::vector<double>>& samples_source_lons,
           const std::vector<std::vector<double>>& samples_target_lons, bool same_source_target, bool ordered,
           bool include_self, bool raw_sum, double h0_contribution, const std::vector<int>& harmonics,
           const std::vector<ComponentTuple>& intensity_components) {
            // The Python tuples are copied into C++ components while the lock is still held. The
            // unpacking order (harmonic, amplitude, phase) matches the tuple order that
            // components_to_list produces.
            std::vector<HarmonicComponent> intensity;
            intensity.reserve(intensity_components.size());
            for (const auto& [harmonic, amplitude, phase] : intensity_components) {
                intensity.push_back({harmonic, amplitude, phase});
            }
            // The options are bound by position, so the order of the five flags and values must
            // follow HarmogramTraceOptions.
            const HarmogramTraceOptions options{same_source_target, ordered, include_self, raw_sum, h0_contribution};
            HarmogramTrace trace;
            {
                py::gil_scoped_release release;
                trace = harmogram_trace_batch(samples_source_lons, samples_target_lons, options, harmonics, intensity);
            }
            // This CollectorPause stays alive from here until the return. It covers the building
            // of all N nested lists.
            const CollectorPause pause;
            py::list components(trace.sample_components.size());
            for (std::size_t i = 0; i < trace.sample_components.size(); ++i) {
                // Each time sample gets its own list of H component tuples, in the order of
                // trace.sample_components.
                components[i] = components_to_list(trace.sample_components[i]);
            }
            return py::make_tuple(doubles_to_list(trace.total_strengths), std::move(components));
        },
        py::arg("samples_source_lons"), py::arg("samples_target_lons"), py::arg("same_source_target"),
        py::arg("ordered"), py::arg("include_self"), py::arg("raw_sum"), py::arg("h0_contribution"),
        py::arg("harmonics"), py::arg("intensity_components"),
        "Batch ZA-parts Fourier + intensity projection for N time samples, parallelised via OpenMP. "
        "Returns (total_strengths[N], sample_components[N][H]) where each component is (harmonic, amplitude, "
        "phase_deg).");
}

}  // namespace tavrin::native::module
