/*
 * Reads the Earth's state at the epoch and aberrates the position with the velocity part (elements
 * 3 to 5); near-zero positions come back unchanged.
 */
#include "visibility/annual_aberration.hpp"

#include "time/aberration.hpp"

namespace tavrin::native {

Vec3 aberrate_for_earth_motion(const Vec3& position, IEvaluator& earth, double jd_tt) {
    double state[6];
    earth.evaluate(jd_tt, state);
    if (norm(position) <= 1e-10) {
        return position;
    }
    return apply_aberration_velocity(position, Vec3{state[3], state[4], state[5]});
}

}  // namespace tavrin::native
