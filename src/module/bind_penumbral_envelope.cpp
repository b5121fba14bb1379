// The lawful azimuth interval and the envelope candidates of a penumbral
// cone, computed with the lock released. Invalid rows arrive as ValueError;
// every runtime failure of the geometry is raised as ArithmeticError.

#include <array>
#include <stdexcept>
#include <vector>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "eclipses/lawful_azimuth_interval.hpp"
#include "eclipses/penumbral_envelope.hpp"
#include "module/binders.hpp"
#include "module/result_builders.hpp"

namespace tavrin::native::module {

namespace {

// Runs `compute` without the lock; a std::runtime_error leaves as
// ArithmeticError with its message once the lock is held again.
template <class Compute>
auto released_arithmetic(Compute compute) {
    try {
        py::gil_scoped_release release;
        return compute();
    } catch (const std::runtime_error& e) {
        py::set_error(PyExc_ArithmeticError, e.what());
        throw py::error_already_set();
    }
}

}  // namespace

void bind_penumbral_envelope(py::module_& m) {
    py::class_<PenumbralEnvelopeCandidate>(m, "PenumbralEnvelopeCandidate")
        .def_readonly("azimuth_rad", &PenumbralEnvelopeCandidate::azimuth_rad)
        .def_readonly("xyz_itrf_km", &PenumbralEnvelopeCandidate::xyz_itrf_km)
        .def_readonly("latitude_deg", &PenumbralEnvelopeCandidate::latitude_deg)
        .def_readonly("longitude_deg", &PenumbralEnvelopeCandidate::longitude_deg)
        .def_readonly("signed_half_chord_sq_km2", &PenumbralEnvelopeCandidate::signed_half_chord_sq_km2);

    m.def(
        "penumbral_envelope_candidates",
        [](const ShadowConeRow& shadow_row, const ShadowRow& before_shadow_row, const ShadowRow& after_shadow_row) {
            return released_arithmetic(
                [&] { return penumbral_envelope_candidates(shadow_row, before_shadow_row, after_shadow_row); });
        },
        py::arg("shadow_row"), py::arg("before_shadow_row"), py::arg("after_shadow_row"),
        "Azimuths where the penumbral envelope between two shadow rows may touch the limb.");
    m.def(
        "penumbral_lawful_azimuth_interval",
        [](const ShadowConeRow& shadow_row) {
            const LawfulAzimuthInterval lawful =
                released_arithmetic([&] { return lawful_azimuth_interval(shadow_row); });
            return doubles_to_list({lawful.start, lawful.end, lawful.full});
        },
        py::arg("shadow_row"),
        "[start, end, full] of the lawful azimuth interval of a shadow row, radians.");
}

}  // namespace tavrin::native::module
