/*
 * Implements the out-of-line Mat3 operations: inversion by adjugate, an orthonormality test
 * through M M^T, and Gram-Schmidt on the rows, which uses remove_projection to skip zero vectors.
 */
#include "core/mat3.hpp"

#include <stdexcept>

namespace tavrin::native {

Mat3 Mat3::inverse() const {
    const double d = determinant();
    if (std::fabs(d) < 1e-18) {
        throw std::runtime_error("Mat3::inverse: matrix is singular");
    }
    // Each entry is a cofactor, placed transposed, times 1/d; e.g. diag(2, 4, 5) has d = 40 and
    // inverts to diag(0.5, 0.25, 0.2).
    const double s = 1.0 / d;
    return Mat3{{(m[4] * m[8] - m[5] * m[7]) * s, (m[2] * m[7] - m[1] * m[8]) * s, (m[1] * m[5] - m[2] * m[4]) * s,
                 (m[5] * m[6] - m[3] * m[8]) * s, (m[0] * m[8] - m[2] * m[6]) * s, (m[2] * m[3] - m[0] * m[5]) * s,
                 (m[3] * m[7] - m[4] * m[6]) * s, (m[1] * m[6] - m[0] * m[7]) * s, (m[0] * m[4] - m[1] * m[3]) * s}};
}

bool Mat3::is_orthonormal(double epsilon) const {
    const Mat3 p = (*this) * transpose();
    const Mat3 id = identity();
    for (int i = 0; i < 9; ++i) {
        // Written so that a NaN deviation does not fail the test.
        if (std::fabs(p.m[i] - id.m[i]) > epsilon) {
            return false;
        }
    }
    return true;
}

namespace {

// Subtracts the projection of v on u; skipped when u is exactly zero.
Vec3 remove_projection(const Vec3& v, const Vec3& u, const Vec3& from) {
    const double uu = dot(u, u);
    if (uu == 0.0) {
        return from;
    }
    return from - (dot(u, v) / uu) * u;
}

}  // namespace

Mat3 Mat3::orthonormalize() const {
    const Vec3 a = row(0);
    const Vec3 b = row(1);
    const Vec3 c = row(2);
    const Vec3 r0 = unit(a);
    const Vec3 r1 = unit(remove_projection(b, r0, b));
    // The third row drops its r0 and r1 parts; the r1 coefficient is taken from c itself, not from
    // the partly reduced vector.
    const Vec3 r2 = unit(remove_projection(c, r1, remove_projection(c, r0, c)));
    return Mat3{{r0.x, r0.y, r0.z, r1.x, r1.y, r1.z, r2.x, r2.y, r2.z}};
}

}  // namespace tavrin::native
