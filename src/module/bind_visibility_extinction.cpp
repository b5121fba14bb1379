/*
 * Exposes the direct-extinction kernel class and the response-weight resolver. Each converts its
 * Python inputs to vectors with the lock held, computes with the lock released, and returns tuples
 * built once the lock is held again.
 */
#include <cstdint>
#include <vector>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "module/binders.hpp"
#include "module/result_builders.hpp"
#include "module/sequence_conversion.hpp"
#include "visibility/direct_extinction_kernel.hpp"
#include "visibility/response_weights.hpp"

namespace tavrin::native::module {

void bind_visibility_extinction(py::module_& m) {
    // The constructor takes a list of extinction magnitudes and a spectral bin count, passed to
    // the native constructor as given.
    py::class_<PhysicalVisibilityDirectExtinctionKernel>(m, "_PhysicalVisibilityDirectExtinctionKernel")
        .def(py::init<std::vector<double>, std::uint64_t>(), py::arg("extinction_magnitude"),
             py::arg("spectral_bin_count"))
        .def(
            "interpolate",
            [](const PhysicalVisibilityDirectExtinctionKernel& self, std::int64_t low, std::int64_t high,
               double fraction) {
                // row is declared outside the released block so that it can still be converted
                // afterwards; low, high and fraction go to interpolate unchecked.
                PhysicalVisibilityDirectExtinctionKernel::Row row;
                {
                    const py::gil_scoped_release release;
                    row = self.interpolate(low, high, fraction);
                }
                // Returns a pair (magnitudes, transmittances), each as a tuple of floats.
                return py::make_tuple(doubles_to_tuple(row.magnitudes), doubles_to_tuple(row.transmittances));
            },
            py::arg("low"), py::arg("high"), py::arg("fraction"));

    m.def(
        "_physical_visibility_resolve_response_weights",
        [](py::handle band_wavelength_nm, py::handle band_differential_magnitude, py::handle spectral_bin_start_nm,
           double base_scotopic_to_photopic_ratio, py::handle base_photopic, py::handle base_scotopic) {
            // Each sequence gets its own label for the converter, and all five are converted
            // before the lock is released.
            const std::vector<double> bands = sequence_to_doubles(band_wavelength_nm, "Band wavelengths");
            const std::vector<double> magnitudes =
                sequence_to_doubles(band_differential_magnitude, "Band differential magnitudes");
            const std::vector<double> bins = sequence_to_doubles(spectral_bin_start_nm, "Spectral bins");
            const std::vector<double> photopic = sequence_to_doubles(base_photopic, "Base photopic weights");
            const std::vector<double> scotopic = sequence_to_doubles(base_scotopic, "Base scotopic weights");
            ResolvedResponseWeights resolved;
            {
                const py::gil_scoped_release release;
                // The resolution itself runs without the lock; the base ratio is passed straight
                // through from Python.
                resolved = resolve_response_weights(bands, magnitudes, bins, base_scotopic_to_photopic_ratio,
                                                    photopic, scotopic);
            }
            // Returns (scotopic_to_photopic_ratio, photopic tuple, scotopic tuple) from the
            // resolved weights.
            return py::make_tuple(resolved.scotopic_to_photopic_ratio, doubles_to_tuple(resolved.photopic),
                                  doubles_to_tuple(resolved.scotopic));
        },
        py::arg("band_wavelength_nm"), py::arg("band_differential_magnitude"), py::arg("spectral_bin_start_nm"),
        py::arg("base_scotopic_to_photopic_ratio"), py::arg("base_photopic"), py::arg("base_scotopic"),
        "Resolve one doctrine-free physical-visibility response-weight kernel.");
}

}  // namespace tavrin::native::module
