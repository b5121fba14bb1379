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

// Each Python callable is wrapped by scalar_function_from_python or ephemeris_function_from_python
// before it reaches the native solver. Brackets, tolerances and iteration limits are passed
// through without checks here.
void bind_root_finding(py::module_& m) {
    m.def(
        "brent_root",
        [](const py::function& f, double a, double b, double tol, int max_iter) {
            // The defaults are tol 1e-12 and max_iter 100; whether f(a) and f(b) really differ in
            // sign is left to brent_root.
            return brent_root(scalar_function_from_python(f), a, b, tol, max_iter);
        },
        py::arg("f"), py::arg("a"), py::arg("b"), py::arg("tol") = 1e-12, py::arg("max_iter") = 100,
        "A root of f in [a, b] by Brent's method (f(a) and f(b) of opposite signs).");
    m.def(
        "brent_minimize",
        [](const py::function& f, double a, double b, double tol, int max_iter) {
            return brent_minimize(scalar_function_from_python(f), a, b, tol, max_iter);
        },
        py::arg("f"), py::arg("a"), py::arg("b"), py::arg("tol") = 1e-12, py::arg("max_iter") = 100,
        "The abscissa of a local minimum of f in [a, b] by Brent's method.");
    m.def(
        "newton_safe",
        [](const py::function& f, const py::function& df, double a, double b, double tol, int max_iter) {
            // f and df are wrapped separately, so each iteration may call back into Python twice.
            return newton_safe(scalar_function_from_python(f), scalar_function_from_python(df), a, b, tol, max_iter);
        },
        py::arg("f"), py::arg("df"), py::arg("a"), py::arg("b"), py::arg("tol") = 1e-12, py::arg("max_iter") = 100,
        "A root of f in [a, b] by Newton's method with df, kept inside the bracket by bisection.");
    m.def(
        "find_roots",
        [](const py::function& f, double a, double b, double dt, double tol) {
            // find_roots returns a vector of abscissas, copied into a Python list of floats; an
            // interval with no sign change yields an empty list.
            return doubles_to_list(find_roots(scalar_function_from_python(f), a, b, dt, tol));
        },
        py::arg("f"), py::arg("a"), py::arg("b"), py::arg("dt"), py::arg("tol") = 1e-12,
        "Roots of f in [a, b]: sign changes found by a scan of step dt, each refined by Brent's method.");
    m.def(
        "find_extrema",
        [](const py::function& f, double a, double b, double dt, double tol) {
            // The result comes back as a plain list of abscissas, converted the same way as for
            // find_roots.
            return doubles_to_list(find_extrema(scalar_function_from_python(f), a, b, dt, tol));
        },
        py::arg("f"), py::arg("a"), py::arg("b"), py::arg("dt"), py::arg("tol") = 1e-12,
        "Extrema of f in [a, b]: a scan of step dt, each bracketed extremum refined by Brent's method.");
    m.def(
        "solve_light_time",
        [](const py::function& target_ephemeris, const Vec3& observer_pos, double t_obs, double initial_tau, double tol,
           int max_iter) {
            // observer_pos must be a bound Vec3 object; here the defaults are initial_tau 0.0 and
            // only 10 iterations.
            return solve_light_time(ephemeris_function_from_python(target_ephemeris), observer_pos, t_obs, initial_tau,
                                    tol, max_iter);
        },
        py::arg("target_ephemeris"), py::arg("observer_pos"), py::arg("t_obs"), py::arg("initial_tau") = 0.0,
        py::arg("tol") = 1e-12, py::arg("max_iter") = 10,
        "Light time (days) from a target given by its ephemeris to an observer's position at t_obs.");
}

}  // namespace tavrin::native::module
