#pragma once

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tavrin::native {

// A 3-vector of doubles with value semantics.
struct Vec3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

inline Vec3 operator+(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator-(const Vec3& a) { return {-a.x, -a.y, -a.z}; }
inline Vec3 operator*(double s, const Vec3& a) { return {s * a.x, s * a.y, s * a.z}; }
inline Vec3 operator*(const Vec3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3 operator/(const Vec3& a, double s) { return {a.x / s, a.y / s, a.z / s}; }

inline double dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline double norm(const Vec3& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

// Only an exactly zero norm is refused; a NaN norm propagates into the result.
inline Vec3 unit(const Vec3& a) {
    const double n = norm(a);
    if (n == 0.0) {
        throw std::runtime_error("Vec3::unit: cannot normalise a zero vector");
    }
    return {a.x / n, a.y / n, a.z / n};
}

// Angle between two vectors in degrees; 0 when either vector is zero.
inline double angular_separation(const Vec3& a, const Vec3& b) {
    const double p = norm(a) * norm(b);
    if (p == 0.0) {
        return 0.0;
    }
    const double c = std::clamp(dot(a, b) / p, -1.0, 1.0);
    return std::acos(c) * 57.29577951308232;
}

}  // namespace tavrin::native
