/*
 * Gives cheap horizon crossings of a star and the Sun's topocentric altitude by interpolating
 * full-reduction nodes built lazily every kNodeStepDays of UT1. node() extends the cached list on
 * demand. sky_at() interpolates the star direction, the matrix and the equation of the equinoxes
 * between two nodes, and every public method reads the sky through it. Node epochs never pass
 * last_; epochs outside the span are extrapolated from the end intervals.
 */
#include "visibility/horizon_predictor.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/coordinate_conversions.hpp"
#include "time/nutation_registry.hpp"
#include "time/sidereal_time.hpp"
#include "time/true_of_date.hpp"
#include "visibility/annual_aberration.hpp"

namespace tavrin::native {

namespace {

// Node spacing: short against the 13.7-day nutation term and the year of
// annual aberration, long enough that nodes cost little next to the
// crossings they serve (about four a node).
constexpr double kNodeStepDays = 8.0;
// Sidereal-rate steps to a crossing: the first turns the sky up to a full
// revolution, the next ones correct for the star's motion over that day.
constexpr int kCrossingSteps = 6;
// 1e-8 degree of turn is about 2.4e-6 s at the sidereal rate.
constexpr double kCrossingToleranceDeg = 1e-8;

// Maps into [-180, 180): 190 gives -170, and 180 gives -180.
double wrap180(double deg) { return deg - 360.0 * std::floor((deg + 180.0) / 360.0); }

}  // namespace

HorizonPredictor::HorizonPredictor(IEvaluator& star, IEvaluator& sun, IEvaluator& earth, const DeltaTNodes& delta_t,
                                   double lat_deg, double lon_deg, double horizon_deg, double jd_ut_first,
                                   double jd_ut_last)
    : star_(star),
      sun_(sun),
      earth_(earth),
      delta_t_(delta_t),
      lat_rad_(lat_deg * kDegToRad),
      lon_deg_(lon_deg),
      sin_h0_(std::sin(horizon_deg * kDegToRad)),
      first_(jd_ut_first),
      last_(jd_ut_last) {}

// Node epochs are clamped to last_, so past the end nodes repeat the last epoch, which sky_at()
// relies on. The equation of the equinoxes is stored as the wrapped difference of apparent and
// mean sidereal time, in degrees.
const HorizonPredictor::Node& HorizonPredictor::node(std::size_t j) {
    while (nodes_.size() <= j) {
        const double jd_ut = std::min(first_ + static_cast<double>(nodes_.size()) * kNodeStepDays, last_);
        const double jd_tt = jd_ut + delta_t_.at(jd_ut) / 86400.0;
        double state[6];
        star_.evaluate(jd_tt, state);
        const Vec3 seen = aberrate_for_earth_motion(Vec3{state[0], state[1], state[2]}, earth_, jd_tt);
        const NutationAngles nutation = nutation_iers2000(jd_tt);
        const TrueOfDate tod = true_of_date_matrix(jd_tt, nutation.dpsi, nutation.deps);
        const double equation = wrap180(
            apparent_sidereal_time(jd_ut, nutation.dpsi * kRadToDeg, tod.true_obliquity * kRadToDeg) -
            greenwich_mean_sidereal_time(jd_ut));
        nodes_.push_back(Node{jd_ut, unit(tod.npb * seen), tod.npb, equation});
    }
    return nodes_[j];
}

HorizonPredictor::Sky HorizonPredictor::sky_at(double jd_ut) {
    if (!std::isfinite(jd_ut)) {
        throw std::invalid_argument("native evaluator epoch must be finite");
    }
    // The interval holding the epoch; epochs outside [first, last] use the
    // nearest interval (a small extrapolation).
    const double steps = std::clamp((jd_ut - first_) / kNodeStepDays, 0.0, (last_ - first_) / kNodeStepDays);
    // With first 0 and last 16, nodes sit at 0, 8, 16, 16. Epoch 16 gives j 2, whose next node
    // repeats 16, so j drops to 1 and f is 1 within [8, 16].
    std::size_t j = static_cast<std::size_t>(steps);
    node(j + 1);
    if (nodes_[j + 1].jd_ut <= nodes_[j].jd_ut && j > 0) {
        --j;
    }
    const Node& a = nodes_[j];
    const Node& b = nodes_[j + 1];
    // f is not clamped, so an epoch outside [first_, last_] extrapolates. Equal node epochs, as
    // when first_ equals last_, give f 0.
    const double f = b.jd_ut > a.jd_ut ? (jd_ut - a.jd_ut) / (b.jd_ut - a.jd_ut) : 0.0;
    Sky sky;
    // The chord between two unit vectors is shorter than 1, hence the renormalisation.
    sky.star = unit(a.star * (1.0 - f) + b.star * f);
    for (std::size_t k = 0; k < 9; ++k) {
        sky.npb.m[k] = a.npb.m[k] * (1.0 - f) + b.npb.m[k] * f;
    }
    const double equation = a.equation_of_equinoxes * (1.0 - f) + b.equation_of_equinoxes * f;
    sky.local_sidereal_deg = greenwich_mean_sidereal_time(jd_ut) + equation + lon_deg_;
    return sky;
}

double HorizonPredictor::crossing_cosine(double jd_ut) {
    const Sky sky = sky_at(jd_ut);
    const double dec = std::asin(std::clamp(sky.star.z, -1.0, 1.0));
    return (sin_h0_ - std::sin(lat_rad_) * std::sin(dec)) / (std::cos(lat_rad_) * std::cos(dec));
}

std::optional<HorizonPredictor::Crossing> HorizonPredictor::next_crossing(double jd_ut, bool rising) {
    double t = jd_ut;
    double hour_angle = 0.0;
    for (int step = 0; step < kCrossingSteps; ++step) {
        const Sky sky = sky_at(t);
        const double dec = std::asin(std::clamp(sky.star.z, -1.0, 1.0));
        const double c = (sin_h0_ - std::sin(lat_rad_) * std::sin(dec)) / (std::cos(lat_rad_) * std::cos(dec));
        // A star that stays above or below h0, or a NaN cosine, yields nothing.
        if (!(std::abs(c) <= 1.0)) {
            return std::nullopt;
        }
        // Rising takes the negative branch: cos H = 0 gives -90 degrees rising and +90 setting.
        hour_angle = (rising ? -1.0 : 1.0) * std::acos(c) * kRadToDeg;
        const double ra = std::atan2(sky.star.y, sky.star.x) * kRadToDeg;
        // turn is the target hour angle minus the current one (LST - RA). The first step moves
        // forward, e.g. 90 degrees shifts t by 90 / 360.9856 ≈ 0.2493 day; later steps take the
        // nearer way to follow the star's slow motion.
        const double turn = hour_angle - (sky.local_sidereal_deg - ra);
        // First the whole way forward to the crossing, then small corrections.
        const double correction = step == 0 ? reduce_to_360(turn) : wrap180(turn);
        t += correction / kSiderealDegreesPerDay;
        if (step > 0 && std::abs(correction) < kCrossingToleranceDeg) {
            break;
        }
    }
    // The hour angle returned is the target from the last evaluated step, not recomputed at the
    // final t.
    return Crossing{t, hour_angle};
}

double HorizonPredictor::sun_altitude(double jd_ut) {
    const Sky sky = sky_at(jd_ut);
    const double jd_tt = jd_ut + delta_t_.at(jd_ut) / 86400.0;
    double state[6];
    sun_.evaluate(jd_tt, state);
    // Rotating the aberrated Sun into the true equator of date lets the site be placed by local
    // apparent sidereal time alone.
    const Vec3 of_date = sky.npb * aberrate_for_earth_motion(Vec3{state[0], state[1], state[2]}, earth_, jd_tt);
    const double theta = sky.local_sidereal_deg * kDegToRad;
    const double s = std::sin(lat_rad_);
    const double c = std::cos(lat_rad_);
    // The site lies on the WGS-84 ellipsoid at height 0: n_phi is the prime-vertical radius,
    // zenith is the ellipsoid normal, and the polar coordinate is scaled by 1 - e².
    const double n_phi = kWgs84RadiusKm / std::sqrt(1.0 - kWgs84E2 * s * s);
    const Vec3 zenith{c * std::cos(theta), c * std::sin(theta), s};
    const Vec3 site{n_phi * zenith.x, n_phi * zenith.y, kWgs84OneMinusE2 * n_phi * s};
    const Vec3 r = of_date - site;
    // The altitude is measured from the site, not the geocentre, so the Sun's parallax is
    // included.
    return std::asin(std::clamp(dot(r, zenith) / norm(r), -1.0, 1.0)) * kRadToDeg;
}

}  // namespace tavrin::native
