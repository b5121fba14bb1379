/*
 * Exposes the local-angle and house-cusp routines to Python. The four single-angle functions are
 * bound directly to their C++ functions, so they run with the interpreter lock held and use
 * pybind11's default conversions. reduce_local_angles and calculate_houses_cusps instead compute
 * with the lock released and build their Python result only after it is reacquired.
 */
#include <string>

#include <pybind11/pybind11.h>

#include "astrology/angles.hpp"
#include "astrology/house_cusps.hpp"
#include "module/binders.hpp"

namespace tavrin::native::module {

void bind_angles_house_cusps(py::module_& m) {
    m.def("mc_from_armc", &mc_from_armc, py::arg("armc"), py::arg("obliquity"),
          "Ecliptic longitude of the MC (degrees) from the ARMC and the obliquity (degrees).");
    m.def("asc_from_armc", &asc_from_armc, py::arg("armc"), py::arg("obliquity"), py::arg("lat"),
          "Ecliptic longitude of the ascendant (degrees) from the ARMC, the obliquity and the latitude (degrees).");
    m.def("vertex_from_armc", &vertex_from_armc, py::arg("armc"), py::arg("obliquity"), py::arg("lat"),
          "Ecliptic longitude of the vertex (degrees) from the ARMC, the obliquity and the latitude (degrees).");
    m.def("east_point_from_armc", &east_point_from_armc, py::arg("armc"), py::arg("obliquity"),
          "Ecliptic longitude of the east point (degrees) from the ARMC and the obliquity (degrees).");
    m.def(
        "reduce_local_angles",
        [](double jd_ut, double jd_tt, double lat, double lon) {
            // The LocalAngles fields are flattened into a 7-tuple in a fixed order: armc,
            // obliquity, nutation_longitude, mc, asc, vertex, east_point. Callers unpack it by
            // position.
            LocalAngles a;
            {
                py::gil_scoped_release release;
                a = reduce_local_angles(jd_ut, jd_tt, lat, lon);
            }
            return py::make_tuple(a.armc, a.obliquity, a.nutation_longitude, a.mc, a.asc, a.vertex, a.east_point);
        },
        py::arg("jd_ut"), py::arg("jd_tt"), py::arg("lat"), py::arg("lon"),
        "ARMC, true obliquity, nutation in longitude, MC, ascendant, vertex and east point (degrees) for UT1 and TT "
        "Julian days and a place.");
    m.def(
        "calculate_houses_cusps",
        [](double armc, double obliquity, double lat, double asc, double mc, const std::string& system) {
            // The system string is turned into a SelectionCode while the lock is still held,
            // before calculate_houses_cusps runs without it.
            const SelectionCode code = house_system_code(system);
            HouseCusps cusps;
            {
                py::gil_scoped_release release;
                cusps = calculate_houses_cusps(armc, obliquity, lat, asc, mc, code);
            }
            // The list grows by one entry per element of cusps, in their order. Its length
            // therefore follows HouseCusps and is not fixed here.
            py::list out;
            for (const double cusp : cusps) {
                out.append(cusp);
            }
            return out;
        },
        py::arg("armc"), py::arg("obliquity"), py::arg("lat"), py::arg("asc"), py::arg("mc"), py::arg("system"),
        "The twelve house cusps (ecliptic longitudes, degrees) of a house system given by its one-letter code.");
}

}  // namespace tavrin::native::module
