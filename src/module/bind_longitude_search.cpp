// Longitude functions and searches over evaluators. The batches and searches
// hold shared references to their evaluators and run with the interpreter
// lock released; the two single-epoch functions keep it. Positional
// arguments only; an evaluator given as None is refused with ValueError.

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

void bind_longitude_search(py::module_& m) {
    m.def("longitude_difference",
          [](const Ev& a, const Ev& b, const Ev& observer, double epoch) {
              return longitude_difference(a, b, observer, epoch);
          });
    m.def("longitude_difference_batch", [](const Ev& a, const Ev& b, const Ev& observer,
                                           const std::vector<double>& epochs) {
        return released_doubles_list([&] { return longitude_difference_batch(a, b, observer, epochs); });
    });
    m.def("ecliptic_longitude_batch", [](const Ev& target, const Ev& observer, const std::vector<double>& epochs) {
        return released_doubles_list([&] { return ecliptic_longitude_batch(target, observer, epochs); });
    });
    m.def("declination_batch", [](const Ev& target, const Ev& observer, const std::vector<double>& epochs) {
        return released_doubles_list([&] { return declination_batch(target, observer, epochs); });
    });

    // Two evaluator registrations of one operation, tried first, then the
    // two-vector form; the first evaluator registration always wins.
    const auto separation = [](const Ev& a, const Ev& b, const Ev& observer, double epoch) {
        return angular_separation(a, b, observer, epoch);
    };
    m.def("angular_separation", separation);
    m.def("angular_separation", separation);
    m.def(
        "angular_separation", [](const Vec3& a, const Vec3& b) { return angular_separation(a, b); }, py::arg("a"),
        py::arg("b"));

    m.def("find_conjunctions", [](const Ev& a, const Ev& b, const Ev& observer, double start, double end,
                                  double step) {
        return released_doubles_list([&] { return find_conjunctions(a, b, observer, start, end, step); });
    });
    m.def("find_aspects", [](const Ev& a, const Ev& b, const Ev& observer, double aspect, double start, double end,
                             double step) {
        return released_doubles_list([&] { return find_aspects(a, b, observer, aspect, start, end, step); });
    });
    m.def("find_aspects_to_longitude", [](const Ev& target, const Ev& observer, double longitude, double aspect,
                                          double start, double end, double step) {
        return released_doubles_list(
            [&] { return find_aspects_to_longitude(target, observer, longitude, aspect, start, end, step); });
    });
    m.def("find_stations", [](const Ev& target, const Ev& observer, double start, double end, double step) {
        return released_doubles_list([&] { return find_stations(target, observer, start, end, step); });
    });
    m.def("find_ingresses", [](const Ev& target, const Ev& observer, double start, double end, double step) {
        return released_doubles_list([&] { return find_ingresses(target, observer, start, end, step); });
    });
}

}  // namespace tavrin::native::module
