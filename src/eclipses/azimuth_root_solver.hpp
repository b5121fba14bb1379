#pragma once

// Roots of a periodic objective over an interval of azimuths (radians), with
// fixed iteration counts: a one-degree grid, adaptive subdivision of every
// cell, tangencies at interior grid extrema and dense probes at both ends.
// Failures of the search itself are std::runtime_error.

#include <cmath>
#include <vector>

#include "core/root_finders.hpp"

namespace tavrin::native {

// 56 golden-section steps minimising g over [lo, hi]; the midpoint of the
// final bracket. g is called with the raw abscissae.
template <class G>
double golden_section_minimum(G g, double lo, double hi) {
    const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
    double x1 = hi - ratio * (hi - lo);
    double x2 = lo + ratio * (hi - lo);
    double g1 = g(x1);
    double g2 = g(x2);
    for (int i = 0; i < 56; ++i) {
        if (g2 >= g1) {
            hi = x2;
            x2 = x1;
            g2 = g1;
            x1 = hi - ratio * (hi - lo);
            g1 = g(x1);
        } else {
            lo = x1;
            x1 = x2;
            g1 = g2;
            x2 = lo + ratio * (hi - lo);
            g2 = g(x2);
        }
    }
    return (lo + hi) / 2.0;
}

// Every root of f over [a, b], normalised into [0, 2 pi), ascending and
// thinned to 0.0001 degree. Refuses a non-finite or empty domain ("azimuth
// root domain must be finite and ordered") and a bisection bracket that
// lost its sign change.
std::vector<double> solve_azimuth_roots(const ScalarFunction& f, double a, double b);

// Normalises, sorts and thins roots: a root within `tolerance` of the last
// kept one is dropped, and of two or more the last is dropped when it lies
// within `tolerance` of the first across 2 pi.
std::vector<double> thin_azimuth_roots(std::vector<double> roots, double tolerance);

}  // namespace tavrin::native
