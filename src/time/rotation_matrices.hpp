#pragma once

#include "core/mat3.hpp"
#include "core/vec3.hpp"

namespace tavrin::native {

// The ordinary products used to chain and apply rotation matrices; no
// orthonormality is assumed or checked.
inline Mat3 rotation_matrix_multiply(const Mat3& a, const Mat3& b) { return a * b; }
inline Vec3 rotation_matrix_apply(const Mat3& matrix, const Vec3& vector) { return matrix * vector; }

}  // namespace tavrin::native
