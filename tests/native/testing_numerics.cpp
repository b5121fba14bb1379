// Native closures for the solvers (tests and benchmarks), probes that show
// whether a callable was called back through the interpreter, and access to
// the floating-point control registers for the enclosure's refusal tests.

#include <cmath>
#include <cstdint>
#include <vector>

#include <pybind11/pybind11.h>

#include "core/light_time.hpp"
#include "core/root_finders.hpp"
#include "core/scan_drivers.hpp"
#include "core/vec3.hpp"
#include "module/python_callable.hpp"
#include "module/result_builders.hpp"
#include "testing_binders.hpp"

namespace tavrin::native::testing {

namespace binding = tavrin::native::module;

namespace {

// Stateless functions with the callback signatures. Called back through the
// interpreter they run with the lock held; called directly from a section that
// released it, they run without.
double lock_state_probe(double) { return PyGILState_Check() != 0 ? 1.0 : 0.0; }
Vec3 lock_state_vec3_probe(double t) { return {PyGILState_Check() != 0 ? 1.0 : 0.0, t, 0.0}; }

double native_sine(double x) { return std::sin(x); }

// Calls the converted callable once with the interpreter lock released.
double call_scalar_without_lock(const py::function& f, double x) {
    const ScalarFunction fn = binding::scalar_function_from_python(f);
    py::gil_scoped_release release;
    return fn(x);
}

py::tuple call_ephemeris_without_lock(const py::function& f, double t) {
    const EphemerisFunction fn = binding::ephemeris_function_from_python(f);
    Vec3 p;
    {
        py::gil_scoped_release release;
        p = fn(t);
    }
    return binding::triple_to_tuple(p.x, p.y, p.z);
}

// find_roots of sin over [a, b] with a native closure that counts its
// evaluations, either inline (the template over the closure) or through the
// type-erased entry. Returns (roots, evaluations).
py::tuple find_roots_native_sine(double a, double b, double dt, double tol, bool type_erased) {
    std::uint64_t evaluations = 0;
    const auto sine = [&evaluations](double x) {
        ++evaluations;
        return std::sin(x);
    };
    std::vector<double> roots;
    {
        py::gil_scoped_release release;
        roots = type_erased ? find_roots(ScalarFunction(sine), a, b, dt, tol) : find_roots(sine, a, b, dt, tol);
    }
    return py::make_tuple(binding::doubles_to_list(roots), evaluations);
}

// Every solver run on native closures (no type erasure) over fixed functions;
// the Python tests run the same problems through the module's functions.
py::dict native_closure_solutions() {
    const auto cubic = [](double x) { return x * x * x - 2.0 * x - 5.0; };
    const auto cubic_slope = [](double x) { return 3.0 * x * x - 2.0; };
    const auto cosine = [](double x) { return std::cos(x); };
    const auto moving_target = [](double t) { return Vec3{1.0 + 0.001 * t, 0.5, -0.25}; };
    py::dict out;
    out["brent_root"] = brent_root(cubic, 2.0, 3.0);
    out["brent_minimize"] = brent_minimize(cosine, 2.0, 4.5);
    out["newton_safe"] = newton_safe(cubic, cubic_slope, 2.0, 3.0);
    out["find_roots"] = binding::doubles_to_list(find_roots(cosine, 0.0, 20.0, 0.7));
    out["find_extrema"] = binding::doubles_to_list(find_extrema(cosine, 0.0, 20.0, 0.7));
    out["solve_light_time"] = solve_light_time(moving_target, Vec3{0.0, 0.0, 0.0}, 100.0);
    return out;
}

#if defined(__x86_64__)
// Raw x87 control word and SSE MXCSR: rounding fields, flush-to-zero (MXCSR
// bit 15) and denormals-are-zero (bit 6).
py::tuple float_environment() {
    std::uint16_t control = 0;
    std::uint32_t mxcsr = 0;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    __asm__ volatile("stmxcsr %0" : "=m"(mxcsr));
    return py::make_tuple(control, mxcsr);
}

void set_float_environment(std::uint16_t control, std::uint32_t mxcsr) {
    __asm__ volatile("fldcw %0" : : "m"(control));
    __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr));
}
#endif

}  // namespace

void bind_numerics_testing(py::module_& m) {
    m.def("lock_state_probe", &lock_state_probe, py::arg("x"));
    m.def("lock_state_vec3_probe", &lock_state_vec3_probe, py::arg("t"));
    // Same signature, but a closure with state: never called directly.
    m.def(
        "lock_state_probe_with_state",
        [offset = 0.0](double) { return (PyGILState_Check() != 0 ? 1.0 : 0.0) + offset; }, py::arg("x"));
    m.def("native_sine", &native_sine, py::arg("x"));
    m.def("call_scalar_without_lock", &call_scalar_without_lock, py::arg("f"), py::arg("x"));
    m.def("call_ephemeris_without_lock", &call_ephemeris_without_lock, py::arg("f"), py::arg("t"));
    m.def("find_roots_native_sine", &find_roots_native_sine, py::arg("a"), py::arg("b"), py::arg("dt"),
          py::arg("tol") = 1e-12, py::arg("type_erased") = false);
    m.def("native_closure_solutions", &native_closure_solutions);
#if defined(__x86_64__)
    m.def("float_environment", &float_environment);
    m.def("set_float_environment", &set_float_environment, py::arg("control"), py::arg("mxcsr"));
#endif
}

}  // namespace tavrin::native::testing
