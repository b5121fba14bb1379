/*
 * Exposes calendar conversions and the leap-second table to Python. julian_day and
 * calendar_from_jd only convert their arguments. load_naif_lsk replaces the process-wide leap
 * seconds, and jd_utc_to_et_seconds_past_j2000 uses whatever table is installed when it is called,
 * so its result depends on the most recent load.
 */
#include <cstdint>
#include <string>

#include <pybind11/pybind11.h>

#include "module/binders.hpp"
#include "time/calendar.hpp"
#include "time/leap_second_table.hpp"

namespace tavrin::native::module {

void bind_calendar_time_scales(py::module_& m) {
    m.def(
        "julian_day",
        [](std::int64_t year, std::int64_t month, std::int64_t day, double hour) {
            return julian_day(year, month, day, hour);
        },
        py::arg("year"), py::arg("month"), py::arg("day"), py::arg("hour") = 0.0,
        "Julian day of a calendar date and hour (Julian calendar before 1582-10-15, Gregorian after).");
    m.def(
        "calendar_from_jd",
        [](double jd) {
            // The CalendarDate fields are returned as the tuple (year, month, day, hour).
            const CalendarDate date = calendar_from_jd(jd);
            return py::make_tuple(date.year, date.month, date.day, date.hour);
        },
        py::arg("jd"),
        "(year, month, day, hour) of a Julian day (Julian calendar before 1582-10-15, Gregorian after).");
    // The lambda returns nothing, so Python always receives None.
    m.def(
        "load_naif_lsk", [](const std::string& path) { load_naif_lsk(path); }, py::arg("path"),
        "Installs the leap seconds of a NAIF leap-seconds kernel (text) as the process-wide table.");
    m.def(
        "jd_utc_to_et_seconds_past_j2000", [](double jd_utc) { return jd_utc_to_et_seconds_past_j2000(jd_utc); },
        py::arg("jd_utc"),
        "Ephemeris time (TDB) in seconds past J2000 of a UTC Julian day, through the installed leap seconds.");
}

}  // namespace tavrin::native::module
