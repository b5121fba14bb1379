#pragma once

#include <pybind11/pybind11.h>

#include "kernels/daf_catalog.hpp"

namespace tavrin::native::module {

namespace py = pybind11;

// The catalogue as the dictionary returned by read_daf_catalog and by the
// kernel handles' catalog methods. Needs the interpreter lock.
py::dict daf_catalog_to_dict(const DafCatalog& catalog);

}  // namespace tavrin::native::module
