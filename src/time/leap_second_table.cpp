/*
 * Holds one process-wide leap-second kernel behind a mutex. load_naif_lsk replaces it, and the
 * UTC-to-ephemeris-time conversion reads it under the same lock, so a successful load must come
 * first.
 */
#include "time/leap_second_table.hpp"

#include <cmath>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "time/naif_leap_seconds.hpp"

namespace tavrin::native {

namespace {

std::mutex g_table_mutex;
NaifLeapSecondKernel g_table;  // guarded by g_table_mutex

}  // namespace

void load_naif_lsk(const std::string& path) {
    // Parsing happens before the lock is taken, so file input never blocks readers. A parse that
    // throws leaves g_table untouched.
    NaifLeapSecondKernel parsed = parse_naif_lsk(path);
    const std::lock_guard<std::mutex> lock(g_table_mutex);
    g_table = std::move(parsed);
}

double jd_utc_to_et_seconds_past_j2000(double jd_utc) {
    const std::lock_guard<std::mutex> lock(g_table_mutex);
    if (!g_table.loaded) {
        throw std::runtime_error("Native NAIF LSK is not loaded");
    }
    const auto& rows = g_table.delta_at;
    // front() has a row to read, because a loaded table always comes from a parse that rejects an
    // empty DELTA_AT list.
    if (jd_utc < rows.front().jd_utc) {
        throw std::runtime_error("Native NAIF LSK time admission does not support pre-1972 UTC epochs");
    }
    double delta_at = 0.0;
    // The linear scan keeps the last row dated at or before the epoch. An epoch exactly on a row's
    // midnight already takes that row's offset; this relies on ascending rows.
    for (const LeapSecondEntry& row : rows) {
        if (row.jd_utc > jd_utc) {
            break;
        }
        delta_at = row.seconds;
    }
    const double t = (jd_utc - 2451545.0) * 86400.0;
    // The first guess is TT in seconds. Each pass re-evaluates the mean anomaly at the current
    // estimate and sets ET = TT + K sin(E) with E = M + EB sin(M).
    double et = g_table.delta_t_a + t + delta_at;
    // A fixed six passes of the kernel's TDB - TT periodic term.
    for (int pass = 0; pass < 6; ++pass) {
        const double m = g_table.m0 + g_table.m1 * et;
        const double e = m + g_table.eb * std::sin(m);
        et = g_table.k * std::sin(e) + (g_table.delta_t_a + delta_at) + t;
    }
    return et;
}

}  // namespace tavrin::native
