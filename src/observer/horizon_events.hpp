#pragma once

// Risings, settings and upper transits of a body at a site over a span, and
// the crossings of further altitudes of its centre (the Sun's twilights).
//
// Definitions (places from `observe_place`: light time and annual plus
// diurnal aberration, no deflection, no refraction; true equator of date):
// - rising / setting: the altitude of the upper limb equals `horizon_deg`
//   (−34′ for the standard refraction at the horizon), the limb being
//   asin(radius / topocentric distance) above the centre; a radius of 0
//   takes the centre;
// - upper transit: the local apparent hour angle (apparent sidereal time of
//   UT1 plus east longitude minus the apparent right ascension) is 0;
// - level crossings: the centre's altitude equals a given altitude, going up
//   or down.
//
// Method: the place is sampled every quarter of a day or less, where the
// hour angle advances by about 90°; each upper (hour angle 0) and lower
// (hour angle 180°) culmination between two samples is refined with Brent's
// root finder on the hour angle. Between two consecutive culminations the
// altitude rises or falls monotonically, so each altitude is crossed at
// most once there: a crossing is bracketed by the culminations and refined
// with Brent's root finder. Where an altitude passes within 1° of a
// culmination (a body grazing it), the true extremum of the altitude, a few
// minutes from the meridian for the Moon, is found with Brent's minimiser
// and bounds the brackets instead. A day on which the body does not reach an
// altitude has no crossing of it. Times converge to about 0.1 ms.
//
// Time: TT Julian days; the Earth orientation, ΔT and TDB come from an
// `EarthOrientationTable` that covers the span with a day to spare.

#include <vector>

#include "evaluators/evaluator.hpp"
#include "observer/earth_orientation.hpp"
#include "observer/topocentric_place.hpp"

namespace tavrin::native {

enum class HorizonEventKind : int { rise = 0, set = 1, transit = 2, level_up = 3, level_down = 4 };

struct HorizonEvent {
    double jd_tt = 0.0;
    double jd_ut1 = 0.0;
    HorizonEventKind kind = HorizonEventKind::rise;
    int level = -1;              // index into HorizonBody::levels_deg for level crossings, else -1
    double azimuth_deg = 0.0;    // of the centre, from north through east
    double altitude_deg = 0.0;   // of the centre, without refraction
};

struct HorizonBody {
    IEvaluator* body = nullptr;      // barycentric, ICRS km, TDB
    double radius_km = 0.0;          // > 0: the upper limb rises and sets; 0: the centre
    std::vector<double> levels_deg;  // altitudes of the centre whose crossings are wanted
};

struct HorizonSearch {
    IEvaluator* earth = nullptr;  // barycentric, ICRS km and km/day, TDB
    ObserverSite site;
    const EarthOrientationTable* table = nullptr;
    double start_tt = 0.0;  // events in [start_tt, end_tt)
    double end_tt = 0.0;
    double horizon_deg = -34.0 / 60.0;
};

// The events of one body in time order. Throws std::invalid_argument for a
// missing evaluator or table, a non-finite or reversed span, or a table that
// does not cover the span with 0.75 day on either side.
std::vector<HorizonEvent> find_horizon_events(const HorizonSearch& search, const HorizonBody& body);

// The same for several bodies, spread over OpenMP threads; a failure fails
// the whole call with the error of the first failing body.
std::vector<std::vector<HorizonEvent>> find_horizon_events(const HorizonSearch& search,
                                                           const std::vector<HorizonBody>& bodies);

}  // namespace tavrin::native
