/*
 * Computes the ecliptic longitudes of the MC, Ascendant, Vertex and East Point from a local
 * sidereal time, an obliquity and a latitude. reduce_local_angles chains the steps in a fixed
 * order: nutation at TT first, because both the true obliquity and the apparent sidereal time need
 * it. The angle functions then all share that one ARMC and obliquity. The Ascendant and Vertex
 * come from atan2 only up to a half turn, so a helper keeps the candidate nearer the east or west
 * point.
 */
#include "astrology/angles.hpp"

#include <cmath>

#include "astrology/degree_reduction.hpp"
#include "time/nutation_registry.hpp"
#include "time/obliquity.hpp"
#include "time/sidereal_time.hpp"

namespace tavrin::native {

namespace {

// atan2 gives the longitude up to a half turn: keep the candidate nearer to
// the target (the east or west point of the equator); a tie keeps `f`.
double nearer_of_opposites(double f, double target) {
    // Example: f = 10 and target = 200 give g = 190. The separations are 10 against 170, so g is
    // returned.
    const double g = reduce_to_360(f + 180.0);
    const double chosen = angular_separation_deg(g, target) < angular_separation_deg(f, target) ? g : f;
    return reduce_to_360(chosen);
}

}  // namespace

double mc_from_armc(double armc, double obliquity) {
    const double a = armc * kDegToRad;
    const double e = obliquity * kDegToRad;
    // Here tan(MC) = tan(ARMC) / cos(obliquity), and atan2 keeps the quadrant of the ARMC, so no
    // half-turn correction is needed.
    return reduce_to_360(std::atan2(std::sin(a), std::cos(e) * std::cos(a)) * kRadToDeg);
}

double asc_from_armc(double armc, double obliquity, double lat) {
    const double a = armc * kDegToRad;
    const double e = obliquity * kDegToRad;
    const double phi = lat * kDegToRad;
    // This atan2 may land on the opposite point, so the next line settles the half turn.
    const double f =
        reduce_to_360(std::atan2(-std::cos(a), std::sin(e) * std::tan(phi) + std::cos(e) * std::sin(a)) * kRadToDeg);
    // The Ascendant is taken as the candidate nearer the point 90 degrees east of the ARMC.
    return nearer_of_opposites(f, reduce_to_360(armc + 90.0));
}

double vertex_from_armc(double armc, double obliquity, double lat) {
    const double phi = lat * kDegToRad;
    // At the equator cot(lat) is unbounded, so the formula below would divide by zero.
    if (std::fabs(std::sin(phi)) < 1e-9) {
        return 0.0;
    }
    const double a = armc * kDegToRad;
    const double e = obliquity * kDegToRad;
    const double f = reduce_to_360(
        std::atan2(-std::cos(a), std::cos(e) * std::sin(a) - (std::cos(phi) / std::sin(phi)) * std::sin(e)) *
        kRadToDeg);
    // The Vertex is taken on the western side, the candidate nearer ARMC - 90.
    return nearer_of_opposites(f, reduce_to_360(armc - 90.0));
}

double east_point_from_armc(double armc, double obliquity) {
    // This is the right ascension of the equator's east point. The atan2 gives tan(lambda) =
    // cos(obliquity) tan(t) in the quadrant of t.
    const double t = reduce_to_360(armc + 90.0) * kDegToRad;
    const double e = obliquity * kDegToRad;
    return reduce_to_360(std::atan2(std::cos(e) * std::sin(t), std::cos(t)) * kRadToDeg);
}

LocalAngles reduce_local_angles(double jd_ut, double jd_tt, double lat, double lon) {
    // dpsi and deps come in radians and are converted to degrees before use.
    const NutationAngles nutation = nutation_iers2000(jd_tt);
    LocalAngles out;
    out.nutation_longitude = nutation.dpsi * kRadToDeg;
    // True obliquity is the mean obliquity plus the nutation in obliquity.
    out.obliquity = mean_obliquity_p03(jd_tt) + nutation.deps * kRadToDeg;
    // East longitude is added to the Greenwich apparent sidereal time to give the local value.
    out.armc = reduce_to_360(apparent_sidereal_time(jd_ut, out.nutation_longitude, out.obliquity) + lon);
    out.mc = mc_from_armc(out.armc, out.obliquity);
    out.asc = asc_from_armc(out.armc, out.obliquity, lat);
    out.vertex = vertex_from_armc(out.armc, out.obliquity, lat);
    out.east_point = east_point_from_armc(out.armc, out.obliquity);
    return out;
}

}  // namespace tavrin::native
