/*
 * Exposes lunar points and the ayanamsa to Python. The mean node and mean apogee share the
 * template mean_point, which takes the computing function as a template argument and runs it
 * without the interpreter lock. The osculating points need three Moon states: the current one, one
 * a step before and one a step after. lunar_state checks and converts each of them while the lock
 * is held, then osculating_lunar_points runs without the lock. ayanamsa likewise resolves its name
 * and its optional reference longitude before it releases the lock.
 */
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "astrology/ayanamsa.hpp"
#include "astrology/lunar_points.hpp"
#include "module/binders.hpp"
#include "module/sequence_conversion.hpp"

namespace tavrin::native::module {

namespace {

// A geocentric Moon state (x, y, z km, vx, vy, vz km/day) with its frame.
LunarState lunar_state(const FloatSequence& state, const py::object& rotation, double obliquity) {
    // state.values holds the numbers already read from the Python sequence.
    const DoubleRun& s = state.values;
    // Exactly six numbers are required. For example, a sequence of 5 numbers throws
    // std::invalid_argument, which pybind11 raises as ValueError, with "got 5" at the end of the
    // message.
    if (s.size() != 6) {
        throw std::invalid_argument("state must hold 6 numbers (x, y, z in km, vx, vy, vz in km/day), got " +
                                    std::to_string(s.size()));
    }
    // The first three numbers become the position and the last three the velocity. The rotation
    // object is converted by sequence_to_mat3, and the obliquity is passed on unchanged.
    return {{s[0], s[1], s[2]}, {s[3], s[4], s[5]}, sequence_to_mat3(rotation), obliquity};
}

using MeanPointTuple = std::tuple<double, double, double>;
using OsculatingPointTuple = std::tuple<double, double, double, double>;

// The tuple order is (longitude, latitude, distance_km, speed), the same for the node and for the
// apogee.
OsculatingPointTuple osculating_point_tuple(const OsculatingLunarPoint& p) {
    return {p.longitude, p.latitude, p.distance_km, p.speed};
}

// Taking a function pointer as a non-type template parameter gives one plain double-to-tuple
// function per routine, which m.def can bind with &mean_point<...>. The mean points return three
// values, with no distance.
template <MeanLunarPoint (*Compute)(double)>
MeanPointTuple mean_point(double jd_tt) {
    MeanLunarPoint p;
    {
        py::gil_scoped_release release;
        p = Compute(jd_tt);
    }
    return {p.longitude, p.latitude, p.speed};
}

}  // namespace

void bind_astrology_points(py::module_& m) {
    m.def("mean_lunar_node", &mean_point<mean_lunar_node>, py::arg("jd_tt"),
          "The Moon's mean ascending node at a TT Julian day: (longitude, latitude, speed) in degrees and "
          "degrees of longitude per day, true ecliptic and equinox of date (latitude 0). Mean elements of Simon "
          "et al. (1994) plus the nutation in longitude; needs the registered nutation tables.");
    m.def("mean_lunar_apogee", &mean_point<mean_lunar_apogee>, py::arg("jd_tt"),
          "The Moon's mean apogee (Black Moon Lilith) at a TT Julian day: (longitude, latitude, speed) in "
          "degrees and degrees of longitude per day, true ecliptic and equinox of date. The apogee of the mean "
          "orbit of Simon et al. (1994), carried to the ecliptic with the mean inclination 5.1453964 degrees, "
          "plus the nutation in longitude; needs the registered nutation tables.");
    m.def(
        "osculating_lunar_points",
        [](const FloatSequence& state, const py::object& rotation_matrix, double obliquity_deg, double rate_step_days,
           const FloatSequence& rate_minus_state, const py::object& rate_minus_rotation_matrix,
           double rate_minus_obliquity_deg, const FloatSequence& rate_plus_state,
           const py::object& rate_plus_rotation_matrix, double rate_plus_obliquity_deg) {
            // All three states are converted before the release scope, because lunar_state reads
            // Python objects through FloatSequence and sequence_to_mat3.
            const LunarState now = lunar_state(state, rotation_matrix, obliquity_deg);
            const LunarState minus = lunar_state(rate_minus_state, rate_minus_rotation_matrix, rate_minus_obliquity_deg);
            const LunarState plus = lunar_state(rate_plus_state, rate_plus_rotation_matrix, rate_plus_obliquity_deg);
            OsculatingLunarPoints points;
            {
                py::gil_scoped_release release;
                points = osculating_lunar_points(now, rate_step_days, minus, plus);
            }
            // The std::pair reaches Python as a 2-tuple (node, apogee), each of which is a
            // 4-tuple.
            return std::pair{osculating_point_tuple(points.node), osculating_point_tuple(points.apogee)};
        },
        py::arg("state"), py::arg("rotation_matrix"), py::arg("obliquity_deg"), py::arg("rate_step_days"),
        py::arg("rate_minus_state"), py::arg("rate_minus_rotation_matrix"), py::arg("rate_minus_obliquity_deg"),
        py::arg("rate_plus_state"), py::arg("rate_plus_rotation_matrix"), py::arg("rate_plus_obliquity_deg"),
        "The Moon's osculating (true) node and osculating apogee from its geocentric state (x, y, z km, vx, vy, "
        "vz km/day, kernel ICRF axes), the rotation from those axes to the true equator and equinox of date and "
        "the true obliquity (degrees), with the same one step (days) before and after for the speeds. Returns "
        "(node, apogee), each (longitude, latitude, distance_km, speed) in the true ecliptic and equinox of date; "
        "the node's latitude is 0 and its distance the orbit's radius at the node. Kepler orbit about "
        "G(M_earth + M_moon) of JPL DE440; speeds are central differences of the longitudes.");
    m.def(
        "ayanamsa",
        [](const std::string& name, double jd_tt, std::optional<double> reference_longitude) {
            // The name is mapped to an AyanamsaKind while the lock is held.
            const AyanamsaKind kind = ayanamsa_kind(name);
            // An absent reference_longitude reaches ayanamsa_of_date as NaN. A given value passes
            // through unchanged.
            const double reference = reference_longitude.value_or(std::nan(""));
            double value = 0.0;
            {
                py::gil_scoped_release release;
                value = ayanamsa_of_date(kind, jd_tt, reference);
            }
            return value;
        },
        py::arg("name"), py::arg("jd_tt"), py::arg("reference_longitude") = py::none(),
        "The true ayanamsa (degrees, including the nutation in longitude) at a TT Julian day: sidereal "
        "longitude = tropical longitude in the true ecliptic and equinox of date minus this. Names: lahiri, "
        "fagan_bradley, raman, krishnamurti, yukteshwar (fixed values at a reference epoch carried by the "
        "long-term precession of Vondrak et al. 2011; need the registered nutation tables), true_chitra and "
        "galactic_center_0sag (need reference_longitude: the apparent longitude of date of Spica, or of the "
        "Galactic Centre Sgr A*, which they put at 180 and 240 degrees).");
}

}  // namespace tavrin::native::module
