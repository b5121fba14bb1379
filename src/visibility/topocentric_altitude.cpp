/*
 * Computes a body's altitude for a site at zero height on the WGS-84 ellipsoid. The geocentric
 * position, aberrated when an Earth evaluator is given, is rotated into the true frame of date.
 * The site vector is built in that same frame from the apparent sidereal angle, and the altitude
 * follows from the declination and hour angle of the difference vector.
 */
#include "visibility/topocentric_altitude.hpp"

#include <algorithm>
#include <cmath>

#include "core/coordinate_conversions.hpp"
#include "time/nutation_registry.hpp"
#include "time/sidereal_time.hpp"
#include "time/true_of_date.hpp"
#include "visibility/annual_aberration.hpp"

namespace tavrin::native {

namespace {

constexpr double kAuKm = 149597870.7;

// Saemundsson's refraction (degrees) for a true altitude h above -5 degrees,
// scaled for pressure and temperature.
double refraction_deg(double h, double pressure_mbar, double temperature_c) {
    // At h = 0 this gives about 1.02 / tan(2.016°) / 60 ≈ 0.483°. The scale factor is 1 at 10 °C
    // and 1010 mbar.
    const double r = 1.02 / std::tan((h + 10.3 / (h + 5.11)) * kDegToRad) / 60.0;
    return r * (283.0 / (273.0 + temperature_c)) * (pressure_mbar / 1010.0);
}

}  // namespace

double target_topocentric_altitude(IEvaluator& target, double jd_ut, double lat_deg, double lon_deg,
                                   const AltitudeConditions& conditions, double delta_t, IEvaluator* earth) {
    const double jd_tt = jd_ut + delta_t / 86400.0;
    double state[6];
    target.evaluate(jd_tt, state);
    Vec3 p{state[0], state[1], state[2]};
    if (earth != nullptr) {
        p = aberrate_for_earth_motion(p, *earth, jd_tt);
    }

    const NutationAngles nutation = nutation_iers2000(jd_tt);
    const TrueOfDate tod = true_of_date_matrix(jd_tt, nutation.dpsi, nutation.deps);
    const Vec3 of_date = tod.npb * p;

    // Local apparent sidereal angle in radians. The sidereal-time routine works in degrees, hence
    // the conversions of the nutation in longitude and the obliquity.
    const double theta =
        (apparent_sidereal_time(jd_ut, nutation.dpsi * kRadToDeg, tod.true_obliquity * kRadToDeg) + lon_deg) *
        kDegToRad;
    const double lat = lat_deg * kDegToRad;
    const double s = std::sin(lat);
    const double c = std::cos(lat);
    const double n_phi = kWgs84RadiusKm / std::sqrt(1.0 - kWgs84E2 * s * s);
    const Vec3 site{n_phi * c * std::cos(theta), n_phi * c * std::sin(theta), kWgs84OneMinusE2 * n_phi * s};

    // Dividing by the au changes only the vector's length, not the direction used below.
    const Vec3 r{(of_date.x - site.x) / kAuKm, (of_date.y - site.y) / kAuKm, (of_date.z - site.z) / kAuKm};
    const double dec = std::asin(std::clamp(r.z / norm(r), -1.0, 1.0));
    const double hour_angle = theta - std::atan2(r.y, r.x);
    const double sin_h = std::clamp(std::cos(hour_angle) * std::cos(dec) * c + std::sin(dec) * s, -1.0, 1.0);
    const double h = std::asin(sin_h) * kRadToDeg;
    if (conditions.use_refraction && h > -5.0) {
        return h + refraction_deg(h, conditions.pressure_mbar, conditions.temperature_c);
    }
    return h;
}

}  // namespace tavrin::native
