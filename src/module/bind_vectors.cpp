/*
 * Binds Vec3 and Mat3 as Python classes. Mat3 keeps its nine entries in a flat array m indexed row
 * by row. mat3_from_rows turns three rows of three numbers into that layout, both for the
 * constructor and for setting data.
 */
#include <array>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "core/mat3.hpp"
#include "core/vec3.hpp"
#include "module/binders.hpp"
#include "module/result_builders.hpp"

namespace tavrin::native::module {

namespace {

using Rows = std::array<std::array<double, 3>, 3>;

Mat3 mat3_from_rows(const Rows& rows) {
    Mat3 out;
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 3; ++k) {
            // Row-major index: rows[1][2] lands in m[5].
            out.m[3 * i + k] = rows[i][k];
        }
    }
    return out;
}

}  // namespace

void bind_vectors(py::module_& m) {
    // The Vec3 fields are writable, so Python can change a vector in place.
    py::class_<Vec3>(m, "Vec3")
        .def(py::init([](double x, double y, double z) { return Vec3{x, y, z}; }))
        .def_readwrite("x", &Vec3::x)
        .def_readwrite("y", &Vec3::y)
        .def_readwrite("z", &Vec3::z)
        .def("norm", [](const Vec3& v) { return norm(v); })
        .def("unit", [](const Vec3& v) { return unit(v); });

    // Rows is a fixed-size std::array, so pybind11 accepts only exactly three rows of three
    // numbers; the data setter replaces the whole matrix, and mul_mat and compose both return the
    // product a * b.
    py::class_<Mat3>(m, "Mat3")
        .def(py::init<>())
        .def(py::init(&mat3_from_rows))
        .def_property(
            "data", [](const Mat3& a) { return rows_to_lists(a.m.data(), 3, 3); },
            [](Mat3& a, const Rows& rows) { a = mat3_from_rows(rows); })
        .def_static("identity", &Mat3::identity)
        .def_static("mul_vec", [](const Mat3& a, const Vec3& v) { return a * v; })
        .def_static("mul_mat", [](const Mat3& a, const Mat3& b) { return a * b; })
        .def_static("compose", [](const Mat3& a, const Mat3& b) { return a * b; })
        .def("transpose", &Mat3::transpose)
        .def("determinant", &Mat3::determinant)
        .def("inverse", &Mat3::inverse)
        .def("is_orthonormal", &Mat3::is_orthonormal, py::arg("epsilon") = 1e-12)
        .def("orthonormalize", &Mat3::orthonormalize)
        .def_static("rot_x", &Mat3::rot_x)
        .def_static("rot_y", &Mat3::rot_y)
        .def_static("rot_z", &Mat3::rot_z);
    // The two-vector angular_separation is registered with the longitude
    // search, after its evaluator overloads, which are tried first.
}

}  // namespace tavrin::native::module
