#pragma once

// The Moon's node and apogee (Black Moon Lilith), mean and osculating, in the
// true ecliptic and equinox of date.
//
// Mean points: from the mean elements of the Moon of Simon, Bretagnon,
// Chapront, Chapront-Touze, Francou and Laskar (1994, A&A 282, 663, sec.
// 3.4; the Delaunay arguments l, F and Omega adopted by the IERS Conventions
// 2003/2010), referred to the mean ecliptic and equinox of date:
//   node     Omega;
//   apogee   the mean perigee L - l = F + Omega - l plus 180 degrees, a point
//            of the mean orbit, carried to the ecliptic with the mean
//            inclination i = 5.1453964 degrees (ELP-2000/82): its
//            longitude Omega + atan2(cos i sin u, cos u) and latitude
//            asin(sin i sin u), u = apogee - Omega.
// Both then take the nutation in longitude (IAU 2000A as registered), so they
// share the equinox of the package's positions. Speeds are the analytic
// derivatives of the polynomials plus the rate of the nutation in longitude
// (a central difference over one hour either side). Against Swiss Ephemeris' MEAN_NODE
// and MEAN_APOG (pyswisseph, Moshier mode), 1001 epochs over 1600-2600:
// longitudes within 1.9" (node) and 1.1" (apogee), 0.23" within a century of
// J2000 (that ephemeris adds its own corrections to the mean elements, which
// grow away from 2000); apogee latitude within 0.2"; speeds within 2.5e-7
// (node) and 1.5e-6 (apogee) degrees/day.
//
// Osculating points: from the geocentric state of the Moon (position km,
// velocity km/day, in the kernel's ICRF axes), the rotation from those axes
// to the true equator and equinox of date and the true obliquity (degrees).
// The state is rotated into the true ecliptic of date (the rotation's own
// rate, ~1e-9 of the velocity, is neglected); the osculating Kepler orbit
// about the Earth-Moon mass sum mu = G(M_earth + M_moon) = 403503.235625
// km^3/s^2 (JPL DE440: 398600.435507 + 4902.800118) gives
//   node     the ascending node of the orbital plane on the ecliptic of
//            date, direction k x h (h = r x v), latitude 0, distance the
//            orbit's radius there, p / (1 + e . n);
//   apogee   the apocentre, direction -e (e the eccentricity vector
//            (v x h) / mu - r / |r|), distance a (1 + |e|).
// Speeds (degrees of longitude per day) are central differences of the
// longitudes from the states one step before and after. The result is exact
// to rounding for the state given: against the classical elements computed
// with numpy from the same DE440 state and pyerfa's frame (pnm06a, obl06,
// nut06a), within 1e-5". The points magnify the difference between lunar
// ephemerides: Swiss Ephemeris' TRUE_NODE and OSCU_APOG (pyswisseph, its
// Moshier Moon) differ from these on DE440 by up to 35" (node), 199" (apogee
// longitude) and 12" (apogee latitude) over 1600-2600.

#include "core/mat3.hpp"
#include "core/vec3.hpp"

namespace tavrin::native {

struct MeanLunarPoint {
    double longitude;  // degrees in [0, 360), true ecliptic and equinox of date
    double latitude;   // degrees (0 for the node)
    double speed;      // degrees of longitude per day
};

// At a TT Julian day; needs the registered nutation tables (std::runtime_error
// before); a non-finite day is refused (std::invalid_argument).
MeanLunarPoint mean_lunar_node(double jd_tt);
MeanLunarPoint mean_lunar_apogee(double jd_tt);

struct OsculatingLunarPoint {
    double longitude;    // degrees in [0, 360), true ecliptic and equinox of date
    double latitude;     // degrees (0 for the node)
    double distance_km;  // from the Earth's centre along the osculating orbit
    double speed;        // degrees of longitude per day
};

// The geocentric Moon and its frame at one instant.
struct LunarState {
    Vec3 position;     // km, ICRF axes
    Vec3 velocity;     // km/day
    Mat3 rotation;     // ICRF -> true equator and equinox of date
    double obliquity;  // true obliquity of date, degrees
};

struct OsculatingLunarPoints {
    OsculatingLunarPoint node;
    OsculatingLunarPoint apogee;
};

// The osculating node and apogee at `now`, with speeds from the states
// `step_days` before (`minus`) and after (`plus`). Refuses (std::invalid_argument)
// a non-finite input, a step that is not positive, and a state that has no
// orbit (zero position or angular momentum), no node (an orbit in the
// ecliptic) or no apocentre (a circular, parabolic or hyperbolic orbit).
OsculatingLunarPoints osculating_lunar_points(const LunarState& now, double step_days, const LunarState& minus,
                                              const LunarState& plus);

}  // namespace tavrin::native
