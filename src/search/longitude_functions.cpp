/*
 * Turns evaluator states into angles of a body as seen from an observer. Each function asks the
 * evaluators for six-component states at an epoch, subtracts the observer's position (and, for the
 * rate, its velocity), and reduces the difference to a longitude, declination or separation.
 * wrap180 and fold30 map angles into ranges centred on zero, so that the root finders see the
 * events they look for as sign changes. The batch functions check each epoch for finiteness just
 * before evaluating it, and the ecliptic batch shares one nutation cache across its loop.
 */
#include "search/longitude_functions.hpp"

#include <cmath>
#include <limits>

#include "core/coordinate_conversions.hpp"
#include "time/nutation_epoch_cache.hpp"
#include "time/true_of_date.hpp"

namespace tavrin::native {

namespace {

// Takes the first three state components as the position and discards the other three, which
// longitude_speed reads as the velocity.
Vec3 position_of(IEvaluator& evaluator, double epoch) {
    double state[6];
    evaluator.evaluate(epoch, state);
    return {state[0], state[1], state[2]};
}

// longitude_difference on evaluators already checked.
double difference_of(IEvaluator& a, IEvaluator& b, IEvaluator& observer, double epoch) {
    const Vec3 pa = position_of(a, epoch);
    const Vec3 pb = position_of(b, epoch);
    const Vec3 po = position_of(observer, epoch);
    // Example: frame longitudes 350 and 10 give 340, which wraps to -20, so the difference passes
    // through 0 continuously at a conjunction.
    return wrap180(frame_longitude(pa - po) - frame_longitude(pb - po));
}

}  // namespace

double wrap180(double x) {
    if (!std::isfinite(x)) {
        // Whole turns never bring an infinity into range; stepping would not end.
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (std::abs(x) >= 720.0) {
        // Far outside the range the differences of longitudes produce: reduce
        // exactly first, so that the stepping below takes at most one turn.
        x = std::fmod(x, 360.0);
    }
    // Example: 539 steps once to 179, and -540 steps to -180 and then to 180, because -180 is
    // outside the range; 1000 is first reduced by fmod to 280 and then steps to -80.
    while (x > 180.0) {
        x -= 360.0;
    }
    while (x <= -180.0) {
        x += 360.0;
    }
    return x;
}

double fold30(double longitude) {
    // std::fmod keeps the sign of longitude, so r starts in (-30, 30). Example: 44 gives 14 and is
    // kept, 46 gives 16 and folds to -14, 45 stays 15, and -15 becomes 15.
    double r = std::fmod(longitude, 30.0);
    if (r > 15.0) {
        r -= 30.0;
    }
    if (r <= -15.0) {
        r += 30.0;
    }
    return r;
}

double frame_longitude(const Vec3& v) { return vec3_to_spherical(v).lon_deg; }

Vec3 relative_position(IEvaluator& target, IEvaluator& observer, double epoch) {
    const Vec3 t = position_of(target, epoch);
    return t - position_of(observer, epoch);
}

double longitude_difference(const SharedEvaluator& a, const SharedEvaluator& b, const SharedEvaluator& observer,
                            double epoch) {
    require_evaluator(a, "longitude_difference", "a");
    require_evaluator(b, "longitude_difference", "b");
    require_evaluator(observer, "longitude_difference", "observer");
    return difference_of(*a, *b, *observer, epoch);
}

double angular_separation(const SharedEvaluator& a, const SharedEvaluator& b, const SharedEvaluator& observer,
                          double epoch) {
    require_evaluator(a, "angular_separation", "a");
    require_evaluator(b, "angular_separation", "b");
    require_evaluator(observer, "angular_separation", "observer");
    const Vec3 pa = position_of(*a, epoch);
    const Vec3 pb = position_of(*b, epoch);
    const Vec3 po = position_of(*observer, epoch);
    // This resolves to the Vec3 overload of angular_separation, not to this function, because the
    // arguments are vectors rather than evaluators.
    return angular_separation(pa - po, pb - po);
}

// Derivative of atan2(y, x) of the relative vector: (x*vy - y*vx) / (x^2 + y^2) radians per time
// unit, converted to degrees by 180/pi.
double longitude_speed(IEvaluator& target, IEvaluator& observer, double epoch) {
    double t[6];
    double o[6];
    target.evaluate(epoch, t);
    observer.evaluate(epoch, o);
    const Vec3 dp{t[0] - o[0], t[1] - o[1], t[2] - o[2]};
    const Vec3 dv{t[3] - o[3], t[4] - o[4], t[5] - o[5]};
    if (norm(dp) == 0.0) {
        return 0.0;
    }
    // c is the squared distance from the z axis. Close to the pole the longitude is ill-defined
    // and the quotient would blow up, so below 1e-25 (a distance of about 3.2e-13 units) the rate
    // is reported as 0.
    const double c = dp.x * dp.x + dp.y * dp.y;
    if (c < 1e-25) {
        return 0.0;
    }
    // Example: dp = (1, 0, 0) and dv = (0, 0.01, 0) give 0.01 rad per time unit, about 0.573
    // degrees.
    return (dv.y * dp.x - dv.x * dp.y) / c * 57.29577951308232;
}

std::vector<double> longitude_difference_batch(const SharedEvaluator& a, const SharedEvaluator& b,
                                               const SharedEvaluator& observer, const std::vector<double>& epochs) {
    require_evaluator(a, "longitude_difference_batch", "a");
    require_evaluator(b, "longitude_difference_batch", "b");
    require_evaluator(observer, "longitude_difference_batch", "observer");
    std::vector<double> out(epochs.size());
    for (std::size_t i = 0; i < epochs.size(); ++i) {
        // A non-finite epoch part way through the list throws after the earlier epochs have been
        // evaluated, and their results are discarded with out.
        require_finite_epoch(epochs[i]);
        out[i] = difference_of(*a, *b, *observer, epochs[i]);
    }
    return out;
}

std::vector<double> ecliptic_longitude_batch(const SharedEvaluator& target, const SharedEvaluator& observer,
                                             const std::vector<double>& epochs) {
    require_evaluator(target, "ecliptic_longitude_batch", "target");
    require_evaluator(observer, "ecliptic_longitude_batch", "observer");
    // The cache lives only for this call, so no nutation values carry over from one call to the
    // next.
    NutationEpochCache nutation;
    std::vector<double> out(epochs.size());
    for (std::size_t i = 0; i < epochs.size(); ++i) {
        const double t = epochs[i];
        require_finite_epoch(t);
        const Vec3 v = relative_position(*target, *observer, t);
        const NutationAngles n = nutation.lookup(t);
        const double lambda = true_ecliptic_longitude_of_date(v, t, n.dpsi, n.deps);
        // A tiny negative longitude plus a turn rounds to 360, which is 0.
        const double turned = lambda < 0.0 ? lambda + 360.0 : lambda;
        // After adding a turn, a value that rounds up to exactly 360 is mapped to 0, which keeps
        // every output in [0, 360).
        out[i] = turned >= 360.0 ? 0.0 : turned;
    }
    return out;
}

std::vector<double> declination_batch(const SharedEvaluator& target, const SharedEvaluator& observer,
                                      const std::vector<double>& epochs) {
    require_evaluator(target, "declination_batch", "target");
    require_evaluator(observer, "declination_batch", "observer");
    std::vector<double> out(epochs.size());
    for (std::size_t i = 0; i < epochs.size(); ++i) {
        require_finite_epoch(epochs[i]);
        const Vec3 v = relative_position(*target, *observer, epochs[i]);
        // asin of z over the length gives the angle above the xy plane. Example: v = (1, 0, 1)
        // gives asin(0.7071), which is 45 degrees.
        out[i] = std::asin(v.z / norm(v)) * 180.0 / 3.141592653589793;
    }
    return out;
}

}  // namespace tavrin::native
