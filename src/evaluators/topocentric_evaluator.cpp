/*
 * Turns a geocentric state into a topocentric one. The constructor converts the geodetic site to
 * Earth-fixed coordinates once. Each evaluation rotates that site by the Greenwich mean sidereal
 * time and subtracts the site's position and rotation velocity from the source state.
 */
#include "evaluators/topocentric_evaluator.hpp"

#include <cmath>
#include <stdexcept>
#include <utility>

#include "time/sidereal_time.hpp"

namespace tavrin::native {

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kWgs84A = 6378.137;                         // km
constexpr double kWgs84E2 = 0.0066943799901413165;           // first eccentricity squared
constexpr double kWgs84OneMinusE2 = 0.9933056200098587;      // 1 - e^2
constexpr double kEarthRotationRadPerDay = 6.30038736;

}  // namespace

TopocentricEvaluator::TopocentricEvaluator(std::shared_ptr<IEvaluator> source, double latitude_deg,
                                           double longitude_deg, double elevation_m)
    : source_(std::move(source)) {
    if (!source_) {
        throw std::invalid_argument("TopocentricEvaluator requires a source evaluator");
    }
    const double phi = latitude_deg * kDegreesToRadians;
    const double lambda = longitude_deg * kDegreesToRadians;
    const double h = elevation_m / 1000.0;
    const double sin_phi = std::sin(phi);
    // This is the prime-vertical radius of curvature. At latitude 0 it equals kWgs84A, so a
    // sea-level equatorial site gets an axis_distance_ of 6378.137 km and a z_ of 0.
    const double n = kWgs84A / std::sqrt(1.0 - kWgs84E2 * (sin_phi * sin_phi));
    axis_distance_ = (n + h) * std::cos(phi);
    z_ = (n * kWgs84OneMinusE2 + h) * sin_phi;
    cos_longitude_ = std::cos(lambda);
    sin_longitude_ = std::sin(lambda);
}

void TopocentricEvaluator::compute_state(double epoch, double out[6]) {
    double source[6];
    source_->evaluate(epoch, source);
    // The sidereal time is taken at the evaluation epoch as it stands, without
    // a change of time scale.
    const double theta = greenwich_mean_sidereal_time(epoch) * kDegreesToRadians;
    const double cos_theta = std::cos(theta);
    const double sin_theta = std::sin(theta);
    // By the angle-sum identities, x and y are axis_distance_ times the cosine and sine of
    // longitude plus sidereal angle, using the longitude trigonometry cached at construction.
    const double x = axis_distance_ * (cos_longitude_ * cos_theta - sin_longitude_ * sin_theta);
    const double y = axis_distance_ * (cos_longitude_ * sin_theta + sin_longitude_ * cos_theta);
    out[0] = source[0] - x;
    out[1] = source[1] - y;
    out[2] = source[2] - z_;
    // Subtracts the site velocity omega × r = (-omega y, omega x, 0). The z velocity is unchanged
    // by a rotation about z.
    out[3] = source[3] + kEarthRotationRadPerDay * y;
    out[4] = source[4] - kEarthRotationRadPerDay * x;
    out[5] = source[5];
}

}  // namespace tavrin::native
