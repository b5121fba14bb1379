#pragma once

// Geocentric Sun and Moon positions read from two evaluators, and the angles
// the eclipse searches measure between them (degrees).


#include "core/vec3.hpp"
#include "evaluators/evaluator.hpp"

namespace tavrin::native {

struct SunMoon {
    Vec3 sun;
    Vec3 moon;
};

// Positions of both bodies at one epoch (Sun first); evaluator failures pass
// through.
SunMoon evaluate_sun_moon(IEvaluator& sun, IEvaluator& moon, double epoch);

// Angular radius (degrees) of a body of radius `radius_km` seen from
// `distance_km`: asin of the ratio clamped into [-1, 1]. With the Earth's
// radius it is the body's horizontal parallax.
double apparent_radius_deg(double radius_km, double distance_km);

// Sun-minus-Moon longitude difference (degrees) of the position vectors,
// less `offset_deg`, reduced into (-180, 180].
double sun_moon_longitude_difference(const SunMoon& p, double offset_deg);

}  // namespace tavrin::native
