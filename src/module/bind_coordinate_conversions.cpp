#include <string_view>
#include <utility>
#include <vector>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "core/bulk_vector_operations.hpp"
#include "core/coordinate_conversions.hpp"
#include "module/binders.hpp"
#include "module/result_builders.hpp"

namespace tavrin::native::module {

// A column argument of the bulk operations: a sequence of floats read into a
// native vector. Any sequence except str and bytes is accepted and every
// element must convert to float, as for pybind11's own sequence caster, which
// does the work except in two fast cases with identical results: a list or
// tuple of plain floats, and a one-dimensional contiguous buffer of doubles
// (a numpy float64 array, array('d')).
struct Column {
    std::vector<double> values;
};

}  // namespace tavrin::native::module

namespace pybind11::detail {

template <>
struct type_caster<tavrin::native::module::Column> {
    PYBIND11_TYPE_CASTER(tavrin::native::module::Column, const_name("Sequence[float]"));

    bool load(handle src, bool convert) {
        if (load_float_list(src) || load_double_buffer(src)) {
            return true;
        }
        list_caster<std::vector<double>, double> generic;
        if (!generic.load(src, convert)) {
            return false;
        }
        value.values = std::move(static_cast<std::vector<double>&>(generic));
        return true;
    }

private:
    // No Python code runs while the items are read, so the list cannot change.
    bool load_float_list(handle src) {
        if (!PyList_CheckExact(src.ptr()) && !PyTuple_CheckExact(src.ptr())) {
            return false;
        }
        const Py_ssize_t n = PySequence_Fast_GET_SIZE(src.ptr());
        PyObject** items = PySequence_Fast_ITEMS(src.ptr());
        std::vector<double> values(static_cast<std::size_t>(n));
        for (Py_ssize_t i = 0; i < n; ++i) {
            if (!PyFloat_CheckExact(items[i])) {
                return false;
            }
            values[static_cast<std::size_t>(i)] = PyFloat_AS_DOUBLE(items[i]);
        }
        value.values = std::move(values);
        return true;
    }

    bool load_double_buffer(handle src) {
        if (!PyObject_CheckBuffer(src.ptr()) || PyBytes_Check(src.ptr())) {
            return false;
        }
        Py_buffer view;
        if (PyObject_GetBuffer(src.ptr(), &view, PyBUF_FORMAT | PyBUF_C_CONTIGUOUS) != 0) {
            PyErr_Clear();
            return false;
        }
        const bool doubles = view.ndim == 1 && view.itemsize == sizeof(double) && view.format != nullptr &&
                             (std::string_view(view.format) == "d" || std::string_view(view.format) == "<d" ||
                              std::string_view(view.format) == "@d" || std::string_view(view.format) == "=d");
        if (doubles) {
            const auto* data = static_cast<const double*>(view.buf);
            value.values.assign(data, data + view.shape[0]);
        }
        PyBuffer_Release(&view);
        return doubles;
    }
};

}  // namespace pybind11::detail

namespace tavrin::native::module {

namespace {

// A new list of floats, built directly: the columns run to millions of values.
py::list column_to_list(const std::vector<double>& values) {
    PyObject* list = PyList_New(static_cast<Py_ssize_t>(values.size()));
    if (list == nullptr) {
        throw py::error_already_set();
    }
    py::list out = py::reinterpret_steal<py::list>(list);
    for (std::size_t i = 0; i < values.size(); ++i) {
        PyObject* item = PyFloat_FromDouble(values[i]);
        if (item == nullptr) {
            throw py::error_already_set();
        }
        PyList_SET_ITEM(list, static_cast<Py_ssize_t>(i), item);
    }
    return out;
}

py::tuple columns_to_tuple(const Columns& c) {
    return py::make_tuple(column_to_list(c.x), column_to_list(c.y), column_to_list(c.z));
}

py::tuple position_to_tuple(const SphericalPosition& p) { return triple_to_tuple(p.lon_deg, p.lat_deg, p.dist); }

py::tuple pair_to_tuple(const AnglePair& p) { return py::make_tuple(p.lon_deg, p.lat_deg); }

// Runs a bulk operation over three columns: the lengths are checked with the
// interpreter lock held, the loop runs without it.
template <typename Operation>
auto run_released(const Column& x, const Column& y, const Column& z, Operation operation) {
    require_same_size(x.values.size(), y.values.size(), z.values.size());
    py::gil_scoped_release release;
    return operation(x.values, y.values, z.values);
}

}  // namespace

void bind_coordinate_conversions(py::module_& m) {
    m.def(
        "radec_to_vec3",
        [](double ra_deg, double dec_deg, double dist) { return spherical_to_vec3(ra_deg, dec_deg, dist); },
        py::arg("ra_deg"), py::arg("dec_deg"), py::arg("dist") = 1.0);
    m.def(
        "vec3_to_radec", [](const Vec3& v) { return position_to_tuple(vec3_to_spherical(v)); }, py::arg("v"));
    m.def(
        "lonlat_to_vec3",
        [](double lon_deg, double lat_deg, double dist) { return spherical_to_vec3(lon_deg, lat_deg, dist); },
        py::arg("lon_deg"), py::arg("lat_deg"), py::arg("dist") = 1.0);
    m.def(
        "vec3_to_lonlat", [](const Vec3& v) { return position_to_tuple(vec3_to_spherical(v)); }, py::arg("v"));
    m.def(
        "vec3_to_lonlat_signed", [](const Vec3& v) { return position_to_tuple(vec3_to_spherical_signed(v)); },
        py::arg("v"));
    m.def(
        "geodetic_to_cartesian_wgs84",
        [](double lon_deg, double lat_deg, double elevation_m) {
            return geodetic_to_cartesian_wgs84(lon_deg, lat_deg, elevation_m);
        },
        py::arg("lon_deg"), py::arg("lat_deg"), py::arg("elevation_m") = 0.0);
    m.def(
        "ecliptic_to_equatorial",
        [](double lon_deg, double lat_deg, double obliquity_deg) {
            return pair_to_tuple(ecliptic_to_equatorial(lon_deg, lat_deg, obliquity_deg));
        },
        py::arg("lon_deg"), py::arg("lat_deg"), py::arg("obliquity_deg"));
    m.def(
        "equatorial_to_ecliptic",
        [](double ra_deg, double dec_deg, double obliquity_deg) {
            return pair_to_tuple(equatorial_to_ecliptic(ra_deg, dec_deg, obliquity_deg));
        },
        py::arg("ra_deg"), py::arg("dec_deg"), py::arg("obliquity_deg"));

    m.def(
        "normalize_vectors_bulk",
        [](const Column& x, const Column& y, const Column& z) {
            return columns_to_tuple(run_released(x, y, z, normalize_vectors_bulk));
        },
        py::arg("x"), py::arg("y"), py::arg("z"));
    m.def(
        "dot_product_bulk",
        [](const Column& x, const Column& y, const Column& z, const Vec3& reference) {
            return column_to_list(run_released(x, y, z, [&](const auto& a, const auto& b, const auto& c) {
                return dot_product_bulk(a, b, c, reference);
            }));
        },
        py::arg("x"), py::arg("y"), py::arg("z"), py::arg("reference"));
    m.def(
        "cross_product_bulk",
        [](const Column& x, const Column& y, const Column& z, const Vec3& reference) {
            return columns_to_tuple(run_released(x, y, z, [&](const auto& a, const auto& b, const auto& c) {
                return cross_product_bulk(a, b, c, reference);
            }));
        },
        py::arg("x"), py::arg("y"), py::arg("z"), py::arg("reference"));
    m.def(
        "project_onto_plane_bulk",
        [](const Column& x, const Column& y, const Column& z, const Vec3& plane_normal) {
            return columns_to_tuple(run_released(x, y, z, [&](const auto& a, const auto& b, const auto& c) {
                return project_onto_plane_bulk(a, b, c, plane_normal);
            }));
        },
        py::arg("x_in"), py::arg("y_in"), py::arg("z_in"), py::arg("plane_normal"));
    m.def(
        "cartesian_to_spherical_bulk",
        [](const Column& x, const Column& y, const Column& z) {
            return columns_to_tuple(run_released(x, y, z, cartesian_to_spherical_bulk));
        },
        py::arg("x"), py::arg("y"), py::arg("z"));
    m.def(
        "spherical_to_cartesian_bulk",
        [](const Column& lon_deg, const Column& lat_deg, const Column& radius_km) {
            return columns_to_tuple(run_released(lon_deg, lat_deg, radius_km, spherical_to_cartesian_bulk));
        },
        py::arg("lon_deg"), py::arg("lat_deg"), py::arg("radius_km"));
    m.def(
        "normalize_longitude_bulk",
        [](const Column& lon_deg) {
            std::vector<double> out;
            {
                py::gil_scoped_release release;
                out = normalize_longitude_bulk(lon_deg.values);
            }
            return column_to_list(out);
        },
        py::arg("lon_deg"));
}

}  // namespace tavrin::native::module
