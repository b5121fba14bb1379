#pragma once

// The four heliacal phases of a star at a site by the arcus-visionis rule: a
// rising or setting of the star counts as seen when, at the instant the star
// stands at the horizon altitude h0 (geometric, no refraction; −34′ is the
// apparent horizon), the Sun is at least the arcus visionis AV below the
// horizon. A crossing is a morning one when the Sun's altitude is increasing
// at that instant, an evening one otherwise. Over the star's risings, and
// separately over its settings, in time order:
//
//   heliacal rising   (morning first): a seen morning rising after an unseen rising;
//   acronychal rising (evening last):  a seen evening rising before an unseen rising;
//   cosmic setting    (morning first): a seen morning setting after an unseen setting;
//   heliacal setting  (evening last):  a seen evening setting before an unseen setting.
//
// Each phase is the first such crossing at or after jd_ut_start and not after
// jd_ut_end; the crossings just outside the span are looked at as neighbours.
// A star that at jd_ut_start stays above h0 all day ("circumpolar") or never
// reaches it ("never_rises") has no phases.
//
// Inputs: star and Sun as geocentric ICRS-aligned evaluators (km, read at
// TT), the Earth's barycentric velocity (km/day, read at TT) for the annual
// aberration of both, ΔT nodes, the site (geodetic latitude in [-90, 90] and
// east longitude in [-180, 180], degrees, WGS-84 height 0), the span as UT1
// Julian days (at most kMaxSpanDays long), AV > 0 and h0 in (-90, 90),
// degrees. The evaluators must serve TT epochs from 1.5 days before the span
// to 1.5 days after it.
//
// Outputs: per phase the UT1 and TT Julian days of the crossing, the Sun's
// geometric topocentric altitude there (degrees) and the star's azimuth
// (degrees from north through east).
//
// Method: HorizonPredictor guesses every crossing and the Sun's altitude
// there; a crossing whose guessed Sun altitude lies within kRefineBandDeg of
// −AV, or whose hour angle is near a culmination (where the guess is least
// sure), is refined before it is classified, and every crossing that decides
// a phase is refined: brent_root on target_topocentric_altitude of the star
// (annual aberration, no refraction) minus h0, bracketed within the
// monotonic stretch between culminations, and target_topocentric_altitude of
// the Sun (annual aberration, no refraction) there and 10 s either side.
//
// Accuracy: the crossings to 1e-9 day (under 0.1 ms) of the full reduction.
// Against skyfield's risings and settings on the same horizon (its apparent
// places without deflection, which add the star's parallax) the instants of
// the phases of five stars at five sites agree within 0.005 s and the Sun's
// altitudes within 0.0001 degree.
//
// Reference: the −34′ horizon is the mean refraction at the horizon used by
// the almanacs (Explanatory Supplement to the Astronomical Almanac).

#include <cstdint>
#include <string>

#include "evaluators/evaluator.hpp"
#include "visibility/delta_t_nodes.hpp"

namespace tavrin::native {

// The longest span searched, days (a century).
constexpr double kMaxSpanDays = 36600.0;

struct HeliacalPhase {
    bool is_found = false;
    double jd_ut = 0.0;         // the star at h0, UT1 Julian day
    double jd_tt = 0.0;         // the same instant in TT
    double sun_altitude = 0.0;  // degrees
    double star_azimuth = 0.0;  // degrees in [0, 360), from north through east
};

struct HeliacalPhases {
    std::string horizon;  // "rises_and_sets", "circumpolar" or "never_rises", at jd_ut_start
    HeliacalPhase heliacal_rising;
    HeliacalPhase heliacal_setting;
    HeliacalPhase acronychal_rising;
    HeliacalPhase cosmic_setting;
};

struct HeliacalPhaseSearch {
    IEvaluator* star = nullptr;
    IEvaluator* sun = nullptr;
    IEvaluator* earth = nullptr;
    const DeltaTNodes* delta_t = nullptr;
    double jd_ut_start = 0.0;
    double jd_ut_end = 0.0;
    double lat = 0.0;
    double lon = 0.0;
    double arcus_visionis = 0.0;
    double horizon_deg = 0.0;
};

// Throws std::invalid_argument for a missing evaluator or ΔT, a non-finite
// or reversed span or one longer than kMaxSpanDays, a site out of range, AV
// not positive and finite, or h0 not finite in (-90, 90).
HeliacalPhases find_heliacal_phases(const HeliacalPhaseSearch& search);

}  // namespace tavrin::native
