#pragma once

// Conversion of untyped Python sequences into native shapes. Each helper walks
// the sequence by index and reports empty or ragged input with a message that
// begins with the label naming the argument.

#include <cstddef>
#include <cstdint>
#include <vector>

#include <pybind11/pybind11.h>

#include "core/mat3.hpp"
#include "core/vec3.hpp"

namespace tavrin::native::module {

namespace py = pybind11;

struct Matrix {
    std::vector<double> data;  // row-major
    std::size_t rows = 0;
    std::size_t cols = 0;
};

struct Cube {
    std::vector<double> data;  // element (a, b, c) at (a * mid + b) * inner + c
    std::size_t outer = 0;
    std::size_t mid = 0;
    std::size_t inner = 0;
};

// The length of any sized object and one element of a sequence; a Python
// error raised on the way propagates unchanged.
std::size_t length_of(py::handle seq);
py::object item_at(py::handle seq, std::size_t i);

// One element as a double: float, int, or anything with a float or index
// conversion; otherwise the binding layer's cast error.
double element_to_double(py::handle element);

std::vector<double> sequence_to_doubles(py::handle seq, const char* label);
std::vector<std::int32_t> sequence_to_ints(py::handle seq, const char* label);
Matrix sequence_to_matrix(py::handle seq, const char* label);
Cube sequence_to_cube(py::handle seq, const char* label);
Mat3 sequence_to_mat3(py::handle seq);
Vec3 sequence_to_vec3(py::handle seq);

}  // namespace tavrin::native::module
