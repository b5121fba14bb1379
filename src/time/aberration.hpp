#pragma once

#include "core/vec3.hpp"

namespace tavrin::native {

// The speed of light in km/day.
constexpr double kSpeedOfLightKmPerDay = 25902068371.199997;

// Relativistic stellar aberration: the direction of `position` (km) as seen
// by an observer moving with `velocity` (km/day); the length is kept. A
// position shorter than 1e-10 km is returned unchanged; a speed at or above
// that of light gives NaN components.
Vec3 apply_aberration_velocity(const Vec3& position, const Vec3& velocity);

}  // namespace tavrin::native
