// Root finding, extremum scans and light time. The callables may be Python
// code, so these functions keep the interpreter lock; each callback takes it
// per call (python_callable.hpp).

#include <pybind11/pybind11.h>

#include "core/light_time.hpp"
#include "core/root_finders.hpp"
#include "core/scan_drivers.hpp"
#include "core/vec3.hpp"
#include "module/binders.hpp"
#include "module/python_callable.hpp"
#include "module/result_builders.hpp"

namespace tavrin::native::module {

void bind_root_finding(py::module_& m) {
    m.def(
        "brent_root",
        [](const py::function& f, double a, double b, double tol, int max_iter) {
            return brent_root(scalar_function_from_python(f), a, b, tol, max_iter);
        },
        py::arg("f"), py::arg("a"), py::arg("b"), py::arg("tol") = 1e-12, py::arg("max_iter") = 100);
    m.def(
        "brent_minimize",
        [](const py::function& f, double a, double b, double tol, int max_iter) {
            return brent_minimize(scalar_function_from_python(f), a, b, tol, max_iter);
        },
        py::arg("f"), py::arg("a"), py::arg("b"), py::arg("tol") = 1e-12, py::arg("max_iter") = 100);
    m.def(
        "newton_safe",
        [](const py::function& f, const py::function& df, double a, double b, double tol, int max_iter) {
            return newton_safe(scalar_function_from_python(f), scalar_function_from_python(df), a, b, tol, max_iter);
        },
        py::arg("f"), py::arg("df"), py::arg("a"), py::arg("b"), py::arg("tol") = 1e-12, py::arg("max_iter") = 100);
    m.def(
        "find_roots",
        [](const py::function& f, double a, double b, double dt, double tol) {
            return doubles_to_list(find_roots(scalar_function_from_python(f), a, b, dt, tol));
        },
        py::arg("f"), py::arg("a"), py::arg("b"), py::arg("dt"), py::arg("tol") = 1e-12);
    m.def(
        "find_extrema",
        [](const py::function& f, double a, double b, double dt, double tol) {
            return doubles_to_list(find_extrema(scalar_function_from_python(f), a, b, dt, tol));
        },
        py::arg("f"), py::arg("a"), py::arg("b"), py::arg("dt"), py::arg("tol") = 1e-12);
    m.def(
        "solve_light_time",
        [](const py::function& target_ephemeris, const Vec3& observer_pos, double t_obs, double initial_tau, double tol,
           int max_iter) {
            return solve_light_time(ephemeris_function_from_python(target_ephemeris), observer_pos, t_obs, initial_tau,
                                    tol, max_iter);
        },
        py::arg("target_ephemeris"), py::arg("observer_pos"), py::arg("t_obs"), py::arg("initial_tau") = 0.0,
        py::arg("tol") = 1e-12, py::arg("max_iter") = 10);
}

}  // namespace tavrin::native::module
