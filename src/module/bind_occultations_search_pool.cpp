// Occultations and the search pool. Both searches run with the interpreter
// lock released; the records they return have no Python constructor and
// read-only properties.

#include <memory>
#include <string>
#include <vector>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "module/binders.hpp"
#include "search/occultation_search.hpp"
#include "search/search_pool.hpp"

namespace tavrin::native::module {

namespace {

using Ev = SharedEvaluator;

}  // namespace

void bind_occultations_search_pool(py::module_& m) {
    py::class_<OccultationEvent>(m, "OccultationEvent")
        .def_readonly("t_mid", &OccultationEvent::t_mid)
        .def_readonly("separation_min", &OccultationEvent::separation_min)
        .def_readonly("t_start", &OccultationEvent::t_start)
        .def_readonly("t_end", &OccultationEvent::t_end)
        .def_readonly("is_total", &OccultationEvent::is_total);

    py::enum_<EventType>(m, "EventType")
        .value("STATION", EventType::station)
        .value("INGRESS", EventType::ingress)
        .value("OCCULTATION", EventType::occultation);

    py::class_<SearchResult>(m, "SearchResult")
        .def_readonly("type", &SearchResult::type)
        .def_readonly("jd", &SearchResult::jd)
        .def_readonly("description", &SearchResult::description)
        .def_readonly("value", &SearchResult::value);

    // The pool's own mutex lets a task be added while another thread runs
    // the pool: the run works on the tasks queued when it started.
    py::class_<SearchPool>(m, "SearchPool")
        .def(py::init<>())
        .def("add_station_task", &SearchPool::add_station_task)
        .def("add_ingress_task", &SearchPool::add_ingress_task)
        .def("add_occultation_task", &SearchPool::add_occultation_task)
        .def("run", &SearchPool::run, py::arg("a"), py::arg("b"), py::arg("dt") = 0.5,
             py::call_guard<py::gil_scoped_release>());

    m.def(
        "find_occultations",
        [](const Ev& target1, double r1_km, const Ev& target2, double r2_km, const Ev& observer, double a, double b,
           double dt) {
            std::vector<OccultationEvent> events;
            {
                py::gil_scoped_release release;
                events = find_occultations(target1, r1_km, target2, r2_km, observer, a, b, dt);
            }
            return events;
        },
        py::arg("target1"), py::arg("r1_km"), py::arg("target2"), py::arg("r2_km"), py::arg("observer"), py::arg("a"),
        py::arg("b"), py::arg("dt"),
        "Occultations of target1 by target2 (radii in km) seen from the observer between epochs a and b.");
}

}  // namespace tavrin::native::module
