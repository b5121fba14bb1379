#pragma once

#include <array>
#include <cmath>

#include "core/vec3.hpp"

namespace tavrin::native {

// A 3x3 matrix of doubles, row-major: m[3 * i + k] is row i, column k.
// Default construction gives the zero matrix, not the identity.
struct Mat3 {
    std::array<double, 9> m{};

    static Mat3 identity() { return Mat3{{1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0}}; }

    // Frame rotations (passive convention): the coordinate frame turns by +angle.
    static Mat3 rot_x(double angle) {
        const double c = std::cos(angle);
        const double s = std::sin(angle);
        return Mat3{{1.0, 0.0, 0.0, 0.0, c, s, 0.0, -s, c}};
    }
    static Mat3 rot_y(double angle) {
        const double c = std::cos(angle);
        const double s = std::sin(angle);
        return Mat3{{c, 0.0, -s, 0.0, 1.0, 0.0, s, 0.0, c}};
    }
    static Mat3 rot_z(double angle) {
        const double c = std::cos(angle);
        const double s = std::sin(angle);
        return Mat3{{c, s, 0.0, -s, c, 0.0, 0.0, 0.0, 1.0}};
    }

    Vec3 row(int i) const { return {m[3 * i], m[3 * i + 1], m[3 * i + 2]}; }

    Mat3 transpose() const {
        return Mat3{{m[0], m[3], m[6], m[1], m[4], m[7], m[2], m[5], m[8]}};
    }

    // Cofactor expansion along row 0.
    double determinant() const {
        return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
               m[2] * (m[3] * m[7] - m[4] * m[6]);
    }

    // Adjugate over determinant; refuses |det| < 1e-18. A NaN determinant yields NaNs.
    Mat3 inverse() const;

    // True unless some entry of M * M^T differs from the identity by more than epsilon.
    bool is_orthonormal(double epsilon = 1e-12) const;

    // Classical Gram-Schmidt over the rows, each projection taken from the input row.
    Mat3 orthonormalize() const;
};

inline Vec3 operator*(const Mat3& a, const Vec3& v) {
    const auto& m = a.m;
    return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
            m[6] * v.x + m[7] * v.y + m[8] * v.z};
}

inline Mat3 operator*(const Mat3& a, const Mat3& b) {
    Mat3 r;
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 3; ++k) {
            r.m[3 * i + k] = a.m[3 * i] * b.m[k] + a.m[3 * i + 1] * b.m[3 + k] + a.m[3 * i + 2] * b.m[6 + k];
        }
    }
    return r;
}

}  // namespace tavrin::native
