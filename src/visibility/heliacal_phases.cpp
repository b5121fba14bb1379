#include "visibility/heliacal_phases.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "core/coordinate_conversions.hpp"
#include "core/root_finders.hpp"
#include "time/nutation_registry.hpp"
#include "time/sidereal_time.hpp"
#include "time/true_of_date.hpp"
#include "visibility/annual_aberration.hpp"
#include "visibility/horizon_predictor.hpp"
#include "visibility/topocentric_altitude.hpp"

namespace tavrin::native {

namespace {

constexpr AltitudeConditions kGeometric{1013.25, 10.0, false};
// The crossing before the first one in the span lies within a sidereal day
// of its start; likewise the one after the last.
constexpr double kNeighbourDays = 1.1;
// The predictor's nodes reach a little further than any crossing asked of it.
constexpr double kNodesBeforeDays = 1.5;
constexpr double kNodesAfterDays = 1.5;
// Crossings of one kind are a sidereal day apart: the next is sought from
// well past the last.
constexpr double kPastCrossingDays = 0.25;
// Guessed Sun altitudes are good to about 0.001 degree: a crossing this near
// the threshold is classified from refined values.
constexpr double kRefineBandDeg = 0.25;
// Near a culmination a crossing's time is ill-conditioned; such guesses are
// refined whatever the Sun does.
constexpr double kGrazingSine = 0.01;
// First half-width of the refinement bracket: many times the guess error.
constexpr double kBracketDays = 20.0 / 86400.0;
constexpr double kRootTolerance = 1e-9;
constexpr int kRootMaxIter = 100;
// The Sun's altitude is compared this far either side of a crossing to tell
// morning (rising Sun) from evening.
constexpr double kMorningStepDays = 10.0 / 86400.0;

void validate(const HeliacalPhaseSearch& s) {
    if (s.star == nullptr) {
        throw std::invalid_argument("star_eval is required (got None)");
    }
    if (s.sun == nullptr) {
        throw std::invalid_argument("sun_eval is required (got None)");
    }
    if (s.earth == nullptr) {
        throw std::invalid_argument("earth_eval is required (got None)");
    }
    if (s.delta_t == nullptr) {
        throw std::invalid_argument("delta_t nodes are required");
    }
    if (!std::isfinite(s.jd_ut_start) || !std::isfinite(s.jd_ut_end)) {
        throw std::invalid_argument("jd_ut_start and jd_ut_end must be finite");
    }
    if (!(s.jd_ut_end >= s.jd_ut_start) || s.jd_ut_end - s.jd_ut_start > kMaxSpanDays) {
        throw std::invalid_argument("the span from jd_ut_start to jd_ut_end must be 0 to 36600 days");
    }
    if (!std::isfinite(s.lat) || s.lat < -90.0 || s.lat > 90.0) {
        throw std::invalid_argument("latitude must be finite and in [-90, 90]");
    }
    if (!std::isfinite(s.lon) || s.lon < -180.0 || s.lon > 180.0) {
        throw std::invalid_argument("longitude must be finite and in [-180, 180]");
    }
    if (!std::isfinite(s.arcus_visionis) || s.arcus_visionis <= 0.0) {
        throw std::invalid_argument("arcus_visionis must be positive and finite");
    }
    if (!std::isfinite(s.horizon_deg) || s.horizon_deg <= -90.0 || s.horizon_deg >= 90.0) {
        throw std::invalid_argument("horizon_deg must be finite and in (-90, 90)");
    }
}

// One crossing of the star through h0 with the Sun's altitude there.
struct Crossing {
    double jd_ut = 0.0;
    double hour_angle_deg = 0.0;
    double sun_altitude = 0.0;
    bool refined = false;
};

class PhaseScan {
public:
    explicit PhaseScan(const HeliacalPhaseSearch& s)
        : s_(s),
          predictor_(*s.star, *s.sun, *s.earth, *s.delta_t, s.lat, s.lon, s.horizon_deg,
                     s.jd_ut_start - kNodesBeforeDays, s.jd_ut_end + kNodesAfterDays) {}

    std::string horizon() {
        const double c = predictor_.crossing_cosine(s_.jd_ut_start);
        if (c < -1.0) {
            return "circumpolar";
        }
        if (c > 1.0) {
            return "never_rises";
        }
        return "rises_and_sets";
    }

    // The morning-first and evening-last phases over the risings (or the
    // settings), each the first in the span.
    void scan(bool rising, HeliacalPhase& morning_first, HeliacalPhase& evening_last) {
        std::optional<Crossing> previous;
        // A seen crossing in the span waiting for its successor.
        std::optional<Crossing> pending;
        double t = s_.jd_ut_start - kNeighbourDays;
        const double stop = s_.jd_ut_end + kNeighbourDays;
        while (!(morning_first.is_found && evening_last.is_found) && t <= stop) {
            const std::optional<HorizonPredictor::Crossing> guess = predictor_.next_crossing(t, rising);
            std::optional<Crossing> current;
            if (guess) {
                if (guess->jd_ut > stop) {
                    break;
                }
                t = guess->jd_ut + kPastCrossingDays;
                current = classified(*guess, rising);
            } else {
                t += 1.0;
            }
            if (!current) {
                // No crossing here: the run of crossings starts anew.
                previous.reset();
                pending.reset();
                continue;
            }
            if (pending && !seen(*current) && !evening_last.is_found) {
                if (refine(*pending, rising) && seen(*pending) && in_span(*pending) && !sun_rising(*pending)) {
                    evening_last = phase(*pending);
                }
            }
            pending.reset();
            if (seen(*current) && in_span(*current)) {
                if (previous && !seen(*previous) && !morning_first.is_found) {
                    if (!refine(*current, rising)) {
                        previous.reset();
                        continue;
                    }
                    if (seen(*current) && in_span(*current) && sun_rising(*current)) {
                        morning_first = phase(*current);
                    }
                }
                pending = current;
            }
            previous = current;
        }
    }

private:
    bool seen(const Crossing& c) const { return c.sun_altitude <= -s_.arcus_visionis; }
    bool in_span(const Crossing& c) const { return c.jd_ut >= s_.jd_ut_start && c.jd_ut <= s_.jd_ut_end; }

    double sun_altitude(double jd_ut) const {
        return target_topocentric_altitude(*s_.sun, jd_ut, s_.lat, s_.lon, kGeometric, s_.delta_t->at(jd_ut),
                                           s_.earth);
    }

    bool sun_rising(const Crossing& c) const {
        return sun_altitude(c.jd_ut + kMorningStepDays) > sun_altitude(c.jd_ut - kMorningStepDays);
    }

    // The guess with its Sun altitude, refined when the classification is
    // close; nothing when the refinement finds no crossing.
    std::optional<Crossing> classified(const HorizonPredictor::Crossing& guess, bool rising) {
        Crossing c{guess.jd_ut, guess.hour_angle_deg, predictor_.sun_altitude(guess.jd_ut), false};
        const bool grazing = std::abs(std::sin(guess.hour_angle_deg * kDegToRad)) < kGrazingSine;
        if ((grazing || std::abs(c.sun_altitude + s_.arcus_visionis) < kRefineBandDeg) && !refine(c, rising)) {
            return std::nullopt;
        }
        return c;
    }

    // The crossing from the full altitude reduction, bracketed between the
    // star's culminations, where its altitude is monotonic.
    bool refine(Crossing& c, bool rising) {
        if (c.refined) {
            return true;
        }
        const auto star_above = [&](double jd_ut) {
            return target_topocentric_altitude(*s_.star, jd_ut, s_.lat, s_.lon, kGeometric, s_.delta_t->at(jd_ut),
                                               s_.earth) -
                   s_.horizon_deg;
        };
        const double to_culmination =
            0.9 * std::min(std::abs(c.hour_angle_deg), 180.0 - std::abs(c.hour_angle_deg)) / kSiderealDegreesPerDay;
        double width = std::min(kBracketDays, to_culmination);
        while (true) {
            const double a = c.jd_ut - width;
            const double b = c.jd_ut + width;
            const double fa = star_above(a);
            const double fb = star_above(b);
            if (rising ? (fa <= 0.0 && fb >= 0.0) : (fa >= 0.0 && fb <= 0.0)) {
                c.jd_ut = brent_root(star_above, a, b, kRootTolerance, kRootMaxIter);
                break;
            }
            if (width >= to_culmination) {
                return false;
            }
            width = std::min(4.0 * width, to_culmination);
        }
        c.sun_altitude = sun_altitude(c.jd_ut);
        c.refined = true;
        return true;
    }

    HeliacalPhase phase(const Crossing& c) const {
        const double delta_t = s_.delta_t->at(c.jd_ut);
        return HeliacalPhase{true, c.jd_ut, c.jd_ut + delta_t / 86400.0, c.sun_altitude, star_azimuth(c.jd_ut)};
    }

    // The star's azimuth from its aberrated direction of date and the local
    // apparent sidereal time (the site's offset from the geocentre does not
    // move a star).
    double star_azimuth(double jd_ut) const {
        const double jd_tt = jd_ut + s_.delta_t->at(jd_ut) / 86400.0;
        double state[6];
        s_.star->evaluate(jd_tt, state);
        const Vec3 seen = aberrate_for_earth_motion(Vec3{state[0], state[1], state[2]}, *s_.earth, jd_tt);
        const NutationAngles nutation = nutation_iers2000(jd_tt);
        const TrueOfDate tod = true_of_date_matrix(jd_tt, nutation.dpsi, nutation.deps);
        const Vec3 q = unit(tod.npb * seen);
        const double theta =
            (apparent_sidereal_time(jd_ut, nutation.dpsi * kRadToDeg, tod.true_obliquity * kRadToDeg) + s_.lon) *
            kDegToRad;
        const double hour_angle = theta - std::atan2(q.y, q.x);
        const double dec = std::asin(std::clamp(q.z, -1.0, 1.0));
        const double lat = s_.lat * kDegToRad;
        const double azimuth =
            std::atan2(-std::cos(dec) * std::sin(hour_angle),
                       std::sin(dec) * std::cos(lat) - std::cos(dec) * std::cos(hour_angle) * std::sin(lat));
        return reduce_to_360(azimuth * kRadToDeg);
    }

    const HeliacalPhaseSearch& s_;
    HorizonPredictor predictor_;
};

}  // namespace

HeliacalPhases find_heliacal_phases(const HeliacalPhaseSearch& search) {
    validate(search);
    PhaseScan scan(search);
    HeliacalPhases phases;
    phases.horizon = scan.horizon();
    if (phases.horizon != "rises_and_sets") {
        return phases;
    }
    scan.scan(true, phases.heliacal_rising, phases.acronychal_rising);
    scan.scan(false, phases.cosmic_setting, phases.heliacal_setting);
    return phases;
}

}  // namespace tavrin::native
