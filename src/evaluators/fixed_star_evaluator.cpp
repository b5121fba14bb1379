/*
 * Models a star moving in a straight line from its J2000 place. The constructor converts the
 * catalogue values to radians and builds the unit direction and its east and north unit vectors
 * once. compute_state combines these with the Julian years since J2000 to give a position.
 */
#include "evaluators/fixed_star_evaluator.hpp"

#include <cmath>

namespace tavrin::native {

namespace {

constexpr double kDegreesToRadians = 3.141592653589793 / 180.0;
constexpr double kArcsecondToRadians = 4.84813681109536e-6;
constexpr double kAuPerParsec = 206264.80624709636;
constexpr double kKmPerAu = 149597870.7;
constexpr double kSecondsPerJulianYear = 31557600.0;
constexpr double kDaysPerJulianYear = 365.25;
// Stand-in distance for a star without parallax (about a million light years).
constexpr double kRemoteDistanceKm = 9.4607e18;

}  // namespace

FixedStarEvaluator::FixedStarEvaluator(double ra_deg, double dec_deg, double pmra_mas, double pmdec_mas,
                                       double parallax, double rv)
    : ra_(ra_deg * kDegreesToRadians),
      dec_(dec_deg * kDegreesToRadians),
      pm_east_(pmra_mas * kArcsecondToRadians / 1000.0),
      pm_north_(pmdec_mas * kArcsecondToRadians / 1000.0),
      parallax_(parallax),
      rv_(rv) {
    const double ca = std::cos(ra_);
    const double sa = std::sin(ra_);
    const double cd = std::cos(dec_);
    const double sd = std::sin(dec_);
    // p_ is the unit direction. e_ra_ and e_dec_ are its unit rates of change in right ascension
    // and declination, and all three are mutually orthogonal.
    p_ = {cd * ca, cd * sa, sd};
    e_ra_ = {-sa, ca, 0.0};
    e_dec_ = {-sd * ca, -sd * sa, cd};
}

void FixedStarEvaluator::compute_state(double epoch, double out[6]) {
    const double years = (epoch - 2451545.0) / kDaysPerJulianYear;
    // Transverse angular motion in radians per year, perpendicular to p_.
    const Vec3 motion = pm_east_ * e_ra_ + pm_north_ * e_dec_;
    Vec3 position;
    if (parallax_ > 1e-9) {
        // 1000 / parallax in mas is the distance in parsecs. For example, 100 mas gives 10 pc,
        // about 3.09e14 km.
        const double distance = (1000.0 / parallax_) * kAuPerParsec * kKmPerAu;
        // km/s times seconds per Julian year gives km per year, matching the units of years.
        const double radial_rate = rv_ * kSecondsPerJulianYear;  // km per year
        // Radial motion is along p_, and the transverse angular rate is scaled by distance into km
        // per year.
        position = (p_ * radial_rate + motion * distance) * years + p_ * distance;
    } else {
        // Without a parallax, only the direction moves and the radial velocity is not used.
        position = (motion * years + p_) * kRemoteDistanceKm;
    }
    out[0] = position.x;
    out[1] = position.y;
    out[2] = position.z;
    // Velocity is zero even though the position changes with the epoch.
    out[3] = 0.0;
    out[4] = 0.0;
    out[5] = 0.0;
}

}  // namespace tavrin::native
