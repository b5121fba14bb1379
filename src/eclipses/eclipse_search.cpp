#include "eclipses/eclipse_search.hpp"

#include <exception>
#include <stdexcept>
#include <string>

#include "core/root_finders.hpp"
#include "core/scan_drivers.hpp"
#include "core/vec3.hpp"
#include "eclipses/sun_moon_geometry.hpp"
#include "search/required_evaluator.hpp"

namespace tavrin::native {

namespace {

// What tells a solar search from a lunar one: the longitude offset of the
// syzygy, whether the Sun is replaced by the antisolar point, the half-width
// of the contact windows and the event's name.
struct SearchKind {
    const char* function_name;
    const char* event_type;
    double offset_deg;
    bool antisolar;
    double contact_window_days;
};

// Scan for syzygies, keep those where `reach` (the separation at which the
// discs or shadow first touch) exceeds the least separation, then search the
// contacts where separation equals reach.
template <class Reach>
std::vector<Event> search_eclipses(const std::shared_ptr<IEvaluator>& sun_ref,
                                   const std::shared_ptr<IEvaluator>& moon_ref, double jd_start, double jd_end,
                                   double dt_days, const SearchKind& kind, Reach reach) {
    if (!sun_ref || !moon_ref) {
        throw std::invalid_argument(std::string(kind.function_name) + " requires Sun and Moon evaluators");
    }
    require_evaluator_scan(kind.function_name, jd_start, jd_end, dt_days, true, jd_start < jd_end);
    IEvaluator& sun = *sun_ref;
    IEvaluator& moon = *moon_ref;

    const auto positions = [&](double t) { return evaluate_sun_moon(sun, moon, t); };
    const auto separation_of = [&](const SunMoon& p) {
        return angular_separation(kind.antisolar ? -p.sun : p.sun, p.moon);
    };
    const auto separation = [&](double t) { return separation_of(positions(t)); };
    const auto syzygy = [&](double t) { return sun_moon_longitude_difference(positions(t), kind.offset_deg); };
    const auto contact = [&](double t) {
        const SunMoon p = positions(t);
        return separation_of(p) - reach(p);
    };

    std::vector<Event> events;
    for (const double root : find_roots(syzygy, jd_start, jd_end, dt_days, 1e-12)) {
        double t_mid = root;
        try {
            t_mid = brent_minimize(separation, root - 1.0, root + 1.0, 1e-10, 100);
        } catch (const std::exception&) {
            t_mid = root;
        }
        // The roots also hold the +-180 degree wraps of the difference half a
        // month away from the syzygy; their separation is far too large.
        const SunMoon at_mid = positions(t_mid);
        const double sigma = separation_of(at_mid);
        const double reach_mid = reach(at_mid);
        if (!(reach_mid > sigma)) {
            continue;
        }
        const double window = kind.contact_window_days;
        const double h_mid = sigma - reach_mid;  // contact(t_mid)
        double t_start = t_mid;
        double t_end = t_mid;
        try {
            if (contact(t_mid - window) * h_mid < 0.0) {
                t_start = brent_root(contact, t_mid - window, t_mid, 1e-12, 100);
            }
            if (h_mid * contact(t_mid + window) < 0.0) {
                t_end = brent_root(contact, t_mid, t_mid + window, 1e-12, 100);
            }
        } catch (const std::exception&) {
            t_start = t_mid;
            t_end = t_mid;
        }
        events.push_back(Event{kind.event_type, t_mid, t_start, t_end, sigma, ""});
    }
    return events;
}

}  // namespace

std::vector<Event> find_solar_eclipses(const std::shared_ptr<IEvaluator>& sun,
                                       const std::shared_ptr<IEvaluator>& moon, double jd_start, double jd_end,
                                       double r_sun_km, double r_moon_km, double dt_days) {
    const SearchKind kind{"find_solar_eclipses", "Solar Eclipse", 0.0, false, 0.1};
    return search_eclipses(sun, moon, jd_start, jd_end, dt_days, kind, [&](const SunMoon& p) {
        return apparent_radius_deg(r_moon_km, norm(p.moon)) + apparent_radius_deg(r_sun_km, norm(p.sun));
    });
}

std::vector<Event> find_lunar_eclipses(const std::shared_ptr<IEvaluator>& sun,
                                       const std::shared_ptr<IEvaluator>& moon, double jd_start, double jd_end,
                                       double r_sun_km, double r_moon_km, double r_earth_km, double dt_days) {
    const SearchKind kind{"find_lunar_eclipses", "Lunar Eclipse", 180.0, true, 0.2};
    return search_eclipses(sun, moon, jd_start, jd_end, dt_days, kind, [&](const SunMoon& p) {
        const double moon_distance = norm(p.moon);
        const double sun_distance = norm(p.sun);
        const double moon_parallax = apparent_radius_deg(r_earth_km, moon_distance);
        const double sun_radius = apparent_radius_deg(r_sun_km, sun_distance);
        const double sun_parallax = apparent_radius_deg(r_earth_km, sun_distance);
        const double moon_radius = apparent_radius_deg(r_moon_km, moon_distance);
        return 1.01 * moon_parallax + sun_radius + sun_parallax + moon_radius;
    });
}

}  // namespace tavrin::native
