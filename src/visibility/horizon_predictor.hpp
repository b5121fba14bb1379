#pragma once

// First guesses for the horizon crossings of a star and for the Sun's
// altitude at a site, cheap enough to run at every crossing of a long span.
//
// The star's apparent direction of date (annual aberration from the Earth's
// velocity, then the precession-nutation of date), the precession-nutation
// matrix and the equation of the equinoxes are computed in full at nodes
// every kNodeStepDays days of UT1 and interpolated linearly between them; the
// local apparent sidereal time is the mean sidereal time of the UT1 epoch
// plus the interpolated equation of the equinoxes plus the east longitude.
// A crossing of the altitude h0 then follows from the hour angle H with
// cos H = (sin h0 − sin φ sin δ) / (cos φ cos δ), solved for the UT1 instant
// by a few sidereal-rate steps. The Sun's altitude is the full topocentric
// reduction of its aberrated position with the interpolated matrix and
// sidereal time.
//
// Inputs: the star and the Sun as geocentric ICRS-aligned evaluators (km,
// read at TT), the Earth's barycentric velocity (km/day, read at TT), ΔT
// nodes, the site (geodetic latitude and east longitude, degrees, WGS-84
// height 0), the crossing altitude h0 (degrees, geometric) and the first UT1
// Julian day of interest; nodes are laid from there up to a last UT1 Julian
// day and never evaluated beyond it.
//
// Accuracy (against the full reduction of target_topocentric_altitude): the
// interpolated direction of date is within about 0.2″ (the fortnightly
// nutation term over a node interval; annual aberration's curvature adds
// under 0.05″), which puts a crossing within 0.04 s / |sin H| of the full
// one; the Sun's altitude is within 0.001° at a correct instant. Callers
// refine whatever their answer depends on.

#include <cstddef>
#include <optional>
#include <vector>

#include "core/mat3.hpp"
#include "core/vec3.hpp"
#include "evaluators/evaluator.hpp"
#include "visibility/delta_t_nodes.hpp"

namespace tavrin::native {

// Degrees the sky turns in a day of UT1 (the sidereal rate).
constexpr double kSiderealDegreesPerDay = 360.98564736629;

class HorizonPredictor {
public:
    HorizonPredictor(IEvaluator& star, IEvaluator& sun, IEvaluator& earth, const DeltaTNodes& delta_t,
                     double lat_deg, double lon_deg, double horizon_deg, double jd_ut_first, double jd_ut_last);

    struct Crossing {
        double jd_ut;           // UT1 Julian day
        double hour_angle_deg;  // the star's hour angle there, in (-180, 180]: negative rising
    };

    // cos H at which the star stands at h0, at the UT1 Julian day `jd_ut`:
    // below -1 the star stays above h0 all day, above 1 it never reaches it.
    double crossing_cosine(double jd_ut);

    // The first rising (or setting) through h0 after `jd_ut`, at most about
    // a sidereal day later; nothing when the star does not cross h0 there.
    std::optional<Crossing> next_crossing(double jd_ut, bool rising);

    // The Sun's geometric topocentric altitude (degrees) at `jd_ut`.
    double sun_altitude(double jd_ut);

private:
    struct Node {
        double jd_ut;
        Vec3 star;                     // unit direction of date
        Mat3 npb;                      // ICRS to true equator and equinox of date
        double equation_of_equinoxes;  // degrees
    };
    struct Sky {
        Vec3 star;
        Mat3 npb;
        double local_sidereal_deg;
    };

    const Node& node(std::size_t j);
    Sky sky_at(double jd_ut);

    IEvaluator& star_;
    IEvaluator& sun_;
    IEvaluator& earth_;
    const DeltaTNodes& delta_t_;
    double lat_rad_;
    double lon_deg_;
    double sin_h0_;
    double first_;
    double last_;
    std::vector<Node> nodes_;  // node j at first_ + j * kNodeStepDays (the last at last_), made on first use
};

}  // namespace tavrin::native
