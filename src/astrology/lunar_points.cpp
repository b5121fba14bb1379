#include "astrology/lunar_points.hpp"

#include <array>
#include <cmath>
#include <stdexcept>

#include "astrology/degree_reduction.hpp"
#include "time/nutation_registry.hpp"

namespace tavrin::native {

namespace {

constexpr double kJ2000 = 2451545.0;
constexpr double kDaysPerCentury = 36525.0;
constexpr double kArcsecPerTurn = 1296000.0;
constexpr double kPi = 3.141592653589793;

// Mean inclination of the lunar orbit on the ecliptic (ELP-2000/82).
constexpr double kMeanInclinationDeg = 5.1453964;

// G(M_earth + M_moon), km^3/s^2 (JPL DE440), in km^3/day^2.
constexpr double kEarthMoonGm = (398600.435507 + 4902.800118) * 86400.0 * 86400.0;

// Half-width (days) of the central difference giving the nutation rate: one
// hour, the speed step of the package's positions, whose frames leave the
// nutation at the date and an hour either side in the calling thread's memo.
// The difference is exact to 2e-9 degrees/day (the shortest nutation
// periods are 4.7 days and more).
constexpr double kNutationRateHalfStep = 1.0 / 24.0;

// A Delaunay argument as a quartic in T (arcseconds, T in Julian centuries
// of TT from J2000): Simon et al. (1994), as adopted by the IERS.
using Quartic = std::array<double, 5>;
constexpr Quartic kMoonMeanAnomaly = {485868.249036, 1717915923.2178, 31.8792, 0.051635, -0.00024470};
constexpr Quartic kMoonArgumentOfLatitude = {335779.526232, 1739527262.8478, -12.7512, -0.001037, 0.00000417};
constexpr Quartic kMoonNode = {450160.398036, -6962890.5431, 7.4722, 0.007702, -0.00005939};

struct ValueRate {
    double value;  // arcseconds, reduced into [0, 1296000)
    double rate;   // arcseconds per century
};

ValueRate evaluate(const Quartic& c, double t) {
    const double value = c[0] + t * (c[1] + t * (c[2] + t * (c[3] + t * c[4])));
    const double rate = c[1] + t * (2.0 * c[2] + t * (3.0 * c[3] + t * 4.0 * c[4]));
    return {value - kArcsecPerTurn * std::floor(value / kArcsecPerTurn), rate};
}

// Nutation in longitude (degrees) and its rate (degrees per day).
struct NutationLongitude {
    double dpsi;
    double rate;
};

NutationLongitude nutation_longitude(double jd_tt) {
    const double dpsi = nutation_iers2000(jd_tt).dpsi;
    const double before = nutation_iers2000(jd_tt - kNutationRateHalfStep).dpsi;
    const double after = nutation_iers2000(jd_tt + kNutationRateHalfStep).dpsi;
    return {dpsi * kRadToDeg, (after - before) / (2.0 * kNutationRateHalfStep) * kRadToDeg};
}

double centuries_of(double jd_tt) {
    if (!std::isfinite(jd_tt)) {
        throw std::invalid_argument("Lunar points require a finite Julian day");
    }
    return (jd_tt - kJ2000) / kDaysPerCentury;
}

// Ecliptic longitude (degrees in [0, 360)) and latitude of a direction.
double longitude_of(const Vec3& v) { return reduce_to_360(std::atan2(v.y, v.x) * kRadToDeg); }

double latitude_of(const Vec3& v) { return std::atan2(v.z, std::hypot(v.x, v.y)) * kRadToDeg; }

// A state in the true ecliptic and equinox of date.
struct EclipticState {
    Vec3 r;
    Vec3 v;
};

EclipticState to_ecliptic_of_date(const LunarState& s) {
    const Mat3 to_ecliptic = Mat3::rot_x(s.obliquity * kDegToRad) * s.rotation;
    return {to_ecliptic * s.position, to_ecliptic * s.velocity};
}

void require_finite_state(const LunarState& s) {
    const double values[] = {s.position.x, s.position.y, s.position.z, s.velocity.x, s.velocity.y,
                             s.velocity.z, s.obliquity};
    for (const double x : values) {
        if (!std::isfinite(x)) {
            throw std::invalid_argument("Osculating lunar points require a finite state and obliquity");
        }
    }
    for (const double x : s.rotation.m) {
        if (!std::isfinite(x)) {
            throw std::invalid_argument("Osculating lunar points require a finite rotation");
        }
    }
}

OsculatingLunarPoints points_of(const LunarState& state) {
    const EclipticState s = to_ecliptic_of_date(state);
    const double r = norm(s.r);
    const Vec3 h = cross(s.r, s.v);
    const double h_norm = norm(h);
    if (!(r > 0.0) || !(h_norm > 0.0)) {
        throw std::invalid_argument("Osculating lunar points need a state with an orbit (non-zero position and "
                                    "angular momentum)");
    }
    const Vec3 e = cross(s.v, h) / kEarthMoonGm - s.r / r;
    const double e_norm = norm(e);
    const double inverse_a = 2.0 / r - dot(s.v, s.v) / kEarthMoonGm;
    if (!(inverse_a > 0.0) || !(e_norm > 0.0)) {
        throw std::invalid_argument("Osculating lunar points need an elliptic, non-circular orbit");
    }
    const double node_length = std::hypot(h.x, h.y);
    if (!(node_length > 0.0)) {
        throw std::invalid_argument("Osculating lunar points need an orbit inclined to the ecliptic (no node)");
    }
    const double p = h_norm * h_norm / kEarthMoonGm;
    const Vec3 node_direction{-h.y / node_length, h.x / node_length, 0.0};
    OsculatingLunarPoints out{};
    out.node.longitude = longitude_of(node_direction);
    out.node.latitude = 0.0;
    out.node.distance_km = p / (1.0 + dot(e, node_direction));
    out.apogee.longitude = longitude_of(-e);
    out.apogee.latitude = latitude_of(-e);
    out.apogee.distance_km = (1.0 + e_norm) / inverse_a;
    return out;
}

double rate_of(double before, double after, double step_days) {
    return (wrap_degrees(after - before + 180.0) - 180.0) / (2.0 * step_days);
}

}  // namespace

MeanLunarPoint mean_lunar_node(double jd_tt) {
    const double t = centuries_of(jd_tt);
    const ValueRate node = evaluate(kMoonNode, t);
    const NutationLongitude nutation = nutation_longitude(jd_tt);
    return {reduce_to_360(node.value / 3600.0 + nutation.dpsi), 0.0,
            node.rate / 3600.0 / kDaysPerCentury + nutation.rate};
}

MeanLunarPoint mean_lunar_apogee(double jd_tt) {
    const double t = centuries_of(jd_tt);
    const ValueRate node = evaluate(kMoonNode, t);
    const ValueRate anomaly = evaluate(kMoonMeanAnomaly, t);
    const ValueRate latitude_argument = evaluate(kMoonArgumentOfLatitude, t);
    // Argument of latitude of the apogee: perigee + 180 - node = F - l + 180.
    const double u = (latitude_argument.value - anomaly.value) / 3600.0 * kDegToRad + kPi;
    const double u_rate = (latitude_argument.rate - anomaly.rate) / 3600.0 / kDaysPerCentury;
    const double inclination = kMeanInclinationDeg * kDegToRad;
    const double cos_i = std::cos(inclination);
    const double sin_u = std::sin(u);
    const double cos_u = std::cos(u);
    const double along = std::atan2(cos_i * sin_u, cos_u) * kRadToDeg;
    const double along_rate = cos_i / (cos_u * cos_u + cos_i * cos_i * sin_u * sin_u) * u_rate;
    const NutationLongitude nutation = nutation_longitude(jd_tt);
    return {reduce_to_360(node.value / 3600.0 + along + nutation.dpsi),
            std::asin(std::sin(inclination) * sin_u) * kRadToDeg,
            node.rate / 3600.0 / kDaysPerCentury + along_rate + nutation.rate};
}

OsculatingLunarPoints osculating_lunar_points(const LunarState& now, double step_days, const LunarState& minus,
                                              const LunarState& plus) {
    if (!(std::isfinite(step_days) && step_days > 0.0)) {
        throw std::invalid_argument("Osculating lunar points require a positive, finite step_days");
    }
    require_finite_state(now);
    require_finite_state(minus);
    require_finite_state(plus);
    OsculatingLunarPoints out = points_of(now);
    const OsculatingLunarPoints before = points_of(minus);
    const OsculatingLunarPoints after = points_of(plus);
    out.node.speed = rate_of(before.node.longitude, after.node.longitude, step_days);
    out.apogee.speed = rate_of(before.apogee.longitude, after.apogee.longitude, step_days);
    return out;
}

}  // namespace tavrin::native
