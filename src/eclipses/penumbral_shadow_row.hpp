#pragma once

// A sampled penumbral cone in Earth-fixed kilometres, as the 8-number shadow
// row: a point on the shadow axis (0-2), the unit axis (3-5), the cone's
// radius at that point c0 (6) and its change per km along the axis c1 (7).

#include <array>

#include "core/vec3.hpp"

namespace tavrin::native {

using ShadowRow = std::array<double, 8>;

// Refuses (std::invalid_argument) a row with a non-finite plane point, axis
// or cone term, or an axis whose squared length differs from 1 by more than
// 1e-12.
void validate_shadow_row(const ShadowRow& row);

// Refuses (std::invalid_argument with `message`) a vector whose squared length
// is not within 1e-12 of 1, a non-finite length included.
void require_unit_length(const Vec3& v, const char* message);

// How deep the site lies inside the cone, measured across the axis (km):
// the cone radius at the site's axial coordinate minus its distance from the
// axis. Positive inside.
double penumbral_clearance(const ShadowRow& row, const Vec3& site);

}  // namespace tavrin::native
