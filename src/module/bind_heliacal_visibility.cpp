/*
 * Exposes the heliacal visibility tools to Python: read-only result structs, arcus visionis,
 * topocentric altitude, the Sun-altitude solver, heliacal rising and setting searches, signed
 * elongation and the four-phase search. Evaluator arguments come in as shared_ptr, possibly None,
 * and go to native code as raw pointers or references. They stay alive because the Python call
 * holds the argument objects until the lambda returns. Some bindings refuse a None star or Sun
 * themselves through required() while the lock is held. The search bindings pass null pointers on
 * unchecked. Most native work runs with the interpreter lock released, but
 * heliacal_signed_elongation runs entirely with it held.
 */
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include <pybind11/pybind11.h>

#include "evaluators/evaluator.hpp"
#include "module/binders.hpp"
#include "module/sequence_conversion.hpp"
#include "time/nutation_epoch_cache.hpp"
#include "visibility/arcus_visionis.hpp"
#include "visibility/delta_t_nodes.hpp"
#include "visibility/heliacal_phases.hpp"
#include "visibility/heliacal_search.hpp"
#include "visibility/signed_elongation.hpp"
#include "visibility/sun_altitude_crossing.hpp"
#include "visibility/topocentric_altitude.hpp"

namespace tavrin::native::module {

namespace {

using EvaluatorRef = std::shared_ptr<IEvaluator>;

// Evaluator arguments accept None so that a missing one is refused with a
// ValueError naming it rather than a TypeError listing signatures.
IEvaluator& required(const EvaluatorRef& evaluator, const char* message) {
    // Returns a reference, so callers never see the null shared_ptr.
    if (!evaluator) {
        throw std::invalid_argument(message);
    }
    return *evaluator;
}

}  // namespace

void bind_heliacal_visibility(py::module_& m) {
    // Read-only fields: Python receives results and cannot alter them.
    py::class_<HeliacalEvent>(m, "HeliacalEvent")
        .def_readonly("event_kind", &HeliacalEvent::event_kind)
        .def_readonly("jd_ut", &HeliacalEvent::jd_ut)
        .def_readonly("is_found", &HeliacalEvent::is_found)
        .def_readonly("arcus_visionis", &HeliacalEvent::arcus_visionis)
        .def_readonly("elongation", &HeliacalEvent::elongation)
        .def_readonly("star_altitude", &HeliacalEvent::star_altitude)
        .def_readonly("day_offset", &HeliacalEvent::day_offset);

    // Bound directly without a wrapper, so it runs with the lock held.
    m.def("arcus_visionis", &arcus_visionis, py::arg("mag"), py::arg("limiting_mag"), py::arg("extinction_k"),
          "Compute required Arcus Visionis for visibility via Schoch/Ptolemy logic.");

    m.def(
        "target_topocentric_altitude",
        [](const EvaluatorRef& target_eval, double jd_ut, double lat_deg, double lon_deg, double pressure_mbar,
           double temperature_c, bool use_refraction, double delta_t, const EvaluatorRef& earth_eval) {
            // The None check runs before the lock is released, so the refusal happens without
            // entering the native computation.
            IEvaluator& target = required(target_eval, "target_eval is required (got None)");
            // The release lives until the lambda returns, so the lock is retaken before pybind11
            // converts the returned double.
            const py::gil_scoped_release release;
            // earth_eval.get() is null when None is passed, which the docstring calls the
            // no-aberration case.
            return target_topocentric_altitude(target, jd_ut, lat_deg, lon_deg,
                                               AltitudeConditions{pressure_mbar, temperature_c, use_refraction},
                                               delta_t, earth_eval.get());
        },
        py::arg("target_eval").none(true), py::arg("jd_ut"), py::arg("lat_deg"), py::arg("lon_deg"),
        py::arg("pressure_mbar") = 1013.25, py::arg("temperature_c") = 10.0, py::arg("use_refraction") = true,
        py::arg("delta_t") = 64.184, py::arg("earth_eval").none(true) = py::none(),
        "Compute topocentric altitude with optional annual aberration via Earth evaluator.");

    m.def(
        "find_sun_at_alt",
        [](const EvaluatorRef& sun_eval, double jd_midnight, double lat_deg, double lon_deg, double target_alt,
           bool morning, double delta_t, const EvaluatorRef& earth_eval) -> py::object {
            IEvaluator& sun = required(sun_eval, "sun_eval is required (got None)");
            // An empty result means no crossing was found in the window.
            std::optional<double> found;
            {
                const py::gil_scoped_release release;
                found = find_sun_at_alt(sun, jd_midnight, lat_deg, lon_deg, target_alt, morning, delta_t,
                                        earth_eval.get());
            }
            // A missed crossing is returned as None rather than raised.
            return found ? py::object(py::float_(*found)) : py::object(py::none());
        },
        py::arg("sun_eval").none(true), py::arg("jd_midnight"), py::arg("lat_deg"), py::arg("lon_deg"),
        py::arg("target_alt"), py::arg("morning"), py::arg("delta_t") = 64.184,
        py::arg("earth_eval").none(true) = py::none(),
        "Solve for JD within a half-day window where the Sun reaches a target altitude.");

    m.def(
        "search_heliacal_rising",
        [](const EvaluatorRef& star_eval, const EvaluatorRef& sun_eval, double jd_start, double lat, double lon,
           double arcus_visionis_val, int search_days, double delta_t, const EvaluatorRef& earth_eval,
           double delta_t_rate_seconds_per_day, NutationEpochCache* nutation_cache) {
            // The search struct is built with the lock held. star_eval and sun_eval get no
            // required() check here, so null pointers go into the search as they are.
            const HeliacalSearch search{star_eval.get(), sun_eval.get(), jd_start, lat, lon, arcus_visionis_val,
                                        search_days, delta_t, earth_eval.get(), delta_t_rate_seconds_per_day,
                                        nutation_cache};
            // The HeliacalEvent is converted to Python only after the release ends at return.
            const py::gil_scoped_release release;
            return search_heliacal_rising(search);
        },
        py::arg("star_eval").none(true), py::arg("sun_eval").none(true), py::arg("jd_start"), py::arg("lat"),
        py::arg("lon"), py::arg("arcus_visionis_val"), py::arg("search_days"), py::arg("delta_t") = 64.184,
        py::arg("earth_eval").none(true) = py::none(), py::arg("delta_t_rate_seconds_per_day") = 0.0,
        py::arg("nutation_cache").none(true) = py::none(),
        "Native fast-path search for star heliacal rising (morning appearance).");

    m.def(
        "search_heliacal_setting",
        [](const EvaluatorRef& star_eval, const EvaluatorRef& sun_eval, double jd_start, double lat, double lon,
           double arcus_visionis_val, int search_days, double delta_t, const EvaluatorRef& earth_eval,
           double setting_elongation_threshold, double setting_visibility_factor,
           double delta_t_rate_seconds_per_day, NutationEpochCache* nutation_cache) {
            // Uses the same struct as the rising search. The two setting-only parameters are
            // passed separately, with defaults 12.0 and 0.5.
            const HeliacalSearch search{star_eval.get(), sun_eval.get(), jd_start, lat, lon, arcus_visionis_val,
                                        search_days, delta_t, earth_eval.get(), delta_t_rate_seconds_per_day,
                                        nutation_cache};
            const py::gil_scoped_release release;
            return search_heliacal_setting(search, setting_elongation_threshold, setting_visibility_factor);
        },
        py::arg("star_eval").none(true), py::arg("sun_eval").none(true), py::arg("jd_start"), py::arg("lat"),
        py::arg("lon"), py::arg("arcus_visionis_val"), py::arg("search_days"), py::arg("delta_t") = 64.184,
        py::arg("earth_eval").none(true) = py::none(), py::arg("setting_elongation_threshold") = 12.0,
        py::arg("setting_visibility_factor") = 0.5, py::arg("delta_t_rate_seconds_per_day") = 0.0,
        py::arg("nutation_cache").none(true) = py::none(),
        "Native fast-path search for star heliacal setting (morning disappearance).");

    m.def(
        "heliacal_signed_elongation",
        [](const EvaluatorRef& star_eval, const EvaluatorRef& sun_eval, double jd_ut, double delta_t,
           const EvaluatorRef& earth_eval, NutationEpochCache* nutation_cache) {
            // Both evaluators are checked, star first. With both missing, the star message is the
            // one raised.
            IEvaluator& star = required(star_eval, "star_eval is required (got None)");
            IEvaluator& sun = required(sun_eval, "sun_eval is required (got None)");
            // No lock release here: the whole computation runs with the interpreter lock held.
            // nutation_cache is null when None is passed.
            return heliacal_signed_elongation(star, sun, jd_ut, delta_t, earth_eval.get(), nutation_cache);
        },
        py::arg("star_eval").none(true), py::arg("sun_eval").none(true), py::arg("jd_ut"),
        py::arg("delta_t") = 64.184, py::arg("earth_eval").none(true) = py::none(),
        py::arg("nutation_cache").none(true) = py::none(),
        "Compute signed ecliptic elongation between star and Sun.");

    py::class_<HeliacalPhase>(m, "HeliacalPhase")
        .def_readonly("is_found", &HeliacalPhase::is_found)
        .def_readonly("jd_ut", &HeliacalPhase::jd_ut)
        .def_readonly("jd_tt", &HeliacalPhase::jd_tt)
        .def_readonly("sun_altitude", &HeliacalPhase::sun_altitude)
        .def_readonly("star_azimuth", &HeliacalPhase::star_azimuth);

    py::class_<HeliacalPhases>(m, "HeliacalPhases")
        .def_readonly("horizon", &HeliacalPhases::horizon)
        .def_readonly("heliacal_rising", &HeliacalPhases::heliacal_rising)
        .def_readonly("heliacal_setting", &HeliacalPhases::heliacal_setting)
        .def_readonly("acronychal_rising", &HeliacalPhases::acronychal_rising)
        .def_readonly("cosmic_setting", &HeliacalPhases::cosmic_setting);

    m.def(
        "find_heliacal_phases",
        [](const EvaluatorRef& star_eval, const EvaluatorRef& sun_eval, const EvaluatorRef& earth_eval,
           double jd_ut_start, double jd_ut_end, double lat, double lon, double arcus_visionis_val,
           double horizon_deg, const FloatSequence& delta_t_jd_ut, const FloatSequence& delta_t_seconds) {
            // The Delta T nodes are copied out of both sequences into a local object. Its address
            // goes into the search and stays valid while the released call runs.
            const DeltaTNodes delta_t(std::vector<double>(delta_t_jd_ut.values.span().begin(),
                                                          delta_t_jd_ut.values.span().end()),
                                      std::vector<double>(delta_t_seconds.values.span().begin(),
                                                          delta_t_seconds.values.span().end()));
            // All three evaluators may be null here. Only their raw pointers are stored.
            const HeliacalPhaseSearch search{star_eval.get(), sun_eval.get(), earth_eval.get(), &delta_t,
                                             jd_ut_start,     jd_ut_end,     lat,              lon,
                                             arcus_visionis_val, horizon_deg};
            const py::gil_scoped_release release;
            // The phases struct is converted after the lock is retaken on return.
            return find_heliacal_phases(search);
        },
        py::arg("star_eval").none(true), py::arg("sun_eval").none(true), py::arg("earth_eval").none(true),
        py::arg("jd_ut_start"), py::arg("jd_ut_end"), py::arg("lat"), py::arg("lon"), py::arg("arcus_visionis_val"),
        py::arg("horizon_deg"), py::arg("delta_t_jd_ut"), py::arg("delta_t_seconds"),
        "Heliacal rising, heliacal setting, acronychal rising and cosmic setting of a star by the arcus-visionis "
        "rule.");
}

}  // namespace tavrin::native::module
