#pragma once

// Polynomial evaluation from coefficients and Lagrange interpolation through
// points, both in double precision with a fixed order of operations.

#include <vector>

namespace tavrin::native {

// The polynomial c(0) + c(1) x + ... + c(n-1) x^(n-1) at x by Horner's scheme;
// 0 for no coefficients.
double horner(const std::vector<double>& coeffs, double x);

// The Lagrange interpolating polynomial through (x_pts(i), y_pts(i)) at x, as
// the sum over i of y(i) times the product over j != i of
// (x - x(j)) / (x(i) - x(j)). Repeated abscissae are not detected (they give
// infinities or NaN). Throws std::runtime_error "Lagrange points must have same
// size" when the lengths differ.
double lagrange_interpolate(const std::vector<double>& x_pts, const std::vector<double>& y_pts, double x);

}  // namespace tavrin::native
