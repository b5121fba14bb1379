#pragma once

#include "evaluators/evaluator.hpp"
#include "time/nutation_epoch_cache.hpp"

namespace tavrin::native {

// Ecliptic elongation of a star from the Sun, degrees in (-180, 180]: the
// difference of their true ecliptic longitudes of date at the UT Julian day
// `jd_ut` (TT = UT + delta_t seconds). Negative means the star lies west of
// the Sun, a morning object. With `earth` the Sun's position is corrected for
// annual aberration (the star's is taken as given). The nutation comes from
// `nutation_cache` when one is given, else it is computed.
double heliacal_signed_elongation(IEvaluator& star, IEvaluator& sun, double jd_ut, double delta_t, IEvaluator* earth,
                                  NutationEpochCache* nutation_cache);

}  // namespace tavrin::native
