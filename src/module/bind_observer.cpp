/*
 * Binds two computations seen from an observer: the apparent places of several bodies at one
 * TT/UT1 instant, and rising, setting, transit and altitude-crossing events over a TT span at one
 * site. Both first check their evaluators for None while holding the interpreter lock; a missing
 * one raises std::invalid_argument, which pybind11 turns into ValueError. Both then release the
 * lock for the native work. observe_places computes the orientation, TDB and observer state once
 * and reuses them for every body. find_horizon_events copies ΔT out, builds its table and search
 * record without the lock, and flattens events into tuples after taking the lock back.
 */
#include <memory>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "evaluators/evaluator.hpp"
#include "module/binders.hpp"
#include "module/sequence_conversion.hpp"
#include "observer/earth_orientation.hpp"
#include "observer/horizon_events.hpp"
#include "observer/topocentric_place.hpp"
#include "time/tt_tdb.hpp"

namespace tavrin::native::module {

namespace {

using EvaluatorRef = std::shared_ptr<IEvaluator>;
using Triple = std::tuple<double, double, double>;
// (jd_tt, jd_ut1, kind, level, azimuth, altitude) of one event.
using EventRow = std::tuple<double, double, int, int, double, double>;

// Copies a vector into a tuple. The vector properties of ObservedPlace are rebuilt this way on
// each access.
Triple triple(const Vec3& v) { return {v.x, v.y, v.z}; }

// Returns a reference into the shared evaluator, valid only while the caller's shared_ptr lives.
// An empty one throws before anything runs.
IEvaluator& required(const EvaluatorRef& evaluator, const char* message) {
    if (!evaluator) {
        throw std::invalid_argument(message);
    }
    return *evaluator;
}

}  // namespace

void bind_observer(py::module_& m) {
    py::class_<ObservedPlace>(m, "ObservedPlace")
        .def_property_readonly("astrometric", [](const ObservedPlace& p) { return triple(p.astrometric); })
        .def_property_readonly("apparent", [](const ObservedPlace& p) { return triple(p.apparent); })
        .def_property_readonly("body_barycentric", [](const ObservedPlace& p) { return triple(p.body_barycentric); })
        .def_readonly("light_time", &ObservedPlace::light_time)
        .def_readonly("distance_km", &ObservedPlace::distance_km)
        .def_readonly("right_ascension", &ObservedPlace::right_ascension)
        .def_readonly("declination", &ObservedPlace::declination)
        .def_readonly("hour_angle", &ObservedPlace::hour_angle)
        .def_readonly("altitude", &ObservedPlace::altitude)
        .def_readonly("azimuth", &ObservedPlace::azimuth);

    m.def(
        "observe_places",
        [](const std::vector<EvaluatorRef>& bodies, const EvaluatorRef& earth_eval, const EvaluatorRef& sun_eval,
           double jd_tt, double jd_ut1, std::optional<Triple> site, bool deflect) {
            // All None checks come before the lock is released and before any computation, so one
            // None in bodies fails the whole call with no partial result.
            IEvaluator& earth = required(earth_eval, "earth_eval is required (got None)");
            IEvaluator& sun = required(sun_eval, "sun_eval is required (got None)");
            for (const EvaluatorRef& body : bodies) {
                required(body, "observe_places: a body evaluator is None");
            }
            const py::gil_scoped_release release;
            // Orientation, TDB and the observer state are computed once per call and shared by
            // every body in the list.
            const EarthOrientation orientation = earth_orientation_at(jd_tt, jd_ut1);
            const double jd_tdb = tt_to_tdb(jd_tt);
            std::optional<ObserverSite> observer_site;
            if (site) {
                observer_site = make_observer_site(std::get<0>(*site), std::get<1>(*site), std::get<2>(*site));
            }
            // A null site pointer selects the geocentric observer. Otherwise it points at the
            // local optional, which outlives every use below.
            const ObserverSite* where = observer_site ? &*observer_site : nullptr;
            const ObserverState observer = observer_at(earth, jd_tdb, where, orientation);
            std::vector<ObservedPlace> out;
            out.reserve(bodies.size());
            for (const EvaluatorRef& body : bodies) {
                // The Sun is recognised by pointer identity with sun_eval, so only that very
                // evaluator object skips deflection. When deflect is false, a null Sun is passed
                // for every body.
                const bool is_sun = body.get() == sun_eval.get();
                out.push_back(observe_place(*body, observer, jd_tdb, orientation, where,
                                            deflect && !is_sun ? &sun : nullptr, 0.0));
            }
            // The release guard is destroyed as the lambda returns, so the vector is converted to
            // Python records with the lock held.
            return out;
        },
        py::arg("bodies"), py::arg("earth_eval").none(true), py::arg("sun_eval").none(true), py::arg("jd_tt"),
        py::arg("jd_ut1"), py::arg("site") = py::none(), py::arg("deflect") = true,
        "Apparent places of bodies (barycentric evaluators, ICRS km, TDB) seen from the Earth's centre or from a "
        "site (geodetic latitude, east longitude in degrees, elevation in metres; WGS-84) at a TT and UT1 Julian "
        "day: light time, the Sun's deflection when `deflect` (not for the Sun itself), aberration, true equator "
        "and equinox of date; angles in radians.");

    // horizon_deg defaults to -34/60, about -0.567 degrees.
    m.def(
        "find_horizon_events",
        [](const std::vector<std::tuple<EvaluatorRef, double, std::vector<double>>>& bodies,
           const EvaluatorRef& earth_eval, double latitude, double longitude, double elevation_m, double start_tt,
           double end_tt, double table_first_tt, double table_step_days, const FloatSequence& delta_t_seconds,
           double horizon_deg) {
            HorizonSearch search;
            search.earth = &required(earth_eval, "earth_eval is required (got None)");
            std::vector<HorizonBody> requests;
            requests.reserve(bodies.size());
            // Each request keeps a raw pointer to an evaluator owned by the bodies argument, which
            // lives for the whole call, together with its radius and levels.
            for (const auto& [body, radius_km, levels] : bodies) {
                requests.push_back({&required(body, "find_horizon_events: a body evaluator is None"), radius_km,
                                    levels});
            }
            const auto span = delta_t_seconds.values.span();
            // ΔT is copied into an owned vector while the lock is held; the table below takes it
            // by move.
            std::vector<double> delta_t(span.begin(), span.end());
            std::vector<std::vector<HorizonEvent>> found;
            {
                const py::gil_scoped_release release;
                // search.table points at this block-local table, so search must not be used once
                // the block ends. The results are moved into found before that happens.
                const EarthOrientationTable table(table_first_tt, table_step_days, std::move(delta_t));
                search.site = make_observer_site(latitude, longitude, elevation_m);
                search.table = &table;
                search.start_tt = start_tt;
                search.end_tt = end_tt;
                search.horizon_deg = horizon_deg;
                found = find_horizon_events(search, requests);
            }
            // There is one output list per entry of found. Each event is flattened into an
            // EventRow with its kind cast to int, matching the codes the docstring lists.
            std::vector<std::vector<EventRow>> out(found.size());
            for (std::size_t i = 0; i < found.size(); ++i) {
                out[i].reserve(found[i].size());
                for (const HorizonEvent& e : found[i]) {
                    out[i].emplace_back(e.jd_tt, e.jd_ut1, static_cast<int>(e.kind), e.level, e.azimuth_deg,
                                        e.altitude_deg);
                }
            }
            return out;
        },
        py::arg("bodies"), py::arg("earth_eval").none(true), py::arg("latitude"), py::arg("longitude"),
        py::arg("elevation_m"), py::arg("start_tt"), py::arg("end_tt"), py::arg("table_first_tt"),
        py::arg("table_step_days"), py::arg("delta_t_seconds"), py::arg("horizon_deg") = -34.0 / 60.0,
        "Risings, settings (kind 0, 1), upper transits (2) and crossings of further altitudes of the centre going "
        "up or down (3, 4, with the level's index) in [start_tt, end_tt) for each (barycentric evaluator, radius "
        "in km, levels in degrees) at a WGS-84 site; the Earth orientation comes from ΔT (seconds) at nodes "
        "table_first_tt + i * table_step_days. Rows (jd_tt, jd_ut1, kind, level, azimuth, altitude), degrees.");
}

}  // namespace tavrin::native::module
