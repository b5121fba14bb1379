/*
 * Computes the Earth's orientation exactly at one epoch, and tabulates it at evenly spaced TT
 * nodes for cheap interpolation. `earth_orientation_at` chains the nutation angles, the
 * true-of-date matrix and the apparent sidereal time. The constructor calls it once per node and
 * stores ΔT, TDB − TT, the matrix, the obliquity and the sidereal time less the Earth rotation
 * angle. `at` blends four neighbouring nodes with cubic Lagrange weights, then adds back the
 * rotation angle computed at the requested epoch.
 */
#include "observer/earth_orientation.hpp"

#include <cmath>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>

#include "core/coordinate_conversions.hpp"
#include "time/nutation_registry.hpp"
#include "time/sidereal_time.hpp"
#include "time/true_of_date.hpp"
#include "time/tt_tdb.hpp"

namespace tavrin::native {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kSecondsPerDay = 86400.0;

// Result lies in [-π, π): for x = 3.5, floor((3.5 + π) / 2π) = 1, giving 3.5 − 2π ≈ −2.78.
double wrap_pi(double x) { return x - kTwoPi * std::floor((x + kPi) / kTwoPi); }

}  // namespace

EarthOrientation earth_orientation_at(double jd_tt, double jd_ut1) {
    const NutationAngles nutation = nutation_iers2000(jd_tt);
    const TrueOfDate tod = true_of_date_matrix(jd_tt, nutation.dpsi, nutation.deps);
    // The sidereal time routine takes and returns degrees, so the radians are converted on both
    // sides.
    const double gast =
        apparent_sidereal_time(jd_ut1, nutation.dpsi * kRadToDeg, tod.true_obliquity * kRadToDeg) * kDegToRad;
    return {tod.npb, tod.true_obliquity, gast};
}

EarthOrientationTable::EarthOrientationTable(double first_tt, double step_days, std::vector<double> delta_t_seconds)
    : first_(first_tt), step_(step_days) {
    if (delta_t_seconds.size() < 4) {
        throw std::invalid_argument("EarthOrientationTable needs at least 4 nodes, got " +
                                    std::to_string(delta_t_seconds.size()));
    }
    if (!std::isfinite(first_tt) || !std::isfinite(step_days) || !(step_days > 0.0)) {
        throw std::invalid_argument("EarthOrientationTable needs a finite first epoch and a positive step");
    }
    const std::size_t n = delta_t_seconds.size();
    for (const double seconds : delta_t_seconds) {
        if (!std::isfinite(seconds)) {
            throw std::invalid_argument("EarthOrientationTable: ΔT values must be finite");
        }
    }
    delta_t_.resize(n);
    tdb_minus_tt_.resize(n);
    npb_.resize(n);
    obliquity_.resize(n);
    sidereal_minus_era_.resize(n);
    // The nutation series dominates: the nodes are shared among threads.
    std::vector<std::exception_ptr> errors(n);
    const auto count = static_cast<std::int64_t>(n);
#pragma omp parallel for schedule(static)
    for (std::int64_t j = 0; j < count; ++j) {
        const auto i = static_cast<std::size_t>(j);
        try {
            const double jd_tt = first_tt + step_days * static_cast<double>(i);
            const double dt = delta_t_seconds[i] / kSecondsPerDay;
            // UT1 = TT − ΔT; a ΔT of 69.2 s is about 0.000801 day.
            const double jd_ut1 = jd_tt - dt;
            const EarthOrientation o = earth_orientation_at(jd_tt, jd_ut1);
            delta_t_[i] = dt;
            tdb_minus_tt_[i] = tt_to_tdb(jd_tt) - jd_tt;
            npb_[i] = o.npb;
            obliquity_[i] = o.true_obliquity;
            // The rotation angle turns once a day, far too fast for a cubic through daily nodes,
            // so only its slowly varying difference from the sidereal time is stored.
            sidereal_minus_era_[i] = wrap_pi(o.sidereal_time - earth_rotation_angle(jd_ut1) * kDegToRad);
        } catch (...) {
            errors[i] = std::current_exception();
        }
    }
    for (const std::exception_ptr& error : errors) {
        if (error) {
            std::rethrow_exception(error);
        }
    }
}

OrientedEpoch EarthOrientationTable::at(double jd_tt) const {
    const std::size_t n = delta_t_.size();
    const double x = (jd_tt - first_) / step_;
    // The cubic through nodes k-1 .. k+2 serves [k, k+1]; the end intervals
    // use the nearest four nodes.
    const double k_real = std::floor(x);
    // k is clamped to [1, n − 3] so nodes k − 1 .. k + 2 exist; with n = 10 and x = 8.4, k = 7 and
    // u = 1.4.
    const std::size_t k = k_real < 1.0 ? 1
                          : k_real > static_cast<double>(n - 3) ? n - 3
                                                                : static_cast<std::size_t>(k_real);
    const double u = x - static_cast<double>(k);
    // These are the Lagrange weights for nodes at −1, 0, 1 and 2 evaluated at u; at u = 0 they are
    // 0, 1, 0, 0.
    const double w[4] = {-u * (u - 1.0) * (u - 2.0) / 6.0, (u + 1.0) * (u - 1.0) * (u - 2.0) / 2.0,
                         -(u + 1.0) * u * (u - 2.0) / 2.0, (u + 1.0) * u * (u - 1.0) / 6.0};
    const auto blend = [&](const std::vector<double>& v) {
        return w[0] * v[k - 1] + w[1] * v[k] + w[2] * v[k + 1] + w[3] * v[k + 2];
    };

    OrientedEpoch out;
    out.jd_tt = jd_tt;
    out.jd_ut1 = jd_tt - blend(delta_t_);
    out.jd_tdb = jd_tt + blend(tdb_minus_tt_);
    for (std::size_t e = 0; e < 9; ++e) {
        // Each of the nine elements is blended on its own with the same weights.
        out.orientation.npb.m[e] = w[0] * npb_[k - 1].m[e] + w[1] * npb_[k].m[e] + w[2] * npb_[k + 1].m[e] +
                                   w[3] * npb_[k + 2].m[e];
    }
    out.orientation.true_obliquity = blend(obliquity_);
    // The rotation angle is evaluated exactly at the interpolated UT1.
    out.orientation.sidereal_time = earth_rotation_angle(out.jd_ut1) * kDegToRad + blend(sidereal_minus_era_);
    return out;
}

}  // namespace tavrin::native
