// Eclipses seen from a site: the circumstances of one solar eclipse and the
// contacts of one lunar eclipse, each computed with the interpreter lock
// released. Evaluator arguments accept None so that the native check refuses
// a missing one with a ValueError naming the rule.

#include <memory>
#include <optional>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "eclipses/local_eclipse_circumstances.hpp"
#include "evaluators/evaluator.hpp"
#include "module/binders.hpp"

namespace tavrin::native::module {

namespace {

using EvaluatorRef = std::shared_ptr<IEvaluator>;

// Borrows raw pointers from the three shared references without taking ownership. An evaluator
// passed as None arrives as an empty shared_ptr and becomes a null pointer here, which is left for
// the native check. The pointers stay valid while the calling lambda runs, because its parameters
// hold the references.
EclipseBodies bodies_of(const EvaluatorRef& earth, const EvaluatorRef& sun, const EvaluatorRef& moon) {
    return EclipseBodies{earth.get(), sun.get(), moon.get()};
}

}  // namespace

void bind_local_eclipses(py::module_& m) {
    // These records have read-only fields and no Python constructor, so instances only come back
    // from the two functions below. The Python name altitude reads the altitude_deg field.
    py::class_<LocalPhase>(m, "LocalEclipsePhase")
        .def_readonly("jd_tt", &LocalPhase::jd_tt)
        .def_readonly("altitude", &LocalPhase::altitude_deg);

    py::class_<LocalSolarEclipse>(m, "LocalSolarCircumstances")
        .def_readonly("type", &LocalSolarEclipse::type)
        .def_readonly("maximum", &LocalSolarEclipse::maximum)
        .def_readonly("magnitude", &LocalSolarEclipse::magnitude)
        .def_readonly("obscuration", &LocalSolarEclipse::obscuration)
        .def_readonly("contacts", &LocalSolarEclipse::contacts)
        .def_readonly("visible", &LocalSolarEclipse::visible);

    py::class_<LocalLunarEclipse>(m, "LocalLunarCircumstances")
        .def_readonly("maximum", &LocalLunarEclipse::maximum)
        .def_readonly("contacts", &LocalLunarEclipse::contacts)
        .def_readonly("visible", &LocalLunarEclipse::visible);

    // Every argument is required. Only the three evaluators accept None; all the others must
    // convert to float.
    m.def(
        "local_solar_eclipse_circumstances",
        [](const EvaluatorRef& earth, const EvaluatorRef& sun, const EvaluatorRef& moon, double latitude_deg,
           double longitude_deg, double height_m, double epoch_jd_tt, double delta_t_seconds, double r_sun_km,
           double r_moon_km, double horizon_deg) {
            // The lock is released only for the native call. The guard is destroyed when the
            // lambda returns, so the result is converted to Python with the lock held again.
            const py::gil_scoped_release release;
            // The site is braced as latitude, longitude, height. The radii are braced as Sun,
            // Moon, then two more slots that the solar case sets to 0.0.
            return local_solar_eclipse(bodies_of(earth, sun, moon), {latitude_deg, longitude_deg, height_m},
                                       epoch_jd_tt, delta_t_seconds, {r_sun_km, r_moon_km, 0.0, 0.0}, horizon_deg);
        },
        py::arg("earth").none(true), py::arg("sun").none(true), py::arg("moon").none(true), py::arg("latitude_deg"),
        py::arg("longitude_deg"), py::arg("height_m"), py::arg("epoch_jd_tt"), py::arg("delta_t_seconds"),
        py::arg("r_sun_km"), py::arg("r_moon_km"), py::arg("horizon_deg"),
        "The solar eclipse near a TT epoch seen from a site (topocentric apparent Sun and Moon from barycentric "
        "evaluators read at TT), or None when the discs do not overlap there.");

    m.def(
        "local_lunar_eclipse_contacts",
        [](const EvaluatorRef& earth, const EvaluatorRef& sun, const EvaluatorRef& moon, double latitude_deg,
           double longitude_deg, double height_m, double greatest_jd_tt, double delta_t_seconds, double r_sun_km,
           double r_moon_km, double r_earth_km, double r_shadow_earth_km, double horizon_deg) {
            const py::gil_scoped_release release;
            // This has the same call shape as the solar case, but it is anchored at the epoch of
            // greatest phase and fills all four radius slots: Sun, Moon, Earth, then the Earth
            // shadow radius.
            return local_lunar_eclipse(bodies_of(earth, sun, moon), {latitude_deg, longitude_deg, height_m},
                                       greatest_jd_tt, delta_t_seconds,
                                       {r_sun_km, r_moon_km, r_earth_km, r_shadow_earth_km}, horizon_deg);
        },
        py::arg("earth").none(true), py::arg("sun").none(true), py::arg("moon").none(true), py::arg("latitude_deg"),
        py::arg("longitude_deg"), py::arg("height_m"), py::arg("greatest_jd_tt"), py::arg("delta_t_seconds"),
        py::arg("r_sun_km"), py::arg("r_moon_km"), py::arg("r_earth_km"), py::arg("r_shadow_earth_km"),
        py::arg("horizon_deg"),
        "The geocentric contacts p1, u1, u2, u3, u4, p4 (None where there is none) of the lunar eclipse of a "
        "greatest phase, with the Moon's altitude at each from a site.");
}

}  // namespace tavrin::native::module
