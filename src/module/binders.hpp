#pragma once

// One binder per family of the Python interface. The module-definition body
// calls them in a fixed order, each class before the functions that use it.
//
// Holders: evaluators, the planetary evaluator and the two kernel handles are
// bound with std::shared_ptr (native code keeps the same objects Python sees);
// every other class keeps pybind11's default sole-ownership holder.

#include <pybind11/pybind11.h>

namespace tavrin::native::module {

namespace py = pybind11;

void bind_interval_enclosure(py::module_& m);
void bind_vectors(py::module_& m);
void bind_root_finding(py::module_& m);
void bind_interpolation(py::module_& m);
void bind_daf_catalog(py::module_& m);
void bind_spk_payloads(py::module_& m);
void bind_chebyshev_records(py::module_& m);
void bind_type13_records(py::module_& m);
void bind_evaluators(py::module_& m);
void bind_spk_kernel_handle(py::module_& m);
void bind_pck_kernel_handle(py::module_& m);
void bind_planetary_evaluator(py::module_& m);
void bind_coordinate_conversions(py::module_& m);
void bind_calendar_time_scales(py::module_& m);
void bind_earth_orientation(py::module_& m);
void bind_longitude_search(py::module_& m);
void bind_occultations_search_pool(py::module_& m);
void bind_eclipses(py::module_& m);
void bind_penumbral_clearance(py::module_& m);
void bind_penumbral_envelope(py::module_& m);
void bind_local_eclipses(py::module_& m);
void bind_angles_house_cusps(py::module_& m);
void bind_astrology_points(py::module_& m);
void bind_primary_directions(py::module_& m);
void bind_harmograms(py::module_& m);
void bind_heliacal_visibility(py::module_& m);
void bind_visibility_extinction(py::module_& m);
void bind_lola(py::module_& m);
void bind_observer(py::module_& m);

}  // namespace tavrin::native::module
