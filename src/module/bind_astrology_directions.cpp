/*
 * Exposes primary-direction arc computations to Python through pybind11. The NativeSpeculumPoint
 * class and the scalar functions are bound directly. The pair and matrix entry points first
 * convert Python objects to SpeculumPoint values with to_speculum_point, which accepts either the
 * bound class or any object with the needed attributes. The matrix calls convert all points while
 * holding the GIL and release it for the native computation. They then rebuild an N-by-N list of
 * (direct, converse) tuples with the collector paused.
 */
#include <string>
#include <vector>

#include <pybind11/pybind11.h>

#include "astrology/primary_directions.hpp"
#include "module/binders.hpp"
#include "module/collector_pause.hpp"
#include "module/sequence_conversion.hpp"

namespace tavrin::native::module {

namespace {

// A NativeSpeculumPoint is copied; any other object is read by attribute:
// ra, dec and ha are required, the semi-arcs and f default to 0 and upper to
// True when missing or None, is_eastern to ha < 0 only when missing.
SpeculumPoint to_speculum_point(py::handle obj) {
    // An instance of the bound class is copied out whole, including its stored is_eastern, instead
    // of being read field by field.
    if (py::isinstance<SpeculumPoint>(obj)) {
        return py::cast<SpeculumPoint>(obj);
    }
    SpeculumPoint p;
    // name is optional; without it the default-constructed name stays.
    if (py::hasattr(obj, "name")) {
        p.name = py::cast<std::string>(obj.attr("name"));
    }
    // These three are required: a missing ra, dec or ha raises the Python attribute error from
    // attr.
    p.ra = element_to_double(obj.attr("ra"));
    p.dec = element_to_double(obj.attr("dec"));
    p.ha = element_to_double(obj.attr("ha"));
    // For dsa, nsa and f, both a missing attribute and None give 0.0.
    const auto optional_double = [obj](const char* name) {
        if (!py::hasattr(obj, name)) {
            return 0.0;
        }
        const py::object value = obj.attr(name);
        return value.is_none() ? 0.0 : element_to_double(value);
    };
    p.dsa = optional_double("dsa");
    p.nsa = optional_double("nsa");
    p.f = optional_double("f");
    // A missing upper leaves the default-constructed field, while None gives true.
    if (py::hasattr(obj, "upper")) {
        const py::object value = obj.attr("upper");
        p.upper = value.is_none() ? true : py::cast<bool>(value);
    }
    // The fallback to ha < 0 applies only when the attribute is absent. An is_eastern of None goes
    // to py::cast<bool> instead of the fallback, unlike the other optional fields.
    p.is_eastern = py::hasattr(obj, "is_eastern") ? py::cast<bool>(obj.attr("is_eastern")) : p.ha < 0.0;
    return p;
}

// Reads the sequence by index through length_of and item_at; an exception from any element aborts
// the whole conversion.
std::vector<SpeculumPoint> to_speculum_points(py::handle points) {
    const std::size_t count = length_of(points);
    std::vector<SpeculumPoint> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        out.push_back(to_speculum_point(item_at(points, i)));
    }
    return out;
}

// Each ArcPair becomes a 2-tuple of Python floats, first then second.
py::tuple arcs_to_tuple(const ArcPair& arcs) {
    py::tuple out(2);
    out[0] = py::float_(arcs.first);
    out[1] = py::float_(arcs.second);
    return out;
}

// Built element by element: a matrix of 500 points holds 250,000 pairs, and
// the generic tuple construction would cost more than computing them.
py::list matrix_to_lists(const std::vector<ArcPair>& matrix, std::size_t n) {
    // The pause covers the whole build, so the n lists and n * n tuples are all created under one
    // pause.
    const CollectorPause pause;
    py::list rows(n);
    for (std::size_t i = 0; i < n; ++i) {
        py::list row(n);
        for (std::size_t j = 0; j < n; ++j) {
            // The layout is row-major: pair (i, j) sits at i * n + j, so matrix must hold n * n
            // pairs.
            row[j] = arcs_to_tuple(matrix[i * n + j]);
        }
        // Each finished row is moved into its preset slot of the outer list.
        rows[i] = std::move(row);
    }
    return rows;
}

}  // namespace

void bind_primary_directions(py::module_& m) {
    // Every constructor argument is a keyword with a default, so NativeSpeculumPoint() gives an
    // all-zero point with upper true and is_eastern false. The lambda's argument order must match
    // SpeculumPoint's aggregate field order.
    py::class_<SpeculumPoint>(m, "NativeSpeculumPoint")
        .def(py::init([](std::string name, double lon, double lat, double ra, double dec, double ha, double dsa,
                         double nsa, bool upper, double f, bool is_eastern) {
                 return SpeculumPoint{std::move(name), lon, lat, ra, dec, ha, dsa, nsa, upper, f, is_eastern};
             }),
             py::arg("name") = "", py::arg("lon") = 0.0, py::arg("lat") = 0.0, py::arg("ra") = 0.0,
             py::arg("dec") = 0.0, py::arg("ha") = 0.0, py::arg("dsa") = 0.0, py::arg("nsa") = 0.0,
             py::arg("upper") = true, py::arg("f") = 0.0, py::arg("is_eastern") = false)
        .def_readwrite("name", &SpeculumPoint::name)
        .def_readwrite("lon", &SpeculumPoint::lon)
        .def_readwrite("lat", &SpeculumPoint::lat)
        .def_readwrite("ra", &SpeculumPoint::ra)
        .def_readwrite("dec", &SpeculumPoint::dec)
        .def_readwrite("ha", &SpeculumPoint::ha)
        .def_readwrite("dsa", &SpeculumPoint::dsa)
        .def_readwrite("nsa", &SpeculumPoint::nsa)
        .def_readwrite("upper", &SpeculumPoint::upper)
        .def_readwrite("f", &SpeculumPoint::f)
        .def_readwrite("is_eastern", &SpeculumPoint::is_eastern);

    // The scalar functions bind straight to native functions with named arguments and no
    // conversion layer.
    m.def("campanus_regio_sin_zenith_distance", &campanus_regio_sin_zenith_distance, py::arg("dec"), py::arg("ha"),
          py::arg("geo_lat"), "Branch-independent sine of zenith distance for Campanus/Regiomontanus.");
    m.def("regiomontanus_pole_height", &regiomontanus_pole_height, py::arg("dec"), py::arg("ha"), py::arg("geo_lat"),
          "Pole height in degrees under the Regiomontanus circle of position.");
    m.def("topocentric_pole_height", &topocentric_pole_height, py::arg("ha"), py::arg("dsa"), py::arg("nsa"),
          py::arg("upper"), py::arg("geo_lat"),
          "Pole height in degrees under the Topocentric proportional semi-arc law.");
    m.def("under_pole_w", &under_pole_w, py::arg("ra"), py::arg("dec"), py::arg("pole_deg"), py::arg("is_eastern"),
          "Oblique ascension/descension under pole height in degrees [0, 360).");
    m.def("under_pole_arc_native", &under_pole_arc_native, py::arg("sig_ra"), py::arg("sig_dec"),
          py::arg("sig_is_eastern"), py::arg("prom_ra"), py::arg("prom_dec"), py::arg("pole_deg"),
          "Direct arc under pole in degrees [0, 360).");
    m.def("regiomontanus_under_pole_arc", &regiomontanus_under_pole_arc, py::arg("sig_ra"), py::arg("sig_dec"),
          py::arg("sig_ha"), py::arg("sig_is_eastern"), py::arg("prom_ra"), py::arg("prom_dec"), py::arg("geo_lat"),
          "Regiomontanus under-pole direct arc in degrees [0, 360).");
    m.def("topocentric_under_pole_arc", &topocentric_under_pole_arc, py::arg("sig_ra"), py::arg("sig_dec"),
          py::arg("sig_ha"), py::arg("sig_dsa"), py::arg("sig_nsa"), py::arg("sig_upper"), py::arg("sig_is_eastern"),
          py::arg("prom_ra"), py::arg("prom_dec"), py::arg("geo_lat"),
          "Topocentric under-pole direct arc in degrees [0, 360).");
    m.def(
        "compute_under_pole_pair_arcs",
        [](py::handle sig, py::handle prom, double geo_lat, const std::string& method) {
            // The method string is resolved first, so any error it raises comes before any
            // attribute of sig or prom is read.
            const SelectionCode code = under_pole_method_code(method);
            const SpeculumPoint s = to_speculum_point(sig);
            const SpeculumPoint p = to_speculum_point(prom);
            return arcs_to_tuple(under_pole_pair_arcs(s, p, geo_lat, code));
        },
        py::arg("sig"), py::arg("prom"), py::arg("geo_lat"), py::arg("method"),
        "Compute traditional (direct, converse) primary direction under-pole arcs for a single pair.");
    m.def(
        "compute_under_pole_arcs_matrix",
        [](py::handle points, double geo_lat, const std::string& method) {
            const SelectionCode code = under_pole_method_code(method);
            // Conversion touches Python objects, so it must finish while the GIL is still held.
            const std::vector<SpeculumPoint> native_points = to_speculum_points(points);
            std::vector<ArcPair> matrix;
            {
                // Only native values are used inside this block. No Python object may be touched
                // until the GIL is reacquired at the block's end.
                py::gil_scoped_release release;
                matrix = under_pole_arcs_matrix(native_points, geo_lat, code);
            }
            // The lists are built after the GIL returns, since they create Python objects.
            return matrix_to_lists(matrix, native_points.size());
        },
        py::arg("points"), py::arg("geo_lat"), py::arg("method"),
        "Compute NxN matrix of (direct, converse) primary direction under-pole arcs with GIL released.");
    m.def("placidian_required_ha", &placidian_required_ha, py::arg("f"), py::arg("dsa"), py::arg("nsa"),
          "Required hour angle for temporal fraction under Placidian semi-arcs.");
    m.def("placidian_mundane_arc", &placidian_mundane_arc, py::arg("sig_f"), py::arg("prom_ha"), py::arg("prom_dsa"),
          py::arg("prom_nsa"), "Direct Placidian mundane primary direction arc in degrees [0, 360).");
    m.def(
        "compute_placidian_pair_arcs",
        [](py::handle sig, py::handle prom, const std::string& converse_mode) {
            // Both points are converted before the converse-mode code is resolved in the call
            // below.
            const SpeculumPoint s = to_speculum_point(sig);
            const SpeculumPoint p = to_speculum_point(prom);
            return arcs_to_tuple(placidian_pair_arcs(s, p, placidian_converse_code(converse_mode)));
        },
        py::arg("sig"), py::arg("prom"), py::arg("converse_mode") = "T",
        "Compute Placidian (direct, converse) primary direction arcs for a single pair.");
    m.def(
        "compute_placidian_arcs_matrix",
        [](py::handle points, const std::string& converse_mode) {
            // Resolved before the points are converted, as in the under-pole matrix binding; here
            // the code is a single char.
            const char code = placidian_converse_code(converse_mode);
            const std::vector<SpeculumPoint> native_points = to_speculum_points(points);
            std::vector<ArcPair> matrix;
            {
                py::gil_scoped_release release;
                // Same release pattern as the under-pole matrix: native_points and matrix are the
                // only values touched without the GIL.
                matrix = placidian_arcs_matrix(native_points, code);
            }
            return matrix_to_lists(matrix, native_points.size());
        },
        py::arg("points"), py::arg("converse_mode") = "T",
        "Compute NxN matrix of Placidian (direct, converse) primary direction arcs with GIL released.");
}

}  // namespace tavrin::native::module
