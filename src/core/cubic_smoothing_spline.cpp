#include "core/cubic_smoothing_spline.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace tavrin::native {

CubicSmoothingSpline::CubicSmoothingSpline(std::vector<double> x, std::vector<double> y, double p)
    : x_(std::move(x)), y_(std::move(y)), lambda_(p) {
    if (x_.empty() || x_.size() != y_.size()) {
        throw std::invalid_argument("CubicSmoothingSpline: x and y must have the same non-zero length");
    }
    if (!std::isfinite(p) || p < 0.0) {
        throw std::invalid_argument("CubicSmoothingSpline: p must be finite and non-negative");
    }
    for (std::size_t i = 0; i < x_.size(); ++i) {
        if (!std::isfinite(x_[i]) || !std::isfinite(y_[i])) {
            throw std::invalid_argument("CubicSmoothingSpline: x and y values must be finite");
        }
        if (i > 0 && !(x_[i] > x_[i - 1])) {
            throw std::invalid_argument("CubicSmoothingSpline: x values must be strictly increasing");
        }
    }
    fit();
}

// Solves (R + lambda Q^T Q) gamma = Q^T y for the second derivatives gamma at
// the interior knots, R the tridiagonal roughness matrix and Q the n x (n - 2)
// second-difference matrix. The system is pentadiagonal and symmetric
// positive-definite; it is factorised as L L^T with L kept as three vectors
// (its diagonal and two sub-diagonals). With one or two unknowns the same
// recursion reduces to the closed forms f = sqrt(A00), gamma0 = (b0/f)/f and
// g = A01/f, l = sqrt(A11 - g^2), operation for operation.
void CubicSmoothingSpline::fit() {
    const std::size_t n = x_.size();
    h_.resize(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        h_[i] = x_[i + 1] - x_[i];
    }
    m_.assign(n, 0.0);
    if (n < 3) {
        y_hat_ = y_;
        return;
    }
    const std::size_t m = n - 2;
    const double lambda = lambda_;
    const std::vector<double>& h = h_;

    // Band of A: diagonal, first and second super-diagonals; and b = Q^T y.
    std::vector<double> a0(m), a1(m, 0.0), a2(m, 0.0), rhs(m);
    for (std::size_t i = 0; i < m; ++i) {
        const double s = 1.0 / h[i] + 1.0 / h[i + 1];
        a0[i] = (h[i] + h[i + 1]) / 3.0 + lambda * (s * s + 1.0 / (h[i] * h[i]) + 1.0 / (h[i + 1] * h[i + 1]));
        if (i + 1 < m) {
            a1[i] = h[i + 1] / 6.0 + lambda * (-1.0 / h[i + 1]) * (2.0 / h[i + 1] + 1.0 / h[i] + 1.0 / h[i + 2]);
        }
        if (i + 2 < m) {
            a2[i] = lambda / (h[i + 2] * h[i + 1]);
        }
        rhs[i] = y_[i] / h[i] - (1.0 / h[i + 1] + 1.0 / h[i]) * y_[i + 1] + y_[i + 2] / h[i + 1];
    }

    // L: diag(j) = L(j,j), sub1(j) = L(j+1,j), sub2(j) = L(j+2,j).
    std::vector<double> diag(m), sub1(m, 0.0), sub2(m, 0.0);
    for (std::size_t j = 0; j < m; ++j) {
        double radicand = a0[j];
        if (j >= 1) {
            radicand = radicand - sub1[j - 1] * sub1[j - 1];
        }
        if (j >= 2) {
            radicand = radicand - sub2[j - 2] * sub2[j - 2];
        }
        if (!(radicand > 0.0)) {
            throw std::runtime_error("CubicSmoothingSpline Cholesky: system is not positive-definite");
        }
        diag[j] = std::sqrt(radicand);
        if (j + 1 < m) {
            double numerator = a1[j];
            if (j >= 1) {
                numerator = numerator - sub2[j - 1] * sub1[j - 1];
            }
            sub1[j] = numerator / diag[j];
        }
        if (j + 2 < m) {
            sub2[j] = a2[j] / diag[j];
        }
    }

    std::vector<double> z(m);
    for (std::size_t k = 0; k < m; ++k) {
        double v = rhs[k];
        if (k >= 1) {
            v = v - sub1[k - 1] * z[k - 1];
        }
        if (k >= 2) {
            v = v - sub2[k - 2] * z[k - 2];
        }
        z[k] = v / diag[k];
    }
    std::vector<double> gamma(m);
    for (std::size_t k = m; k-- > 0;) {
        double v = z[k];
        if (k + 1 < m) {
            v = v - sub1[k] * gamma[k + 1];
        }
        if (k + 2 < m) {
            v = v - sub2[k] * gamma[k + 2];
        }
        gamma[k] = v / diag[k];
    }

    std::copy(gamma.begin(), gamma.end(), m_.begin() + 1);

    // y_hat = y - lambda Q gamma; column k of Q touches rows k, k + 1, k + 2.
    y_hat_.resize(n);
    for (std::size_t j = 0; j < n; ++j) {
        double q_gamma = 0.0;
        if (j >= 2 && j - 2 < m) {
            q_gamma = q_gamma + gamma[j - 2] / h[j - 1];
        }
        if (j >= 1 && j - 1 < m) {
            q_gamma = q_gamma - (1.0 / h[j] + 1.0 / h[j - 1]) * gamma[j - 1];
        }
        if (j < m) {
            q_gamma = q_gamma + gamma[j] / h[j];
        }
        y_hat_[j] = y_[j] - lambda * q_gamma;
    }
}

double CubicSmoothingSpline::evaluate(double target) const {
    if (!std::isfinite(target)) {
        throw std::invalid_argument("CubicSmoothingSpline: target must be finite");
    }
    if (target <= x_.front()) {
        return y_hat_.front();
    }
    if (target >= x_.back()) {
        return y_hat_.back();
    }
    const std::size_t k = static_cast<std::size_t>(std::upper_bound(x_.begin(), x_.end(), target) - x_.begin());
    const double h = h_[k - 1];
    const double d = (target - x_[k - 1]) / h;
    const double e = (x_[k] - target) / h;
    return ((d * d * d - d) * m_[k] + (e * e * e - e) * m_[k - 1]) * (h * h) / 6.0 + (d * y_hat_[k] + e * y_hat_[k - 1]);
}

}  // namespace tavrin::native
