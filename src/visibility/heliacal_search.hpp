#pragma once

#include <cstdint>
#include <string>

#include "evaluators/evaluator.hpp"
#include "time/nutation_epoch_cache.hpp"

namespace tavrin::native {

// The result of a heliacal search. When nothing was found only `event_kind`
// is set; every other field is zero.
struct HeliacalEvent {
    std::string event_kind;      // "heliacal_rising" or "heliacal_setting"
    double jd_ut = 0.0;          // the Sun at -arcus_visionis on the morning found, UT Julian day
    bool is_found = false;
    double arcus_visionis = 0.0;  // degrees
    double elongation = 0.0;     // signed elongation from the Sun at local noon, degrees
    double star_altitude = 0.0;  // geometric topocentric altitude at jd_ut, degrees
    std::int32_t day_offset = 0;  // local day counted from the one holding the start
};

// What both searches share: the bodies, the site, the span and the time
// scale. ΔT drifts linearly: delta_t + delta_t_rate_seconds_per_day *
// (t - jd_start) seconds at the UT Julian day t. `earth` (aberration of the
// Sun) and `nutation_cache` (nutation of the daily elongations) may be null.
struct HeliacalSearch {
    IEvaluator* star = nullptr;
    IEvaluator* sun = nullptr;
    double jd_start = 0.0;  // UT Julian day
    double lat = 0.0;       // geodetic latitude, degrees
    double lon = 0.0;       // east longitude, degrees
    double arcus_visionis = 0.0;
    int search_days = 0;
    double delta_t = 64.184;
    IEvaluator* earth = nullptr;
    double delta_t_rate_seconds_per_day = 0.0;
    NutationEpochCache* nutation_cache = nullptr;
};

// The first morning, after an invisible one, on which the star is seen in
// the twilight (its Sun instant not before jd_start), over search_days local
// days; the day before the first is looked at to know whether the star was
// already visible.
HeliacalEvent search_heliacal_rising(const HeliacalSearch& search);

// The last morning on which the star, still at least
// `setting_elongation_threshold` degrees west of the Sun, is seen: returned
// once the elongation has shrunk below setting_visibility_factor times the
// threshold (or after the last day).
HeliacalEvent search_heliacal_setting(const HeliacalSearch& search, double setting_elongation_threshold,
                                      double setting_visibility_factor);

}  // namespace tavrin::native
