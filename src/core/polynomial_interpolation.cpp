/*
 * Evaluates polynomials two ways: from coefficients by Horner's scheme, and through given points
 * by Lagrange's formula.
 */
#include "core/polynomial_interpolation.hpp"

#include <cstddef>
#include <stdexcept>

namespace tavrin::native {

double horner(const std::vector<double>& coeffs, double x) {
    double b = 0.0;
    // The test i-- > 0 runs i from size-1 down to 0 without the unsigned counter wrapping; coeffs
    // {1, 2} at x = 3 gives 2, then 2*3 + 1 = 7.
    for (std::size_t i = coeffs.size(); i-- > 0;) {
        b = b * x + coeffs[i];
    }
    return b;
}

double lagrange_interpolate(const std::vector<double>& x_pts, const std::vector<double>& y_pts, double x) {
    if (x_pts.size() != y_pts.size()) {
        throw std::runtime_error("Lagrange points must have same size");
    }
    const std::size_t n = x_pts.size();
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        double term = y_pts[i];
        for (std::size_t j = 0; j < n; ++j) {
            if (j != i) {
                term *= (x - x_pts[j]) / (x_pts[i] - x_pts[j]);
            }
        }
        sum += term;
    }
    return sum;
}

}  // namespace tavrin::native
