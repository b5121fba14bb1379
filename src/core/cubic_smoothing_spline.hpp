#pragma once

// A natural cubic smoothing spline fitted by the Reinsch method: it minimises
// the squared distance to the data plus lambda times the integrated squared
// second derivative. lambda = 0 interpolates; as lambda grows the fit tends to
// the least-squares line.

#include <cstddef>
#include <vector>

namespace tavrin::native {

class CubicSmoothingSpline {
public:
    // Fits the spline to strictly increasing finite knots x with finite values
    // y and smoothing weight p (finite, >= 0). Throws std::invalid_argument for
    // bad input, std::runtime_error when the band system is not positive-definite.
    CubicSmoothingSpline(std::vector<double> x, std::vector<double> y, double p);

    // The spline at a finite target; constant (the end fitted value) outside
    // the knots.
    double evaluate(double target) const;

    const std::vector<double>& knots() const { return x_; }
    const std::vector<double>& fitted_values() const { return y_hat_; }
    // Second derivatives at the knots; zero at both ends.
    const std::vector<double>& second_derivatives() const { return m_; }

private:
    void fit();

    std::vector<double> x_;
    std::vector<double> y_;
    double lambda_;
    std::vector<double> h_;
    std::vector<double> y_hat_;
    std::vector<double> m_;
};

}  // namespace tavrin::native
