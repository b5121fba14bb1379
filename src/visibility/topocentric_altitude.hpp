#pragma once

#include "evaluators/evaluator.hpp"

namespace tavrin::native {

// Local conditions of an altitude reduction. The searches use the defaults
// with refraction off.
struct AltitudeConditions {
    double pressure_mbar = 1013.25;
    double temperature_c = 10.0;
    bool use_refraction = true;
};

// Altitude (degrees) of the target of `target` (a geocentric ICRS-aligned
// evaluator, km, read at TT) above the horizon of a site at height 0 on the
// WGS-84 ellipsoid: geodetic latitude and east longitude in degrees, at the
// UT Julian day `jd_ut`, with TT = UT + delta_t seconds. With `earth` (an
// evaluator of the Earth's barycentric velocity in km/day) the position is
// first corrected for annual aberration. The position goes to the true
// equator and equinox of date, the site turns with the apparent sidereal
// time; above -5 degrees Saemundsson's refraction may be added.
double target_topocentric_altitude(IEvaluator& target, double jd_ut, double lat_deg, double lon_deg,
                                   const AltitudeConditions& conditions, double delta_t, IEvaluator* earth);

}  // namespace tavrin::native
