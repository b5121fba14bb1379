/*
 * Applies the velocity-addition form of aberration: q = (u + w*beta) / (gamma*(1 + u.beta)) with w
 * = 1 + u.beta/(gamma + 1). The direction of q is then scaled back to the input length.
 */
#include "time/aberration.hpp"

#include <cmath>

namespace tavrin::native {

Vec3 apply_aberration_velocity(const Vec3& position, const Vec3& velocity) {
    const double r = norm(position);
    if (r < 1e-10) {
        return position;
    }
    const Vec3 u = position / r;
    const Vec3 beta = velocity / kSpeedOfLightKmPerDay;
    const double g = std::sqrt(1.0 - dot(beta, beta));
    const double gamma = 1.0 / g;
    const double d = dot(u, beta);
    const double w = 1.0 + d / (gamma + 1.0);
    const double scale = gamma * (1.0 + d);
    const Vec3 q = (u + w * beta) / scale;
    return r * q / norm(q);
}

}  // namespace tavrin::native
