#pragma once

// Builders that turn native results into Python lists and tuples.

#include <cstddef>
#include <vector>

#include <pybind11/pybind11.h>

#include "core/vec3.hpp"

namespace tavrin::native::module {

namespace py = pybind11;

py::list doubles_to_list(const std::vector<double>& values);
py::tuple doubles_to_tuple(const std::vector<double>& values);
// A list of `rows` lists of `cols` floats from row-major data.
py::list rows_to_lists(const double* data, std::size_t rows, std::size_t cols);
py::tuple triple_to_tuple(double a, double b, double c);
py::list vec3_to_list(const Vec3& v);
py::tuple vec3_to_tuple(const Vec3& v);

// Runs `compute` (returning std::vector<double>) with the interpreter lock
// released, then builds the list of its values with the lock held again.
template <class Compute>
py::list released_doubles_list(Compute compute) {
    std::vector<double> values;
    {
        py::gil_scoped_release release;
        values = compute();
    }
    return doubles_to_list(values);
}

}  // namespace tavrin::native::module
