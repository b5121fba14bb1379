/*
 * Searches a run of local days for a star's heliacal rising or setting at a site, judging each day
 * in the morning twilight. MorningSky turns the search into local days. For each day it gives the
 * noon elongation and ΔT, the morning instant the Sun reaches -arcus_visionis, and whether the
 * star then clears kVisibleAltitude. The rising search reports the first seen morning after an
 * unseen one. The setting search keeps the latest seen morning while the star is far enough west
 * of the Sun.
 */
#include "visibility/heliacal_search.hpp"

#include <cmath>
#include <optional>
#include <stdexcept>

#include "visibility/signed_elongation.hpp"
#include "visibility/sun_altitude_crossing.hpp"
#include "visibility/topocentric_altitude.hpp"

namespace tavrin::native {

namespace {

// A star is seen when its geometric altitude at the Sun instant clears the
// horizon's refraction allowance.
constexpr double kVisibleAltitude = -0.5667;

// Rejects what the day loop cannot use; earth, nutation_cache and the ΔT fields are not checked,
// and search_days must be at least 1.
void validate(const HeliacalSearch& search) {
    if (search.star == nullptr) {
        throw std::invalid_argument("star_eval is required (got None)");
    }
    if (search.sun == nullptr) {
        throw std::invalid_argument("sun_eval is required (got None)");
    }
    if (!std::isfinite(search.jd_start)) {
        throw std::invalid_argument("jd_start must be finite");
    }
    if (!std::isfinite(search.lat) || search.lat < -90.0 || search.lat > 90.0) {
        throw std::invalid_argument("latitude must be finite and in [-90, 90]");
    }
    if (!std::isfinite(search.lon) || search.lon < -180.0 || search.lon > 180.0) {
        throw std::invalid_argument("longitude must be finite and in [-180, 180]");
    }
    if (!std::isfinite(search.arcus_visionis) || search.arcus_visionis <= 0.0) {
        throw std::invalid_argument("arcus_visionis must be positive and finite");
    }
    if (search.search_days < 1) {
        throw std::invalid_argument("search_days must be positive");
    }
}

// One local day of a search: day i runs from local midnight m0 + i (a UT
// Julian day) through local noon.
class MorningSky {
public:
    // m0_ is the UT Julian day of the local mean midnight at or before jd_start, taking lon/360
    // days as the zone offset: jd_start 2451545.0 (noon UT) at lon 90 gives floor(2451545.75) -
    // 0.5 - 0.25 = 2451544.25, which is 18h UT and so local midnight. Thus m0_ <= jd_start < m0_ +
    // 1.
    MorningSky(const HeliacalSearch& search, const char* kind)
        : search_(search),
          kind_(kind),
          m0_(std::floor(search.jd_start + 0.5 + search.lon / 360.0) - 0.5 - search.lon / 360.0) {}

    struct Day {
        double midnight;
        double delta_t;
        double elongation;  // at local noon
    };

    Day day(int i) const {
        const double midnight = m0_ + static_cast<double>(i);
        // ΔT is read at local noon, drifting linearly from its value at jd_start; a rate of 0
        // keeps it fixed for every day.
        const double delta_t =
            search_.delta_t + search_.delta_t_rate_seconds_per_day * (midnight + 0.5 - search_.jd_start);
        const double elongation = heliacal_signed_elongation(*search_.star, *search_.sun, midnight + 0.5, delta_t,
                                                             search_.earth, search_.nutation_cache);
        return Day{midnight, delta_t, elongation};
    }

    // The morning instant at which the Sun stands at -arcus_visionis, if it
    // gets there.
    std::optional<double> sun_instant(const Day& d) const {
        // The search starts at this day's midnight; a morning without such an instant makes the
        // day unseen in both searches.
        return find_sun_at_alt(*search_.sun, d.midnight, search_.lat, search_.lon, -search_.arcus_visionis, true,
                               d.delta_t, search_.earth);
    }

    // The day's event when the star clears the horizon at the Sun instant.
    std::optional<HeliacalEvent> seen_at(const Day& d, int i, double t_sun) const {
        const AltitudeConditions geometric{1013.25, 10.0, false};
        // The star's altitude is read at the Sun instant itself with the conditions named
        // geometric, so it is compared against the geometric threshold kVisibleAltitude.
        const double altitude =
            target_topocentric_altitude(*search_.star, t_sun, search_.lat, search_.lon, geometric, d.delta_t, nullptr);
        // The negated comparison also rejects a NaN altitude.
        if (!(altitude > kVisibleAltitude)) {
            return std::nullopt;
        }
        return HeliacalEvent{kind_, t_sun, true, search_.arcus_visionis, d.elongation, altitude,
                             static_cast<std::int32_t>(i)};
    }

    HeliacalEvent not_found() const { return HeliacalEvent{kind_}; }

private:
    const HeliacalSearch& search_;
    const char* kind_;
    double m0_;
};

}  // namespace

HeliacalEvent search_heliacal_rising(const HeliacalSearch& search) {
    validate(search);
    const MorningSky sky(search, "heliacal_rising");
    // The morning test: a star east of the Sun is an evening object.
    const auto morning_event = [&](int i) -> std::optional<HeliacalEvent> {
        // A day is seen only if three tests pass: the star is west of the Sun at noon, the Sun
        // reaches -AV that morning, and the star then clears kVisibleAltitude.
        const MorningSky::Day d = sky.day(i);
        if (!(d.elongation < 0.0)) {
            return std::nullopt;
        }
        const std::optional<double> t_sun = sky.sun_instant(d);
        if (!t_sun) {
            return std::nullopt;
        }
        return sky.seen_at(d, i, *t_sun);
    };
    // Day -1 only seeds seen_before, so a star already visible before the span is not reported as
    // rising on day 0.
    bool seen_before = morning_event(-1).has_value();
    for (int i = 0; i < search.search_days; ++i) {
        const std::optional<HeliacalEvent> event = morning_event(i);
        // Day 0's Sun instant can precede jd_start because the day starts at the midnight before
        // it. Such an event is not returned but still sets seen_before, so day 1 cannot count as a
        // first sighting.
        if (!seen_before && event && event->jd_ut >= search.jd_start) {
            return *event;
        }
        seen_before = event.has_value();
    }
    return sky.not_found();
}

HeliacalEvent search_heliacal_setting(const HeliacalSearch& search, double setting_elongation_threshold,
                                      double setting_visibility_factor) {
    validate(search);
    if (!std::isfinite(setting_elongation_threshold) || setting_elongation_threshold <= 0.0) {
        throw std::invalid_argument("setting_elongation_threshold must be positive and finite");
    }
    if (!std::isfinite(setting_visibility_factor) || setting_visibility_factor <= 0.0 ||
        setting_visibility_factor > 1.0) {
        throw std::invalid_argument("setting_visibility_factor must be in (0, 1]");
    }
    const MorningSky sky(search, "heliacal_setting");
    // Below this elongation the star has gone into the Sun's glare.
    const double lost = setting_visibility_factor * setting_elongation_threshold;
    std::optional<HeliacalEvent> last_seen;
    for (int i = 0; i < search.search_days; ++i) {
        const MorningSky::Day d = sky.day(i);
        // Only days at least the threshold west of the Sun can record; an unseen such day leaves
        // the earlier sighting in place.
        if (d.elongation < 0.0 && std::abs(d.elongation) >= setting_elongation_threshold) {
            const std::optional<double> t_sun = sky.sun_instant(d);
            if (!t_sun || *t_sun < search.jd_start) {
                continue;
            }
            if (std::optional<HeliacalEvent> event = sky.seen_at(d, i, *t_sun)) {
                last_seen = std::move(event);
            }
        } else if (last_seen && std::abs(d.elongation) < lost) {
            return *last_seen;
        }
    }
    // Running out of days returns the latest sighting even though the star was not yet lost.
    return last_seen ? *last_seen : sky.not_found();
}

}  // namespace tavrin::native
