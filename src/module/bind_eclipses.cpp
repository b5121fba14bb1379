// Syzygy candidates and the solar and lunar eclipse searches. All four run
// with the interpreter lock released; the evaluators are native, and a None
// evaluator reaches the search, which refuses it.

#include <memory>
#include <vector>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "eclipses/eclipse_event.hpp"
#include "eclipses/eclipse_search.hpp"
#include "eclipses/syzygy_candidates.hpp"
#include "evaluators/evaluator.hpp"
#include "module/binders.hpp"
#include "module/result_builders.hpp"

namespace tavrin::native::module {

namespace {

using EvaluatorRef = std::shared_ptr<IEvaluator>;

// Shared body of the two candidate searches. The lunar flag selects full moons (true) or new moons
// (false), matching the two public bindings.
py::list syzygy_candidates(const EvaluatorRef& sun, const EvaluatorRef& moon, double jd_start_tt, double jd_end_tt,
                           double max_separation_deg, double step_days, bool lunar) {
    // The search runs inside the lambda, and released_doubles_list returns its epochs as a Python
    // list of floats.
    return released_doubles_list([&] {
        return find_syzygy_candidates(sun, moon, jd_start_tt, jd_end_tt, max_separation_deg, step_days, lunar);
    });
}

}  // namespace

void bind_eclipses(py::module_& m) {
    // Fields are read-write, so Python code can adjust the returned events in place.
    py::class_<Event>(m, "Event")
        .def_readwrite("type", &Event::type)
        .def_readwrite("t_mid", &Event::t_mid)
        .def_readwrite("t_start", &Event::t_start)
        .def_readwrite("t_end", &Event::t_end)
        .def_readwrite("value", &Event::value)
        .def_readwrite("description", &Event::description);

    m.def(
        "find_solar_eclipses",
        [](const EvaluatorRef& sun, const EvaluatorRef& moon, double jd_start, double jd_end, double r_sun_km,
           double r_moon_km, double dt_days) {
            std::vector<Event> events;
            {
                // sun and moon may be null here, because .none(true) lets None through to the
                // search.
                py::gil_scoped_release release;
                events = find_solar_eclipses(sun, moon, jd_start, jd_end, r_sun_km, r_moon_km, dt_days);
            }
            return events;
        },
        py::arg("sun").none(true), py::arg("moon").none(true), py::arg("jd_start"), py::arg("jd_end"),
        py::arg("r_sun_km"), py::arg("r_moon_km"), py::arg("dt_days"),
        "Solar eclipses (geocentric disc overlaps) between two TT Julian days, from Sun and Moon evaluators.");
    m.def(
        "find_lunar_eclipses",
        [](const EvaluatorRef& sun, const EvaluatorRef& moon, double jd_start, double jd_end, double r_sun_km,
           double r_moon_km, double r_earth_km, double dt_days) {
            std::vector<Event> events;
            {
                py::gil_scoped_release release;
                // This is the same pattern as the solar search, with the extra Earth radius needed
                // for the shadow.
                events = find_lunar_eclipses(sun, moon, jd_start, jd_end, r_sun_km, r_moon_km, r_earth_km, dt_days);
            }
            // The vector of Event is converted to a list of bound Event objects after the lock is
            // back.
            return events;
        },
        py::arg("sun").none(true), py::arg("moon").none(true), py::arg("jd_start"), py::arg("jd_end"),
        py::arg("r_sun_km"), py::arg("r_moon_km"), py::arg("r_earth_km"), py::arg("dt_days"),
        "Lunar eclipses (penumbral or deeper) between two TT Julian days, from Sun and Moon evaluators.");
    m.def(
        "find_solar_syzygy_candidates",
        [](const EvaluatorRef& sun, const EvaluatorRef& moon, double jd_start_tt, double jd_end_tt,
           double max_separation_deg, double step_days) {
            // false selects new moons, the solar case.
            return syzygy_candidates(sun, moon, jd_start_tt, jd_end_tt, max_separation_deg, step_days, false);
        },
        py::arg("sun").none(true), py::arg("moon").none(true), py::arg("jd_start_tt"), py::arg("jd_end_tt"),
        py::arg("max_separation_deg") = 3.0, py::arg("step_days") = 2.0,
        "New moons near a node between two TT Julian days: epochs where a solar eclipse may occur.");
    m.def(
        "find_lunar_syzygy_candidates",
        [](const EvaluatorRef& sun, const EvaluatorRef& moon, double jd_start_tt, double jd_end_tt,
           double max_separation_deg, double step_days) {
            // true selects full moons, the lunar case.
            return syzygy_candidates(sun, moon, jd_start_tt, jd_end_tt, max_separation_deg, step_days, true);
        },
        py::arg("sun").none(true), py::arg("moon").none(true), py::arg("jd_start_tt"), py::arg("jd_end_tt"),
        py::arg("max_separation_deg") = 3.0, py::arg("step_days") = 2.0,
        "Full moons near a node between two TT Julian days: epochs where a lunar eclipse may occur.");
}

}  // namespace tavrin::native::module
