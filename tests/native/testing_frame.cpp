// The exception translation and the sequence conversion helpers.

#include <new>
#include <stdexcept>
#include <string>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "module/result_builders.hpp"
#include "module/sequence_conversion.hpp"
#include "testing_binders.hpp"

namespace tavrin::native::testing {

namespace binding = tavrin::native::module;

namespace {

// Not derived from std::exception, so tests can see how an exception outside the standard
// hierarchy crosses into Python.
struct NotAStdException {};

// Throws one native exception per row of the translation table.
void raise_native(const std::string& kind, const std::string& message) {
    // Kinds are matched in order. Any other string throws std::invalid_argument with the text
    // "unknown kind", which looks like the invalid_argument row. The bad_alloc row drops the
    // message.
    if (kind == "invalid_argument") throw std::invalid_argument(message);
    if (kind == "domain_error") throw std::domain_error(message);
    if (kind == "length_error") throw std::length_error(message);
    if (kind == "range_error") throw std::range_error(message);
    if (kind == "out_of_range") throw std::out_of_range(message);
    if (kind == "overflow_error") throw std::overflow_error(message);
    if (kind == "bad_alloc") throw std::bad_alloc();
    if (kind == "runtime_error") throw std::runtime_error(message);
    if (kind == "logic_error") throw std::logic_error(message);
    // These two are pybind11's own exception types, not standard ones.
    if (kind == "value_error") throw py::value_error(message);
    if (kind == "cast_error") throw py::cast_error(message);
    if (kind == "unknown") throw NotAStdException{};
    throw std::invalid_argument("unknown kind");
}

}  // namespace

// Each sequence helper is wrapped so that its converted result goes back to Python as lists or
// tuples, letting a test compare the round trip with its input. The label is passed through to the
// helper unchanged.
void bind_frame_testing(py::module_& m) {
    m.def("raise_native", &raise_native, py::arg("kind"), py::arg("message") = "");

    m.def("sequence_to_doubles", [](py::handle s, const char* label) {
        return binding::doubles_to_list(binding::sequence_to_doubles(s, label));
    });
    m.def("sequence_to_ints", [](py::handle s, const char* label) {
        const auto v = binding::sequence_to_ints(s, label);
        return py::list(py::cast(v));
    });
    m.def("sequence_to_matrix", [](py::handle s, const char* label) {
        const auto mat = binding::sequence_to_matrix(s, label);
        return binding::rows_to_lists(mat.data.data(), mat.rows, mat.cols);
    });
    m.def("sequence_to_cube", [](py::handle s, const char* label) {
        const auto cube = binding::sequence_to_cube(s, label);
        // The cube comes back as a flat tuple followed by its outer, mid and inner sizes, so a
        // test can check the shape separately from the values.
        return py::make_tuple(binding::doubles_to_tuple(cube.data), cube.outer, cube.mid, cube.inner);
    });
    m.def("sequence_to_mat3", [](py::handle s) {
        const auto mat = binding::sequence_to_mat3(s);
        return binding::rows_to_lists(mat.m.data(), 3, 3);
    });
    m.def("sequence_to_vec3", [](py::handle s) {
        const auto v = binding::sequence_to_vec3(s);
        return binding::triple_to_tuple(v.x, v.y, v.z);
    });
}

}  // namespace tavrin::native::testing
