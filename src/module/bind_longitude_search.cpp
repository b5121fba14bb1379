// Longitude functions and searches over evaluators. The batches and searches
// hold shared references to their evaluators and run with the interpreter
// lock released; the two single-epoch functions keep it. The arguments
// carry the names of the family's interface table, so that they may also
// be passed by keyword; an evaluator given as None is refused with
// ValueError.

#include <memory>
#include <vector>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "core/vec3.hpp"
#include "module/binders.hpp"
#include "module/result_builders.hpp"
#include "search/longitude_functions.hpp"
#include "search/longitude_searches.hpp"

namespace tavrin::native::module {

namespace {

using Ev = SharedEvaluator;

}  // namespace

// Each binding is a lambda that forwards its arguments unchanged to the native function of the
// same name. The evaluator parameters are shared references, so they stay alive for the whole
// call.
void bind_longitude_search(py::module_& m) {
    m.def(
        "longitude_difference",
        [](const Ev& a, const Ev& b, const Ev& observer, double epoch) {
            return longitude_difference(a, b, observer, epoch);
        },
        py::arg("a"), py::arg("b"), py::arg("observer"), py::arg("epoch"),
        "Frame longitude of a minus that of b, both seen from the observer at an epoch, degrees in (-180, 180].");
    m.def(
        "longitude_difference_batch",
        [](const Ev& a, const Ev& b, const Ev& observer, const std::vector<double>& epochs) {
            // The lambda captures every argument by reference, so released_doubles_list must run
            // it before returning and must not keep it for later.
            return released_doubles_list([&] { return longitude_difference_batch(a, b, observer, epochs); });
        },
        py::arg("a"), py::arg("b"), py::arg("observer"), py::arg("epochs"),
        "Longitude differences of a and b seen from the observer at each epoch, degrees.");
    m.def(
        "ecliptic_longitude_batch",
        [](const Ev& target, const Ev& observer, const std::vector<double>& epochs) {
            // Same released batch pattern, with a single target in place of the pair a and b.
            return released_doubles_list([&] { return ecliptic_longitude_batch(target, observer, epochs); });
        },
        py::arg("target"), py::arg("observer"), py::arg("epochs"),
        "True ecliptic longitude of date of the target seen from the observer at each epoch, degrees in [0, 360).");
    m.def(
        "declination_batch",
        [](const Ev& target, const Ev& observer, const std::vector<double>& epochs) {
            return released_doubles_list([&] { return declination_batch(target, observer, epochs); });
        },
        py::arg("target"), py::arg("observer"), py::arg("epochs"),
        "Declination of the target seen from the observer at each epoch, degrees.");

    // Two evaluator registrations of one operation, tried first, then the
    // two-vector form; the first evaluator registration always wins.
    const auto separation = [](const Ev& a, const Ev& b, const Ev& observer, double epoch) {
        // The lambda is defined once and registered twice below, so both evaluator registrations
        // run identical code.
        return angular_separation(a, b, observer, epoch);
    };
    // pybind11 tries overloads in registration order and takes the first one whose arguments all
    // convert.
    m.def("angular_separation", separation, py::arg("a"), py::arg("b"), py::arg("observer"), py::arg("epoch"),
          "Angle between a and b seen from the observer at an epoch, degrees in [0, 180].");
    m.def("angular_separation", separation, py::arg("a"), py::arg("b"), py::arg("observer"), py::arg("epoch"));
    // The two-vector form takes no observer or epoch. It is tried only after both evaluator
    // registrations fail to convert the arguments. A keyword call with just a and b still lands
    // here, since the earlier forms need four arguments.
    m.def(
        "angular_separation", [](const Vec3& a, const Vec3& b) { return angular_separation(a, b); }, py::arg("a"),
        py::arg("b"));

    m.def(
        "find_conjunctions",
        [](const Ev& a, const Ev& b, const Ev& observer, double start, double end, double step) {
            // The searches forward range and step untouched; any check of start, end or step is
            // left to the native function.
            return released_doubles_list([&] { return find_conjunctions(a, b, observer, start, end, step); });
        },
        py::arg("a"), py::arg("b"), py::arg("observer"), py::arg("start"), py::arg("end"), py::arg("step"),
        "Epochs in [start, end] where the longitude difference of a and b passes 0 or 180 degrees.");
    m.def(
        "find_aspects",
        [](const Ev& a, const Ev& b, const Ev& observer, double aspect, double start, double end, double step) {
            // By the docstrings, an aspect of 0 asks for the same crossings, 0 or 180 degrees, as
            // find_conjunctions.
            return released_doubles_list([&] { return find_aspects(a, b, observer, aspect, start, end, step); });
        },
        py::arg("a"), py::arg("b"), py::arg("observer"), py::arg("aspect"), py::arg("start"), py::arg("end"),
        py::arg("step"),
        "Epochs in [start, end] where the longitude difference of a and b passes aspect or aspect + 180 degrees.");
    m.def(
        "find_aspects_to_longitude",
        [](const Ev& target, const Ev& observer, double longitude, double aspect, double start, double end,
           double step) {
            // A fixed longitude replaces the second body. For example, with longitude 100 and
            // aspect 90, the docstring's crossings fall at 190 and at 370, which is 10 degrees
            // once folded into [0, 360).
            return released_doubles_list(
                [&] { return find_aspects_to_longitude(target, observer, longitude, aspect, start, end, step); });
        },
        py::arg("target"), py::arg("observer"), py::arg("longitude"), py::arg("aspect"), py::arg("start"),
        py::arg("end"), py::arg("step"),
        "Epochs in [start, end] where the target's true ecliptic longitude of date passes longitude + aspect "
        "(or that + 180 degrees).");
    m.def(
        "find_stations",
        [](const Ev& target, const Ev& observer, double start, double end, double step) {
            // Unlike the other searches, this one tracks the longitude speed rather than the
            // longitude itself.
            return released_doubles_list([&] { return find_stations(target, observer, start, end, step); });
        },
        py::arg("target"), py::arg("observer"), py::arg("start"), py::arg("end"), py::arg("step"),
        "Epochs in [start, end] where the target's frame longitude speed seen from the observer is zero.");
    m.def(
        "find_ingresses",
        [](const Ev& target, const Ev& observer, double start, double end, double step) {
            return released_doubles_list([&] { return find_ingresses(target, observer, start, end, step); });
        },
        py::arg("target"), py::arg("observer"), py::arg("start"), py::arg("end"), py::arg("step"),
        "Epochs in [start, end] where the target's frame longitude passes a multiple of 30 degrees "
        "(and of 15, where the fold jumps).");
}

}  // namespace tavrin::native::module
