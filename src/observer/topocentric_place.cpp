#include "observer/topocentric_place.hpp"

#include <algorithm>
#include <cmath>

#include "core/coordinate_conversions.hpp"
#include "time/aberration.hpp"

namespace tavrin::native {

namespace {

constexpr double kTwoPi = 6.283185307179586;
// The Earth's rotation rate: the Earth rotation angle turns 1.00273781191135448
// times per UT1 day.
constexpr double kEarthRotationRadiansPerDay = kTwoPi * 1.00273781191135448;
// Schwarzschild radius of the Sun, 2GM/c^2, km.
constexpr double kSunSchwarzschildKm = 2.95325008;
// The iteration stops once the light time changes by less than this (days,
// about 1 µs): a planet moves at most a few centimetres relative to the
// observer meanwhile.
constexpr double kLightTimeTolerance = 1e-11;
constexpr int kMaxLightTimePasses = 6;

Vec3 read_position(IEvaluator& evaluator, double epoch) {
    double state[6];
    evaluator.evaluate(epoch, state);
    return {state[0], state[1], state[2]};
}

// The direction u of a body at distance d (km) from the observer bent by the
// Sun at `sun` (observer to Sun, km): the first-order relativistic light
// deflection, as for the geocentric positions.
Vec3 deflect_by_sun(const Vec3& u, double d, const Vec3& sun) {
    const double q_norm = norm(sun);
    const Vec3 body_from_sun = d * u - sun;
    const double separation = norm(body_from_sun);
    if (q_norm < 1e-10 || separation < 1e-10) {
        return u;
    }
    const Vec3 e = -sun / q_norm;
    const Vec3 b = body_from_sun / separation;
    const double f = kSunSchwarzschildKm / (std::max(1e-8, 1.0 + dot(b, e)) * q_norm);
    const Vec3 bent = u + f * cross(u, cross(e, b));
    return bent / norm(bent);
}

}  // namespace

ObserverSite make_observer_site(double latitude_deg, double longitude_deg, double elevation_m) {
    return {latitude_deg * kDegToRad, longitude_deg * kDegToRad,
            geodetic_to_cartesian_wgs84(longitude_deg, latitude_deg, elevation_m)};
}

ObserverState observer_at(IEvaluator& earth, double jd_tdb, const ObserverSite* site,
                          const EarthOrientation& orientation) {
    double state[6];
    earth.evaluate(jd_tdb, state);
    ObserverState out{{state[0], state[1], state[2]}, {state[3], state[4], state[5]}};
    if (site == nullptr) {
        return out;
    }
    // Earth-fixed to the true equator and equinox of date: a turn by the
    // apparent sidereal time; then back to the ICRS with the transposed NPB.
    const double c = std::cos(orientation.sidereal_time);
    const double s = std::sin(orientation.sidereal_time);
    const Vec3& r = site->earth_fixed;
    const Vec3 of_date{c * r.x - s * r.y, s * r.x + c * r.y, r.z};
    const Vec3 velocity_of_date{-kEarthRotationRadiansPerDay * of_date.y, kEarthRotationRadiansPerDay * of_date.x,
                                0.0};
    const Mat3 to_icrs = orientation.npb.transpose();
    out.position = out.position + to_icrs * of_date;
    out.velocity = out.velocity + to_icrs * velocity_of_date;
    return out;
}

ObservedPlace observe_place(IEvaluator& body, const ObserverState& observer, double jd_tdb,
                            const EarthOrientation& orientation, const ObserverSite* site, IEvaluator* sun,
                            double light_time_hint) {
    ObservedPlace out;
    double tau = light_time_hint;
    Vec3 barycentric;
    Vec3 astrometric;
    for (int pass = 0; pass < kMaxLightTimePasses; ++pass) {
        barycentric = read_position(body, jd_tdb - tau);
        astrometric = barycentric - observer.position;
        const double updated = norm(astrometric) / kSpeedOfLightKmPerDay;
        const bool settled = std::abs(updated - tau) < kLightTimeTolerance;
        tau = updated;
        if (settled) {
            break;
        }
    }
    out.astrometric = astrometric;
    out.body_barycentric = barycentric;
    out.light_time = tau;
    out.distance_km = norm(astrometric);

    Vec3 seen = astrometric;
    if (sun != nullptr && out.distance_km > 1e-10) {
        const Vec3 to_sun = read_position(*sun, jd_tdb) - observer.position;
        seen = out.distance_km * deflect_by_sun(astrometric / out.distance_km, out.distance_km, to_sun);
    }
    seen = apply_aberration_velocity(seen, observer.velocity);
    out.apparent = orientation.npb * seen;

    const Vec3& a = out.apparent;
    out.right_ascension = std::atan2(a.y, a.x);
    out.declination = std::atan2(a.z, std::hypot(a.x, a.y));
    if (site == nullptr) {
        return out;
    }
    const double local_sidereal = orientation.sidereal_time + site->longitude;
    double h = std::remainder(local_sidereal - out.right_ascension, kTwoPi);
    out.hour_angle = h;
    const double sin_lat = std::sin(site->latitude);
    const double cos_lat = std::cos(site->latitude);
    const double sin_dec = std::sin(out.declination);
    const double cos_dec = std::cos(out.declination);
    const double cos_h = std::cos(h);
    // Local east, north and up components of the direction.
    const double east = -cos_dec * std::sin(h);
    const double north = cos_lat * sin_dec - sin_lat * cos_dec * cos_h;
    const double up = sin_lat * sin_dec + cos_lat * cos_dec * cos_h;
    out.altitude = std::atan2(up, std::hypot(east, north));
    double azimuth = std::atan2(east, north);
    if (azimuth < 0.0) {
        azimuth += kTwoPi;
    }
    out.azimuth = azimuth >= kTwoPi ? 0.0 : azimuth;
    return out;
}

}  // namespace tavrin::native
