/*
 * Finds new-moon or full-moon candidate epochs. It scans the separation of the Moon from the Sun,
 * or from the antisolar point, for local extrema and filters them by size and spacing. Arguments
 * are checked first, and a span too short for the scan returns empty before the step is checked.
 * Each extremum is then re-evaluated and compared with the last kept epoch.
 */
#include "eclipses/syzygy_candidates.hpp"

#include <cmath>
#include <stdexcept>

#include "core/scan_drivers.hpp"
#include "core/vec3.hpp"
#include "eclipses/sun_moon_geometry.hpp"

namespace tavrin::native {

std::vector<double> find_syzygy_candidates(const std::shared_ptr<IEvaluator>& sun,
                                           const std::shared_ptr<IEvaluator>& moon, double jd_start, double jd_end,
                                           double max_separation_deg, double step_days, bool lunar) {
    if (!sun || !moon) {
        throw std::invalid_argument("eclipse syzygy candidates require Sun and Moon evaluators");
    }
    if (!std::isfinite(jd_start) || !std::isfinite(jd_end)) {
        throw std::invalid_argument("eclipse syzygy candidate bounds must be finite");
    }
    if (!(std::isfinite(max_separation_deg) && max_separation_deg > 0.0 && max_separation_deg <= 10.0)) {
        throw std::invalid_argument("eclipse syzygy candidate separation must be in (0, 10] degrees");
    }
    if (!(std::isfinite(step_days) && step_days > 0.0 && step_days <= 5.0)) {
        throw std::invalid_argument("eclipse syzygy candidate step must be in (0, 5] days");
    }
    std::vector<double> kept;
    // A reversed span, or one shorter than two steps, yields no candidates. For example, start 0,
    // end 1.5 and step 1 give 2 > 1.5.
    if (jd_start > jd_end || 2.0 * step_days > jd_end - jd_start) {
        return kept;
    }
    // A step within (0, 5] days may still be too small to move the scan at
    // these epochs; it is refused under the public function's name.
    require_advancing_step(lunar ? "find_lunar_syzygy_candidates" : "find_solar_syzygy_candidates", jd_start,
                           jd_end, step_days, (step_days + step_days) + jd_start <= jd_end);
    // Negating the Sun's vector for a lunar search measures the Moon against the antisolar point,
    // so full moon appears as a minimum, as new moon does in the solar search.
    const auto separation = [&](double t) {
        const SunMoon p = evaluate_sun_moon(*sun, *moon, t);
        return angular_separation(lunar ? -p.sun : p.sun, p.moon);
    };
    for (const double t : find_extrema(separation, jd_start, jd_end, step_days, 1e-9)) {
        // Every extremum is tested, and any extremum, minimum or maximum, above the limit is
        // skipped here.
        if (separation(t) > max_separation_deg) {
            continue;
        }
        // Only the last kept epoch is compared. With a step of 1 day and 100.0 kept, an extremum
        // at 100.6 is skipped.
        if (!kept.empty() && std::abs(t - kept.back()) < step_days) {
            continue;
        }
        kept.push_back(t);
    }
    return kept;
}

}  // namespace tavrin::native
