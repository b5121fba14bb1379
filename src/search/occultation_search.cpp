/*
 * Finds overlapping discs by scanning the angular separation of their centres for extrema. It
 * keeps an extremum only where the separation is below the sum of the apparent radii at that
 * epoch. It then refines the contacts with Brent's method on separation minus that sum, inside a
 * short window either side. The radii come from each body's distance at the extremum and are held
 * fixed during the refinement.
 */
#include "search/occultation_search.hpp"

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/root_finders.hpp"
#include "core/scan_drivers.hpp"
#include "search/longitude_functions.hpp"

namespace tavrin::native {

namespace {

constexpr double kSearchTolerance = 1e-12;
constexpr double kContactWindowDays = 0.1;

// Apparent radius in degrees of a disc of radius_km at distance_km.
double apparent_radius(double radius_km, double distance_km) {
    // Clamping the ratio to [0, 1] keeps asin defined: an observer closer than the radius gets 90
    // degrees. Example: 1737 km at 384400 km gives asin(0.00452), about 0.259 degrees.
    const double q = std::max(std::min(radius_km / distance_km, 1.0), 0.0);
    return std::asin(q) * 57.29577951308232;
}

}  // namespace

std::vector<OccultationEvent> find_occultations(const SharedEvaluator& target1, double r1_km,
                                                const SharedEvaluator& target2, double r2_km,
                                                const SharedEvaluator& observer, double a, double b, double dt) {
    require_evaluator(target1, "find_occultations", "target1");
    require_evaluator(target2, "find_occultations", "target2");
    require_evaluator(observer, "find_occultations", "observer");
    // The extremum scan evaluates nothing when its first triple ends past b.
    const double first_triple_end = (dt + dt) + a;
    // A NaN first_triple_end makes samples_start true and scan_runs false, because both
    // comparisons with NaN are false.
    require_evaluator_scan("find_occultations", a, b, dt, !(first_triple_end > b), first_triple_end <= b);
    const auto separation = [&](double t) { return angular_separation(target1, target2, observer, t); };

    std::vector<OccultationEvent> events;
    // find_extrema yields epochs only, so the separation is evaluated again at each one.
    for (const double e : find_extrema(separation, a, b, dt, kSearchTolerance)) {
        const double f = separation(e);
        const double rho1 = apparent_radius(r1_km, norm(relative_position(*target1, *observer, e)));
        const double rho2 = apparent_radius(r2_km, norm(relative_position(*target2, *observer, e)));
        const double contact = rho1 + rho2;
        // Written as a negation, so a NaN separation or radius counts as no overlap.
        if (!(f < contact)) {
            continue;
        }
        OccultationEvent event;
        event.t_mid = e;
        event.separation_min = f;
        // The smaller disc lies wholly inside the larger when the centre distance is below the
        // difference of the radii.
        event.is_total = f < std::abs(rho1 - rho2);
        event.t_start = e;
        event.t_end = e;

        // Example: dt = 1 day gives w = 0.1, and dt = 0.05 gives w = 0.05.
        const double w = std::min(dt, kContactWindowDays);
        const auto h = [&](double t) { return separation(t) - contact; };
        const double h_mid = f - contact;  // h(e)
        try {
            double t_start = e;
            double t_end = e;
            // Since h_mid < 0 here, a bracket needs h to be positive at the edge of the window.
            // Otherwise the contact lies beyond the window, or does not exist, and stays at e.
            if (h(e - w) * h_mid < 0.0) {
                t_start = brent_root(h, e - w, e, kSearchTolerance, 100);
            }
            if (h(e + w) * h_mid < 0.0) {
                t_end = brent_root(h, e, e + w, kSearchTolerance, 100);
            }
            // Both contacts are stored only after both searches succeed, so a failure in the
            // second search also leaves t_start at e.
            event.t_start = t_start;
            event.t_end = t_end;
        } catch (const std::exception&) {
            // Contacts that cannot be evaluated fall back to t_mid.
        }
        events.push_back(event);
    }
    return events;
}

}  // namespace tavrin::native
