/*
 * Validates and evaluates the 8-number penumbral shadow row. Validation refuses non-finite or
 * non-unit parts, and the clearance measures how far a site lies inside the cone across its axis.
 */
#include "eclipses/penumbral_shadow_row.hpp"

#include <cmath>
#include <stdexcept>

namespace tavrin::native {

void require_unit_length(const Vec3& v, const char* message) {
    const double length_sq = v.x * v.x + v.y * v.y + v.z * v.z;
    // The negated <= also refuses a NaN or infinite squared length.
    if (!(std::abs(length_sq - 1.0) <= 1e-12)) {
        throw std::invalid_argument(message);
    }
}

void validate_shadow_row(const ShadowRow& row) {
    if (!std::isfinite(row[0]) || !std::isfinite(row[1]) || !std::isfinite(row[2])) {
        throw std::invalid_argument("penumbral shadow plane point must be finite");
    }
    if (!std::isfinite(row[3]) || !std::isfinite(row[4]) || !std::isfinite(row[5])) {
        throw std::invalid_argument("penumbral shadow axis must be finite");
    }
    // The unit-length test runs only after the axis is known to be finite.
    require_unit_length({row[3], row[4], row[5]}, "penumbral shadow axis must be unit length");
    if (!std::isfinite(row[6]) || !std::isfinite(row[7])) {
        throw std::invalid_argument("penumbral shadow cone terms must be finite");
    }
}

double penumbral_clearance(const ShadowRow& row, const Vec3& site) {
    const Vec3 d{site.x - row[0], site.y - row[1], site.z - row[2]};
    const Vec3 axis{row[3], row[4], row[5]};
    // The explicit + 0.0 turns an axial coordinate of -0 into +0.
    const double h = axis.x * d.x + 0.0 + axis.y * d.y + axis.z * d.z;
    // r is the distance from the axis, found by removing d's axial part. For axis (0,0,1) through
    // the origin, c0 = 10, c1 = 0.5 and site (3,4,2): h = 2, r = 5, clearance = 2·0.5 + 10 − 5 =
    // 6.
    const double r = norm(d - h * axis);
    return h * row[7] + row[6] - r;
}

}  // namespace tavrin::native
