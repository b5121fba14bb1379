#pragma once

// Scan-and-refine drivers: every root, or every local extremum, of a scalar
// function over an interval, found by sampling at a fixed step and refining
// each bracket with Brent's methods.
//
// Templates over the callable like the solvers they drive; the ScalarFunction
// instantiations are compiled once, in scan_drivers.cpp. An exception thrown by
// the callable leaves the driver with nothing returned.

#include <algorithm>
#include <functional>
#include <vector>

#include "core/root_finders.hpp"

namespace tavrin::native {

// Rejects a step that cannot carry the scan from a to b: dt not positive (zero,
// negative or NaN), or, when the scan runs, a or b infinite or dt so small that
// adding it leaves the abscissa of largest magnitude unchanged. `name` prefixes
// the std::invalid_argument message. `scan_runs` tells whether the caller will
// sample past a at all.
void require_advancing_step(const char* name, double a, double b, double dt, bool scan_runs);

// Every root of f in [a, b], ascending: one evaluation per step of dt (the last
// step shortened to end at b), and brent_root (max_iter 100, tol) on each step
// whose end values have a product <= 0. A root lying exactly on a sample is
// reported by both neighbouring steps.
template <class F>
std::vector<double> find_roots(F f, double a, double b, double dt, double tol = 1e-12) {
    require_advancing_step("find_roots", a, b, dt, a < b);
    std::vector<double> roots;
    double t = a;
    double ft = f(a);
    while (t < b) {
        const double u = std::min(b, t + dt);
        const double fu = f(u);
        if (ft * fu <= 0.0) {
            roots.push_back(brent_root(std::ref(f), t, u, tol, 100));
        }
        t = u;
        ft = fu;
    }
    return roots;
}

// The abscissae of every local extremum of f in [a, b], in scan order: samples
// a, a + dt, a + 2dt, ... up to b, and brent_minimize (max_iter 100, tol) over
// every strict triple (f, or -f for a maximum) on its outer samples. Flat
// triples are ignored.
template <class F>
std::vector<double> find_extrema(F f, double a, double b, double dt, double tol = 1e-12) {
    double t2 = (dt + dt) + a;
    require_advancing_step("find_extrema", a, b, dt, t2 <= b);
    std::vector<double> extrema;
    if (t2 > b) {
        return extrema;
    }
    double t0 = a;
    double f0 = f(a);
    double t1 = a + dt;
    double f1 = f(t1);
    const auto negated = [&f](double x) { return -f(x); };
    while (t2 <= b) {
        const double f2 = f(t2);
        if (f0 > f1 && f2 > f1) {
            extrema.push_back(brent_minimize(std::ref(f), t0, t2, tol, 100));
        } else if (f1 > f0 && f1 > f2) {
            extrema.push_back(brent_minimize(negated, t0, t2, tol, 100));
        }
        t0 = t1;
        f0 = f1;
        t1 = t2;
        f1 = f2;
        t2 = t2 + dt;
    }
    return extrema;
}

extern template std::vector<double> find_roots<ScalarFunction>(ScalarFunction, double, double, double, double);
extern template std::vector<double> find_extrema<ScalarFunction>(ScalarFunction, double, double, double, double);

}  // namespace tavrin::native
