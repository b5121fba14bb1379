#pragma once

// The test-only module registers one group of functions per area, each from
// its own source file in this folder.

#include <pybind11/pybind11.h>

namespace tavrin::native::testing {

namespace py = pybind11;

void bind_frame_testing(py::module_& m);
void bind_evaluators_testing(py::module_& m);
void bind_kernels_testing(py::module_& m);
void bind_numerics_testing(py::module_& m);
void bind_time_testing(py::module_& m);

}  // namespace tavrin::native::testing
