// The penumbral clearance scanner. Construction validates with the lock held;
// a scan validates and runs with it released.

#include <array>
#include <vector>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "eclipses/penumbral_clearance_scanner.hpp"
#include "module/binders.hpp"

namespace tavrin::native::module {

void bind_penumbral_clearance(py::module_& m) {
    py::class_<PenumbralClearanceScan>(m, "PenumbralClearanceScan")
        .def_readonly("sampled_maximum", &PenumbralClearanceScan::sampled_maximum)
        .def_readonly("local_maximum_brackets", &PenumbralClearanceScan::local_maximum_brackets);

    py::class_<PenumbralClearanceScanner>(m, "PenumbralClearanceScanner")
        .def(py::init<std::vector<double>, std::vector<ShadowRow>>(), py::arg("epochs"), py::arg("shadow_rows"))
        .def("size", &PenumbralClearanceScanner::size)
        .def("scan", &PenumbralClearanceScanner::scan, py::arg("site_xyz_itrf_km"), py::arg("witness_epoch"),
             py::arg("witness_shadow_row"), py::call_guard<py::gil_scoped_release>());
}

}  // namespace tavrin::native::module
