/*
 * Builds, for each kind of event, a scalar function of time whose sign changes mark that event,
 * and passes it to find_roots over [start, end] with one shared tolerance. Each search checks its
 * evaluators, then its start and step, before any evaluation. The closures capture the evaluators
 * by reference and evaluate them at whatever epochs find_roots picks. Conjunctions and aspects
 * rely on wrap180 to turn the target angle into a zero, stations use the longitude rate, and
 * ingresses use the 30-degree fold.
 */
#include "search/longitude_searches.hpp"

#include "core/scan_drivers.hpp"
#include "search/longitude_functions.hpp"
#include "time/nutation_registry.hpp"
#include "time/true_of_date.hpp"

namespace tavrin::native {

namespace {

constexpr double kSearchTolerance = 1e-12;

void require_step(const char* name, double start, double end, double step) {
    // The start is always marked as sampled, because find_roots evaluates f there; whether the
    // scan runs at all is passed as start < end.
    require_evaluator_scan(name, start, end, step, true, start < end);
}

}  // namespace

std::vector<double> find_conjunctions(const SharedEvaluator& a, const SharedEvaluator& b,
                                      const SharedEvaluator& observer, double start, double end, double step) {
    require_evaluator(a, "find_conjunctions", "a");
    require_evaluator(b, "find_conjunctions", "b");
    require_evaluator(observer, "find_conjunctions", "observer");
    require_step("find_conjunctions", start, end, step);
    const auto f = [&](double t) { return longitude_difference(a, b, observer, t); };
    return find_roots(f, start, end, step, kSearchTolerance);
}

std::vector<double> find_aspects(const SharedEvaluator& a, const SharedEvaluator& b, const SharedEvaluator& observer,
                                 double aspect, double start, double end, double step) {
    require_evaluator(a, "find_aspects", "a");
    require_evaluator(b, "find_aspects", "b");
    require_evaluator(observer, "find_aspects", "observer");
    require_step("find_aspects", start, end, step);
    // Example: with aspect 90, differences of 85 and 95 give f = -5 and 5, a sign change at the
    // exact aspect.
    const auto f = [&](double t) { return wrap180(longitude_difference(a, b, observer, t) - aspect); };
    return find_roots(f, start, end, step, kSearchTolerance);
}

std::vector<double> find_aspects_to_longitude(const SharedEvaluator& target, const SharedEvaluator& observer,
                                              double longitude, double aspect, double start, double end,
                                              double step) {
    require_evaluator(target, "find_aspects_to_longitude", "target");
    require_evaluator(observer, "find_aspects_to_longitude", "observer");
    require_step("find_aspects_to_longitude", start, end, step);
    // The shared pointers are dereferenced once, after the null checks, so the closure works on
    // plain references.
    IEvaluator& body = *target;
    IEvaluator& origin = *observer;
    const auto f = [&](double t) {
        const Vec3 v = relative_position(body, origin, t);
        // Nutation is computed afresh at every epoch that the root finder tries; no
        // NutationEpochCache is used here.
        const NutationAngles n = nutation_iers2000(t);
        // Example: with longitude 100 and aspect 120, a body at 219 gives -1 and at 221 gives 1,
        // so a root lies between them.
        return wrap180(true_ecliptic_longitude_of_date(v, t, n.dpsi, n.deps) - longitude - aspect);
    };
    return find_roots(f, start, end, step, kSearchTolerance);
}

std::vector<double> find_stations(const SharedEvaluator& target, const SharedEvaluator& observer, double start,
                                  double end, double step) {
    require_evaluator(target, "find_stations", "target");
    require_evaluator(observer, "find_stations", "observer");
    require_step("find_stations", start, end, step);
    IEvaluator& body = *target;
    IEvaluator& origin = *observer;
    // A station is where longitude_speed changes sign, as the motion turns from direct to
    // retrograde or back.
    const auto f = [&](double t) { return longitude_speed(body, origin, t); };
    return find_roots(f, start, end, step, kSearchTolerance);
}

std::vector<double> find_ingresses(const SharedEvaluator& target, const SharedEvaluator& observer, double start,
                                   double end, double step) {
    require_evaluator(target, "find_ingresses", "target");
    require_evaluator(observer, "find_ingresses", "observer");
    require_step("find_ingresses", start, end, step);
    IEvaluator& body = *target;
    IEvaluator& origin = *observer;
    // Example: 29.9 folds to -0.1 and 30.1 to 0.1, a sign change at the cusp; 44.9 folds to 14.9
    // and 45.1 to -14.9, the mid-sign jump, which is also reported.
    const auto f = [&](double t) { return fold30(frame_longitude(relative_position(body, origin, t))); };
    return find_roots(f, start, end, step, kSearchTolerance);
}

}  // namespace tavrin::native
