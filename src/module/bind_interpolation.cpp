// Horner and Lagrange evaluation and the cubic smoothing spline. All run with
// the interpreter lock held.

#include <vector>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "core/cubic_smoothing_spline.hpp"
#include "core/polynomial_interpolation.hpp"
#include "module/binders.hpp"
#include "module/result_builders.hpp"
#include "module/sequence_conversion.hpp"

namespace tavrin::native::module {

void bind_interpolation(py::module_& m) {
    m.def(
        "horner",
        [](const py::object& coeffs, double x) {
            // The label names the argument in conversion error messages. The coefficients are
            // copied into a vector before evaluation.
            return horner(sequence_to_doubles(coeffs, "Horner coefficients"), x);
        },
        py::arg("coeffs"), py::arg("x"),
        "Value at x of the polynomial with the given coefficients (highest degree first).");
    m.def(
        "lagrange_interpolate",
        [](const py::object& x_pts, const py::object& y_pts, double x) {
            // x and y are converted separately, each with its own error label. Pairing their
            // lengths is left to lagrange_interpolate.
            const std::vector<double> xs = sequence_to_doubles(x_pts, "Lagrange x points");
            const std::vector<double> ys = sequence_to_doubles(y_pts, "Lagrange y points");
            return lagrange_interpolate(xs, ys, x);
        },
        py::arg("x_pts"), py::arg("y_pts"), py::arg("x"),
        "Value at x of the Lagrange polynomial through the points (x_pts, y_pts).");

    py::class_<CubicSmoothingSpline>(m, "CubicSmoothingSpline")
        .def(py::init([](FloatSequence x, FloatSequence y, double p) {
                 // take() moves both buffers into the spline, which is then returned by value.
                 return CubicSmoothingSpline(x.values.take(), y.values.take(), p);
             }),
             py::arg("x"), py::arg("y"), py::arg("p"))
        .def("evaluate", &CubicSmoothingSpline::evaluate, py::arg("target"))
        .def("get_knots", [](const CubicSmoothingSpline& s) { return doubles_to_list(s.knots()); })
        .def("get_y_hat", [](const CubicSmoothingSpline& s) { return doubles_to_list(s.fitted_values()); })
        .def("get_M", [](const CubicSmoothingSpline& s) { return doubles_to_list(s.second_derivatives()); });
}

}  // namespace tavrin::native::module
