#pragma once

// The apparent place of a body seen from a site on the Earth (or from the
// Earth's centre), with what the observer's sky needs: hour angle,
// declination, altitude and azimuth, and the geometry of the body's phase.
//
// Inputs: barycentric evaluators of the body and of the Earth (ICRS, km and
// km/day, read at TDB Julian days, as the kernels give them), the observer
// (`observer_at`: the Earth's barycentric state plus, for a site, its
// position and rotation velocity from the WGS-84 ellipsoid turned with the
// apparent sidereal time and the transposed precession-nutation matrix of
// `EarthOrientation`; no polar motion), the TDB Julian day of observation.
//
// Reduction: light time iterated from the observer to the body (the body
// read one light time earlier), optionally the gravitational deflection by
// the Sun for bodies other than the Sun and Moon, then the relativistic
// aberration for the observer's barycentric velocity (annual plus diurnal),
// then the rotation to the true equator and equinox of date. No refraction.
// Altitude and azimuth are taken about the site's geodetic vertical.
//
// Accuracy: that of the ephemeris and of the Earth orientation; against
// skyfield's apparent `altaz()` on the same kernel (which also applies the
// deflection by Jupiter and Saturn) well under a milliarcsecond except for
// those deflections.

#include "core/vec3.hpp"
#include "evaluators/evaluator.hpp"
#include "observer/earth_orientation.hpp"

namespace tavrin::native {

// A site on the WGS-84 ellipsoid: geodetic latitude and east longitude in
// radians and the Earth-fixed position in km.
struct ObserverSite {
    double latitude = 0.0;
    double longitude = 0.0;
    Vec3 earth_fixed;
};

// latitude_deg in [-90, 90], longitude_deg east, elevation in metres above the
// ellipsoid.
ObserverSite make_observer_site(double latitude_deg, double longitude_deg, double elevation_m);

// The observer's barycentric state (ICRS, km and km/day).
struct ObserverState {
    Vec3 position;
    Vec3 velocity;
};

// The observer at a TDB Julian day: the Earth's centre when `site` is null.
ObserverState observer_at(IEvaluator& earth, double jd_tdb, const ObserverSite* site,
                          const EarthOrientation& orientation);

struct ObservedPlace {
    Vec3 astrometric;           // ICRS km, observer to the body at the light-time epoch
    Vec3 apparent;              // true equator and equinox of date, km (the direction seen, astrometric length)
    Vec3 body_barycentric;      // ICRS km, the body at the light-time epoch
    double light_time = 0.0;    // days
    double distance_km = 0.0;   // length of `astrometric`
    double right_ascension = 0.0;  // radians in (-pi, pi], true equator and equinox of date
    double declination = 0.0;      // radians
    double hour_angle = 0.0;       // local apparent hour angle, radians in (-pi, pi] (0 when geocentric)
    double altitude = 0.0;         // radians (0 when geocentric)
    double azimuth = 0.0;          // radians from north through east in [0, 2 pi) (0 when geocentric)
};

// The place of `body` for `observer` at `jd_tdb`. `light_time_hint` (days,
// 0 for none) starts the light-time iteration. With `sun` (the Sun's
// barycentric evaluator) the direction is deflected by the Sun's gravity.
// `site` (null for the geocentre) gives the local angles.
ObservedPlace observe_place(IEvaluator& body, const ObserverState& observer, double jd_tdb,
                            const EarthOrientation& orientation, const ObserverSite* site, IEvaluator* sun,
                            double light_time_hint);

}  // namespace tavrin::native
