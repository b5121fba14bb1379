#pragma once

// Apparent places of the Sun and the Moon seen from a site on the WGS-84
// ellipsoid, or from the Earth's centre, over the few hours of an eclipse.
//
// Inputs: barycentric evaluators of the Earth, the Sun and the Moon read at
// TT Julian days (km and km/day on ICRS axes; a TT-to-TDB wrapper around the
// kernel's evaluators); the site's geodetic latitude and east longitude
// (degrees) and height above the ellipsoid (m); a reference TT Julian day
// and ΔT = TT − UT1 (seconds), both held for the whole eclipse.
//
// Outputs: positions (km) on the true equator and equinox of the reference
// epoch, and geometric altitudes (degrees, no refraction) above the plane
// normal to the ellipsoid at the site.
//
// Method: the observer's barycentric position is the Earth's plus the
// site's; each body is taken one light time earlier (fixed-point iteration:
// three passes for the Sun, two for the Moon), then aberrated (relativistic)
// for the observer's barycentric velocity, the Earth's plus the site's
// rotation (diurnal aberration). The site turns with UT1 = TT − ΔT through
// the IAU 2006 mean sidereal time plus the equation of the equinoxes of the
// reference epoch (no polar motion).
//
// Accuracy: the precession-nutation matrix is that of the reference epoch.
// Within 8 hours of it the true frame moves by under 0.05″ (nutation's
// fastest terms and precession); the Sun and the Moon turn together, so
// their separation is unchanged, and the site is misplaced by under 2 m.
// ΔT held constant drifts by under 2 ms over those hours. What remains is the
// ephemeris and the light-time iteration (converged far below a metre).

#include "core/mat3.hpp"
#include "core/vec3.hpp"
#include "evaluators/evaluator.hpp"

namespace tavrin::native {

struct GeodeticSite {
    double latitude_deg = 0.0;   // geodetic, north positive
    double longitude_deg = 0.0;  // east positive
    double height_m = 0.0;       // above the WGS-84 ellipsoid
};

// Apparent Sun and Moon (km, true equator and equinox of date) and the
// site's zenith direction (unit) at one epoch.
struct ApparentSunMoon {
    Vec3 sun;
    Vec3 moon;
    Vec3 zenith;
};

class TopocentricSunMoon {
public:
    // Reads the nutation at the reference epoch: the nutation series must be
    // registered (std::runtime_error otherwise). The evaluators must outlive
    // the object.
    TopocentricSunMoon(IEvaluator& earth, IEvaluator& sun, IEvaluator& moon, const GeodeticSite& site,
                       double reference_jd_tt, double delta_t_seconds);

    // Seen from the site.
    ApparentSunMoon topocentric(double jd_tt) const;

    // Seen from the Earth's centre (the zenith still that of the site).
    ApparentSunMoon geocentric(double jd_tt) const;

private:
    ApparentSunMoon apparent(double jd_tt, bool from_site) const;

    IEvaluator& earth_;
    IEvaluator& sun_;
    IEvaluator& moon_;
    GeodeticSite site_;
    double delta_t_days_;
    Mat3 npb_;                    // ICRS to the true equator and equinox of the reference epoch
    Mat3 npb_transpose_;
    double equation_of_equinoxes_deg_;
    Vec3 site_fixed_;              // Earth-fixed site, km
    Vec3 zenith_fixed_;            // Earth-fixed geodetic normal
};

// Geometric altitude (degrees) of a position whose direction is `position`,
// above the plane normal to the unit `zenith`.
double altitude_deg(const Vec3& position, const Vec3& zenith);

// Angle between two directions in radians, from the cross and dot products
// (accurate also for nearly parallel vectors).
double separation_rad(const Vec3& a, const Vec3& b);

}  // namespace tavrin::native
