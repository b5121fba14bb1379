/*
 * Exposes single-vector coordinate conversions and bulk column operations to Python. Single
 * conversions return tuples built by position_to_tuple or pair_to_tuple, and they keep the
 * interpreter lock throughout. Bulk operations take three float columns and go through
 * run_released, which checks the column lengths and then runs the operation on spans of them
 * without the lock. Their results come back as C++ vectors, so column_to_list turns them into
 * lists only once run_released has returned and the lock is held again.
 */
#include <utility>
#include <vector>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "core/bulk_vector_operations.hpp"
#include "core/coordinate_conversions.hpp"
#include "module/binders.hpp"
#include "module/result_builders.hpp"
#include "module/sequence_conversion.hpp"

namespace tavrin::native::module {

namespace {

// A new list of floats, built directly: the columns run to millions of values.
py::list column_to_list(const std::vector<double>& values) {
    // PyList_New gives a list of the final length with empty slots. The loop fills each slot
    // exactly once.
    PyObject* list = PyList_New(static_cast<Py_ssize_t>(values.size()));
    if (list == nullptr) {
        throw py::error_already_set();
    }
    // reinterpret_steal takes over the new reference. If a later float fails, the exception
    // releases the partly filled list.
    py::list out = py::reinterpret_steal<py::list>(list);
    for (std::size_t i = 0; i < values.size(); ++i) {
        PyObject* item = PyFloat_FromDouble(values[i]);
        if (item == nullptr) {
            throw py::error_already_set();
        }
        // PyList_SET_ITEM takes over item's reference without any checks. It is only valid here
        // because the list is new and this slot is still empty.
        PyList_SET_ITEM(list, static_cast<Py_ssize_t>(i), item);
    }
    return out;
}

py::tuple columns_to_tuple(const Columns& c) {
    return py::make_tuple(column_to_list(c.x), column_to_list(c.y), column_to_list(c.z));
}

// vec3_to_radec reuses this helper, so for it the lon and lat fields carry the right ascension and
// the declination.
py::tuple position_to_tuple(const SphericalPosition& p) { return triple_to_tuple(p.lon_deg, p.lat_deg, p.dist); }

py::tuple pair_to_tuple(const AnglePair& p) { return py::make_tuple(p.lon_deg, p.lat_deg); }

// Runs a bulk operation over three columns: the lengths are checked with the
// interpreter lock held, the loop runs without it.
template <typename Operation>
auto run_released(const FloatSequence& x, const FloatSequence& y, const FloatSequence& z, Operation operation) {
    // The check runs while the lock is held, so a mismatch is raised as an ordinary Python
    // exception before any work starts.
    require_same_size(x.values.size(), y.values.size(), z.values.size());
    // The lock stays released until this function returns. The operation must therefore use only
    // the spans and captured C++ values, never Python objects. x, y and z belong to the caller and
    // outlive the call, so the spans stay valid.
    py::gil_scoped_release release;
    // The result is a C++ object. It is built before the release guard is destroyed and the lock
    // comes back.
    return operation(x.values.span(), y.values.span(), z.values.span());
}

}  // namespace

void bind_coordinate_conversions(py::module_& m) {
    m.def(
        "radec_to_vec3",
        [](double ra_deg, double dec_deg, double dist) { return spherical_to_vec3(ra_deg, dec_deg, dist); },
        py::arg("ra_deg"), py::arg("dec_deg"), py::arg("dist") = 1.0,
        "Cartesian vector of a right ascension, declination (degrees) and distance.");
    // vec3_to_radec and vec3_to_lonlat call the same vec3_to_spherical and differ only in their
    // Python name and docstring.
    m.def(
        "vec3_to_radec", [](const Vec3& v) { return position_to_tuple(vec3_to_spherical(v)); }, py::arg("v"),
        "(right ascension in [0, 360), declination, distance) of a vector, degrees.");
    m.def(
        "lonlat_to_vec3",
        [](double lon_deg, double lat_deg, double dist) { return spherical_to_vec3(lon_deg, lat_deg, dist); },
        py::arg("lon_deg"), py::arg("lat_deg"), py::arg("dist") = 1.0,
        "Cartesian vector of a longitude, latitude (degrees) and distance.");
    m.def(
        "vec3_to_lonlat", [](const Vec3& v) { return position_to_tuple(vec3_to_spherical(v)); }, py::arg("v"),
        "(longitude in [0, 360), latitude, distance) of a vector, degrees.");
    m.def(
        "vec3_to_lonlat_signed", [](const Vec3& v) { return position_to_tuple(vec3_to_spherical_signed(v)); },
        py::arg("v"),
        "(longitude in (-180, 180], latitude, distance) of a vector, degrees.");
    m.def(
        "geodetic_to_cartesian_wgs84",
        [](double lon_deg, double lat_deg, double elevation_m) {
            return geodetic_to_cartesian_wgs84(lon_deg, lat_deg, elevation_m);
        },
        py::arg("lon_deg"), py::arg("lat_deg"), py::arg("elevation_m") = 0.0,
        "Earth-fixed position (km) of a WGS-84 geodetic longitude, latitude (degrees) and elevation (m).");
    m.def(
        "ecliptic_to_equatorial",
        [](double lon_deg, double lat_deg, double obliquity_deg) {
            return pair_to_tuple(ecliptic_to_equatorial(lon_deg, lat_deg, obliquity_deg));
        },
        py::arg("lon_deg"), py::arg("lat_deg"), py::arg("obliquity_deg"),
        "(right ascension in [0, 360), declination) of an ecliptic longitude and latitude for an obliquity, degrees.");
    m.def(
        "equatorial_to_ecliptic",
        [](double ra_deg, double dec_deg, double obliquity_deg) {
            return pair_to_tuple(equatorial_to_ecliptic(ra_deg, dec_deg, obliquity_deg));
        },
        py::arg("ra_deg"), py::arg("dec_deg"), py::arg("obliquity_deg"),
        "(longitude, latitude) of a right ascension and declination for an obliquity, degrees.");

    m.def(
        "normalize_vectors_bulk",
        [](const FloatSequence& x, const FloatSequence& y, const FloatSequence& z) {
            return columns_to_tuple(run_released(x, y, z, normalize_vectors_bulk));
        },
        py::arg("x"), py::arg("y"), py::arg("z"),
        "Unit vectors of three coordinate columns, as three lists.");
    m.def(
        "dot_product_bulk",
        [](const FloatSequence& x, const FloatSequence& y, const FloatSequence& z, const Vec3& reference) {
            // The lambda captures reference by reference. It is an already converted Vec3 owned by
            // the outer lambda, so it can be used without the lock.
            return column_to_list(run_released(x, y, z, [&](const auto& a, const auto& b, const auto& c) {
                return dot_product_bulk(a, b, c, reference);
            }));
        },
        py::arg("x"), py::arg("y"), py::arg("z"), py::arg("reference"),
        "Dot product of each vector of three coordinate columns with a reference vector.");
    m.def(
        "cross_product_bulk",
        [](const FloatSequence& x, const FloatSequence& y, const FloatSequence& z, const Vec3& reference) {
            return columns_to_tuple(run_released(x, y, z, [&](const auto& a, const auto& b, const auto& c) {
                return cross_product_bulk(a, b, c, reference);
            }));
        },
        py::arg("x"), py::arg("y"), py::arg("z"), py::arg("reference"),
        "Cross product of each vector of three coordinate columns with a reference vector, as three lists.");
    // The Python keyword names of this function are x_in, y_in and z_in, unlike the other bulk
    // functions.
    m.def(
        "project_onto_plane_bulk",
        [](const FloatSequence& x, const FloatSequence& y, const FloatSequence& z, const Vec3& plane_normal) {
            return columns_to_tuple(run_released(x, y, z, [&](const auto& a, const auto& b, const auto& c) {
                return project_onto_plane_bulk(a, b, c, plane_normal);
            }));
        },
        py::arg("x_in"), py::arg("y_in"), py::arg("z_in"), py::arg("plane_normal"),
        "Projections v - (v.n) n of three coordinate columns onto the plane of the normal n.");
    m.def(
        "cartesian_to_spherical_bulk",
        [](const FloatSequence& x, const FloatSequence& y, const FloatSequence& z) {
            return columns_to_tuple(run_released(x, y, z, cartesian_to_spherical_bulk));
        },
        py::arg("x"), py::arg("y"), py::arg("z"),
        "(longitudes in (-180, 180], latitudes, radii) of three coordinate columns, degrees.");
    m.def(
        "spherical_to_cartesian_bulk",
        [](const FloatSequence& lon_deg, const FloatSequence& lat_deg, const FloatSequence& radius_km) {
            // The longitude, latitude and radius columns take the x, y and z slots of
            // run_released, so their lengths are checked the same way.
            return columns_to_tuple(run_released(lon_deg, lat_deg, radius_km, spherical_to_cartesian_bulk));
        },
        py::arg("lon_deg"), py::arg("lat_deg"), py::arg("radius_km"),
        "Three coordinate columns (x, y, z) of longitudes, latitudes (degrees) and radii.");
    m.def(
        "normalize_longitude_bulk",
        [](const FloatSequence& lon_deg) {
            // There is only one column here, so no length check is made. The function releases the
            // lock itself instead of going through run_released.
            std::vector<double> out;
            {
                py::gil_scoped_release release;
                out = normalize_longitude_bulk(lon_deg.values.span());
            }
            return column_to_list(out);
        },
        py::arg("lon_deg"),
        "Longitudes reduced to [0, 360) degrees.");
}

}  // namespace tavrin::native::module
