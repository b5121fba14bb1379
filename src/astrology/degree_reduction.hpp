#pragma once

// Reductions of angles in degrees. The guarded reduction into [0, 360) is
// reduce_to_360 of the coordinate conversions.
#include "core/coordinate_conversions.hpp"

namespace tavrin::native {

// x - 360 floor(x / 360) without a guard: a rounding result of 360.0 is
// returned as is.
double wrap_degrees(double x);

// The smaller angle between two longitudes, in [0, 180].
double angular_separation_deg(double a, double b);

}  // namespace tavrin::native
