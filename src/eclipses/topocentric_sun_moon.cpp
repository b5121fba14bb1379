/*
 * Computes apparent geocentric or topocentric Sun and Moon vectors for one site, together with the
 * site's zenith. The constructor fixes everything tied to the reference epoch: the
 * precession-nutation matrix and its transpose, the equation of the equinoxes, and the Earth-fixed
 * site and zenith. apparent() reuses these at each epoch. It turns the site by mean sidereal time
 * plus the held equation, corrects each body for light time from the observer, and aberrates it
 * for the observer's velocity. The evaluators are held by reference.
 */
#include "eclipses/topocentric_sun_moon.hpp"

#include <algorithm>
#include <cmath>

#include "core/coordinate_conversions.hpp"
#include "time/aberration.hpp"
#include "time/nutation_registry.hpp"
#include "time/sidereal_time.hpp"
#include "time/true_of_date.hpp"

namespace tavrin::native {

namespace {

constexpr double kSecondsPerDay = 86400.0;
// The Earth's rotation rate, radians per day (IERS: 7.292115e-5 rad/s).
constexpr double kEarthRotationRadPerDay = 7.292115e-5 * kSecondsPerDay;

Vec3 position_at(IEvaluator& body, double jd_tt) {
    double state[6];
    body.evaluate(jd_tt, state);
    return {state[0], state[1], state[2]};
}

// The body's position one light time before jd_tt relative to `observer`
// (barycentric, km), by `passes` fixed-point passes from a zero light time.
Vec3 retarded(IEvaluator& body, const Vec3& observer, double jd_tt, int passes) {
    // With tau starting at 0, the first pass reads the geometric position at jd_tt, and each later
    // pass re-reads the body at the epoch its light left. A single pass would return the
    // uncorrected vector.
    double tau = 0.0;
    Vec3 p{};
    for (int i = 0; i < passes; ++i) {
        p = position_at(body, jd_tt - tau) - observer;
        tau = norm(p) / kSpeedOfLightKmPerDay;
    }
    return p;
}

// Turns an Earth-fixed vector to the true equator and equinox of date by the
// apparent sidereal angle (radians).
Vec3 earth_to_date(const Vec3& v, double angle) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // A positive angle turns x toward y about the z axis.
    return {c * v.x - s * v.y, s * v.x + c * v.y, v.z};
}

}  // namespace

double altitude_deg(const Vec3& position, const Vec3& zenith) {
    // The clamp guards against rounding pushing the ratio just past ±1 for a body at the zenith or
    // nadir, which would make asin return NaN.
    return std::asin(std::clamp(dot(position, zenith) / norm(position), -1.0, 1.0)) * kRadToDeg;
}

// atan2 keeps accuracy near 0 and pi, where acos loses it. The vector lengths cancel, so neither
// input needs to be unit.
double separation_rad(const Vec3& a, const Vec3& b) { return std::atan2(norm(cross(a, b)), dot(a, b)); }

TopocentricSunMoon::TopocentricSunMoon(IEvaluator& earth, IEvaluator& sun, IEvaluator& moon,
                                       const GeodeticSite& site, double reference_jd_tt, double delta_t_seconds)
    : earth_(earth), sun_(sun), moon_(moon), site_(site), delta_t_days_(delta_t_seconds / kSecondsPerDay) {
    const NutationAngles nutation = nutation_iers2000(reference_jd_tt);
    const TrueOfDate tod = true_of_date_matrix(reference_jd_tt, nutation.dpsi, nutation.deps);
    npb_ = tod.npb;
    npb_transpose_ = tod.npb.transpose();
    // UT1 is TT less ΔT in days.
    const double jd_ut = reference_jd_tt - delta_t_days_;
    // Nutation in longitude and the true obliquity are passed in degrees.
    const double gast = apparent_sidereal_time(jd_ut, nutation.dpsi * kRadToDeg, tod.true_obliquity * kRadToDeg);
    // The difference of two angles in [0, 360), brought into (-180, 180].
    double equation = gast - greenwich_mean_sidereal_time(jd_ut);
    // For example, 359.999 − 0.001 = 359.998 becomes −0.002.
    if (equation > 180.0) {
        equation -= 360.0;
    } else if (equation <= -180.0) {
        equation += 360.0;
    }
    equation_of_equinoxes_deg_ = equation;
    site_fixed_ = geodetic_to_cartesian_wgs84(site.longitude_deg, site.latitude_deg, site.height_m);
    // The zenith depends on longitude and latitude only; height does not tilt it.
    zenith_fixed_ = spherical_to_vec3(site.longitude_deg, site.latitude_deg);
}

ApparentSunMoon TopocentricSunMoon::topocentric(double jd_tt) const { return apparent(jd_tt, true); }

ApparentSunMoon TopocentricSunMoon::geocentric(double jd_tt) const { return apparent(jd_tt, false); }

ApparentSunMoon TopocentricSunMoon::apparent(double jd_tt, bool from_site) const {
    // Uses the sidereal angle at this epoch's UT1, with the equation of the equinoxes held from
    // the reference epoch.
    const double angle =
        (greenwich_mean_sidereal_time(jd_tt - delta_t_days_) + equation_of_equinoxes_deg_) * kDegToRad;
    const Vec3 zenith = earth_to_date(zenith_fixed_, angle);
    double earth[6];
    earth_.evaluate(jd_tt, earth);
    Vec3 observer{earth[0], earth[1], earth[2]};
    // The Earth's velocity is turned into the frame of date, because the site's rotation velocity
    // added below is formed there.
    Vec3 velocity = npb_ * Vec3{earth[3], earth[4], earth[5]};
    if (from_site) {
        const Vec3 site = earth_to_date(site_fixed_, angle);
        // The site is taken back to ICRS with the transpose before being added to the Earth's
        // barycentric position, on the evaluators' axes.
        observer = observer + npb_transpose_ * site;
        // This is ω × site for rotation about the z axis of date: (−ω·y, ω·x, 0).
        velocity = velocity + Vec3{-kEarthRotationRadPerDay * site.y, kEarthRotationRadPerDay * site.x, 0.0};
    }
    // Light time is solved on ICRS axes, and the result is then turned to the frame of date,
    // matching the velocity used for aberration.
    const Vec3 sun = npb_ * retarded(sun_, observer, jd_tt, 3);
    const Vec3 moon = npb_ * retarded(moon_, observer, jd_tt, 2);
    return {apply_aberration_velocity(sun, velocity), apply_aberration_velocity(moon, velocity), zenith};
}

}  // namespace tavrin::native
