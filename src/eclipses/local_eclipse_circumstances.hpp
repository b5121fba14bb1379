#pragma once

// Solar and lunar eclipses as seen from a site: the instants of the contacts
// and of the maximum, the altitude of the eclipsed body at each, and whether
// any phase can be seen.
//
// Inputs: barycentric evaluators of the Earth, the Sun and the Moon read at
// TT Julian days (as TopocentricSunMoon takes them), the site, an epoch near
// the eclipse (TT Julian day), ΔT (seconds) for the eclipse, the radii (km)
// and the apparent horizon (degrees of geometric altitude, such as −34′ for
// the mean refraction there).
//
// Solar (topocentric apparent Sun and Moon, TopocentricSunMoon::topocentric):
// the maximum is the least separation of the centres within 0.3 day of the
// epoch (sampled every 0.025 day, refined with Brent's minimiser); the first
// and last contacts c1, c4 are the external tangencies (separation = sum of
// the apparent radii, each asin(R / distance) from the site); c2 and c3 the
// internal ones (separation = difference of the radii) when the Moon's disc
// lies wholly inside the Sun's or covers it at the maximum. Each contact is a
// Brent root on the offset from the epoch (tolerance 1e-12 day). Magnitude
// and obscuration at the maximum as disc_overlap.hpp defines them.
//
// Lunar (geocentric apparent Sun and Moon: the shadow does not depend on the
// observer): around the given greatest eclipse, the contacts with the
// penumbra (p1, p4: the Moon's centre at the penumbral radius plus the
// Moon's radius from the shadow's axis), with the umbra (u1, u4: umbral
// radius plus the Moon's radius) and of totality (u2, u3: umbral radius less
// the Moon's radius). The shadow radii: umbra π′ − s☉ + π☉, penumbra
// π′ + s☉ + π☉, where π′ is the Moon's parallax for the enlarged Earth radius
// given, π☉ the Sun's for the equatorial radius and s☉ the Sun's apparent
// radius. Roots within 0.25 day either side, tolerance 1e-12 day.
//
// Altitudes: geometric, of the body's centre seen from the site (the Moon's
// parallax included). Seen: at some instant between the first and last
// contact the body's upper limb (centre altitude plus its apparent radius
// from the site) stands above the horizon; the altitude has at most one
// extremum within an eclipse (a quarter of a day), so the test takes the
// larger end value and, when both ends fail, the maximum found by Brent's
// minimiser.
//
// Accuracy: that of TopocentricSunMoon and the ephemeris; the solvers settle
// to microseconds. Against Swiss Ephemeris (Moshier's analytical ephemeris,
// so differing by its lunar theory) the contacts agree within seconds.

#include <array>
#include <optional>
#include <string>

#include "eclipses/topocentric_sun_moon.hpp"
#include "evaluators/evaluator.hpp"

namespace tavrin::native {

// An instant (TT Julian day) and the eclipsed body's altitude then (degrees).
struct LocalPhase {
    double jd_tt = 0.0;
    double altitude_deg = 0.0;
};

struct LocalSolarEclipse {
    std::string type;  // "total", "annular" or "partial" at the site
    LocalPhase maximum;
    double magnitude = 0.0;
    double obscuration = 0.0;
    std::array<std::optional<LocalPhase>, 4> contacts;  // c1, c2, c3, c4
    bool visible = false;
};

struct LocalLunarEclipse {
    LocalPhase maximum;  // the greatest eclipse given
    std::array<std::optional<LocalPhase>, 6> contacts;  // p1, u1, u2, u3, u4, p4
    bool visible = false;
};

struct EclipseBodies {
    IEvaluator* earth = nullptr;
    IEvaluator* sun = nullptr;
    IEvaluator* moon = nullptr;
};

struct EclipseRadii {
    double sun_km = 0.0;
    double moon_km = 0.0;
    double earth_km = 0.0;         // the Sun's parallax (lunar eclipses)
    double shadow_earth_km = 0.0;  // the Moon's parallax in the shadow radii (lunar eclipses)
};

// The solar eclipse near `epoch_jd_tt` at the site, or none when the discs
// do not overlap there. Refuses (std::invalid_argument) a missing evaluator,
// a latitude outside [-90, 90], a non-finite longitude, height, epoch, ΔT or
// horizon, and radii that are not positive; a contact beyond the 0.3-day
// window is a std::runtime_error.
std::optional<LocalSolarEclipse> local_solar_eclipse(const EclipseBodies& bodies, const GeodeticSite& site,
                                                     double epoch_jd_tt, double delta_t_seconds,
                                                     const EclipseRadii& radii, double horizon_deg);

// The contacts of the lunar eclipse whose greatest phase is
// `greatest_jd_tt`, with the Moon's altitude at the site; a contact that does
// not occur is none. Refuses what local_solar_eclipse refuses (all four
// radii must be positive).
LocalLunarEclipse local_lunar_eclipse(const EclipseBodies& bodies, const GeodeticSite& site, double greatest_jd_tt,
                                      double delta_t_seconds, const EclipseRadii& radii, double horizon_deg);

}  // namespace tavrin::native
