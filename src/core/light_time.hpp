#pragma once

// Light-time iteration: the time tau (days) that light needs from a moving
// target to an observer at epoch t_obs, found by fixed-point iteration on the
// target's position at t_obs - tau. Positions are in astronomical units.
//
// A template over the ephemeris callable, like the root finders; the
// EphemerisFunction instantiation is compiled once, in light_time.cpp.

#include <cmath>
#include <functional>

#include "core/vec3.hpp"

namespace tavrin::native {

using EphemerisFunction = std::function<Vec3(double)>;

// Light time for one astronomical unit, in days.
inline constexpr double light_time_days_per_au = 0.005775518331436996;

// Starts from initial_tau; returns the first iterate that differs from the
// previous one by less than tol, or the last iterate after max_iter
// evaluations (initial_tau when max_iter <= 0).
template <class Ephemeris>
double solve_light_time(Ephemeris target_ephemeris, const Vec3& observer_pos, double t_obs, double initial_tau = 0.0,
                        double tol = 1e-12, int max_iter = 10) {
    double tau = initial_tau;
    for (int iter = 0; iter < max_iter; ++iter) {
        const Vec3 p = target_ephemeris(t_obs - tau);
        const double tau_new = norm(p - observer_pos) * light_time_days_per_au;
        if (std::abs(tau_new - tau) < tol) {
            return tau_new;
        }
        tau = tau_new;
    }
    return tau;
}

extern template double solve_light_time<EphemerisFunction>(EphemerisFunction, const Vec3&, double, double, double,
                                                           int);

}  // namespace tavrin::native
