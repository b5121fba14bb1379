#pragma once

#include "core/vec3.hpp"
#include "evaluators/evaluator.hpp"

namespace tavrin::native {

// A position (km) as seen from the moving Earth: the relativistic aberration
// for the Earth's velocity from `earth` at the TT Julian day `jd_tt`. A
// position of length 1e-10 km or less is returned unchanged.
Vec3 aberrate_for_earth_motion(const Vec3& position, IEvaluator& earth, double jd_tt);

}  // namespace tavrin::native
