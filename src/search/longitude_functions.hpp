#pragma once

// Where a body is as seen from an observer: frame longitudes and their
// differences, the ecliptic longitude of date, the declination, the angular
// separation and the rate of the frame longitude. Bodies are evaluators; each
// is asked through its cached evaluation, so a repeated epoch costs nothing.

#include <vector>

#include "core/vec3.hpp"
#include "search/required_evaluator.hpp"

namespace tavrin::native {

// x reduced into (-180, 180] by whole turns.
double wrap180(double x);

// A frame longitude in [0, 360) folded about the sign cusps into (-15, 15]:
// zero at every multiple of 30, jumping at the mid-sign points.
double fold30(double longitude);

// Longitude of a vector in its own frame, degrees in [0, 360); 0 for a zero
// vector.
double frame_longitude(const Vec3& v);

// Position of target minus position of observer at an epoch.
Vec3 relative_position(IEvaluator& target, IEvaluator& observer, double epoch);

// wrap180 of the frame longitude of a - observer minus that of b - observer.
double longitude_difference(const SharedEvaluator& a, const SharedEvaluator& b, const SharedEvaluator& observer,
                            double epoch);

// Angle in degrees, [0, 180], between a - observer and b - observer.
double angular_separation(const SharedEvaluator& a, const SharedEvaluator& b, const SharedEvaluator& observer,
                          double epoch);

// Rate of the frame longitude of target - observer, degrees per day of the
// evaluators' velocity unit; 0 when the relative position is zero or lies
// within 1e-25 (squared distance from the frame's pole axis) of the pole.
double longitude_speed(IEvaluator& target, IEvaluator& observer, double epoch);

// One value per epoch, in input order; an empty list evaluates nothing.
std::vector<double> longitude_difference_batch(const SharedEvaluator& a, const SharedEvaluator& b,
                                               const SharedEvaluator& observer, const std::vector<double>& epochs);

// True ecliptic longitude of date of target - observer, degrees in [0, 360),
// each epoch also taken as the TT epoch of precession and nutation; nutation
// is computed once per distinct epoch of the call.
std::vector<double> ecliptic_longitude_batch(const SharedEvaluator& target, const SharedEvaluator& observer,
                                             const std::vector<double>& epochs);

// Declination in degrees of target - observer in the evaluators' frame; NaN
// for a zero vector.
std::vector<double> declination_batch(const SharedEvaluator& target, const SharedEvaluator& observer,
                                      const std::vector<double>& epochs);

}  // namespace tavrin::native
