/*
 * Exposes to Python a point cloud held as three coordinate arrays, the records its methods return,
 * and free functions for position-angle binning, per-bin maxima, a 2D convex hull and a
 * ray-to-hull distance. Each coordinate array can be reached three ways: as an integer address, as
 * a copied list, and as a read-only numpy view sharing the cloud's memory. Projections receive the
 * observer direction and two sky axes as one braced frame. The binned pass also braces its scalar
 * options. The binned pass and the three array helpers release the interpreter lock; the plain
 * projection, hull and intersection calls keep it.
 */
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "lola/convex_hull.hpp"
#include "lola/point_cloud.hpp"
#include "lola/position_angle_bins.hpp"
#include "lola/sky_plane_projection.hpp"
#include "module/binders.hpp"
#include "module/sequence_conversion.hpp"

namespace tavrin::native::module {

namespace {

using lola::LolaPointCloud;

// Gives the column's start address as an integer. It points into storage the cloud owns, so it is
// meaningful only while that cloud exists.
std::uintptr_t address_of(const std::vector<double>& values) {
    return reinterpret_cast<std::uintptr_t>(values.data());
}

// A read-only numpy array over one coordinate array of the cloud, without a
// copy. The array's base is the cloud's Python object, so the memory lives as
// long as any view of it.
py::array coordinate_view(py::handle cloud, const std::vector<double>& values) {
    // The shape is the column length and the single stride is one double. Because a base object is
    // given, numpy keeps a reference to the cloud instead of copying the data.
    py::array_t<double> view({values.size()}, {sizeof(double)}, values.data(), cloud);
    // Clears the writeable flag through the raw array struct, so an assignment from Python raises
    // instead of changing the cloud's vector behind its const accessor.
    py::detail::array_proxy(view.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
    return view;
}

// The column accessor is a template argument, so each of the three lambdas stays captureless and
// one instantiation serves each of x, y and z.
template <const std::vector<double>& (LolaPointCloud::*Column)() const>
void def_coordinate(py::class_<LolaPointCloud>& cls, const char* data_name, const char* getter_name,
                    const char* view_name) {
    cls.def_property_readonly(data_name, [](const LolaPointCloud& c) { return address_of((c.*Column)()); });
    // Returns the column by value; the stl casters turn that copy into a new Python list on each
    // call.
    cls.def(getter_name, [](const LolaPointCloud& c) { return (c.*Column)(); });
    // Takes self as a py::object so the Python wrapper itself becomes the view's base. The cast
    // then reaches the same C++ cloud by reference, with no copy.
    cls.def_property_readonly(view_name, [](py::object self) {
        return coordinate_view(self, (self.cast<const LolaPointCloud&>().*Column)());
    });
}

}  // namespace

void bind_lola(py::module_& m) {
    py::class_<lola::SphericalCoords>(m, "SphericalCoords")
        .def_readwrite("lon_deg", &lola::SphericalCoords::lon_deg)
        .def_readwrite("lat_deg", &lola::SphericalCoords::lat_deg)
        .def_readwrite("radius_km", &lola::SphericalCoords::radius_km);

    py::class_<lola::Point2D>(m, "Point2D")
        .def(py::init([](double x, double y) { return lola::Point2D{x, y}; }))
        .def_readwrite("x", &lola::Point2D::x)
        .def_readwrite("y", &lola::Point2D::y);

    py::class_<lola::SkyPlaneProjection>(m, "SkyPlaneProjection")
        .def_readwrite("east_km", &lola::SkyPlaneProjection::east_km)
        .def_readwrite("north_km", &lola::SkyPlaneProjection::north_km)
        .def_readwrite("radius_km", &lola::SkyPlaneProjection::radius_km)
        .def_readwrite("pa_deg", &lola::SkyPlaneProjection::pa_deg);

    py::class_<lola::SkyPlanePaBinMaxima>(m, "SkyPlanePaBinMaxima")
        .def_readwrite("bin_indices", &lola::SkyPlanePaBinMaxima::bin_indices)
        .def_readwrite("bin_centers_unwrapped_deg", &lola::SkyPlanePaBinMaxima::bin_centers_unwrapped_deg)
        .def_readwrite("radii_km", &lola::SkyPlanePaBinMaxima::radii_km)
        .def_readwrite("point_indices", &lola::SkyPlanePaBinMaxima::point_indices)
        .def_readwrite("bin_count", &lola::SkyPlanePaBinMaxima::bin_count)
        .def_readwrite("admitted_source_point_count", &lola::SkyPlanePaBinMaxima::admitted_source_point_count);

    py::class_<lola::MaxPerBin>(m, "MaxPerBin")
        .def_readwrite("bins", &lola::MaxPerBin::bins)
        .def_readwrite("radii_km", &lola::MaxPerBin::radii_km)
        .def_readwrite("point_indices", &lola::MaxPerBin::point_indices);

    py::class_<LolaPointCloud> cloud(m, "LolaPointCloud");
    // Coordinates from lists or from buffers, which are read directly.
    cloud.def(py::init([](FloatSequence x, FloatSequence y, FloatSequence z) {
             // Each FloatSequence hands its values over with take(), and the cloud is built from
             // the three columns in x, y, z order. The no-argument constructor below gives an
             // empty cloud.
             return LolaPointCloud(x.values.take(), y.values.take(), z.values.take());
         }))
        .def(py::init<>())
        .def_property_readonly("size", &LolaPointCloud::size);
    // Registers x_data, get_x and x_view for the x column; the next two lines do the same for y
    // and z.
    def_coordinate<&LolaPointCloud::x>(cloud, "x_data", "get_x", "x_view");
    def_coordinate<&LolaPointCloud::y>(cloud, "y_data", "get_y", "y_view");
    def_coordinate<&LolaPointCloud::z>(cloud, "z_data", "get_z", "z_view");
    // The filters and to_spherical are bound straight from member pointers with no py::arg, so
    // Python must pass their arguments by position.
    cloud.def("filter_by_visibility", &LolaPointCloud::filter_by_visibility)
        .def("filter_by_position_angle", &LolaPointCloud::filter_by_position_angle)
        .def("filter_by_radius", &LolaPointCloud::filter_by_radius)
        .def("filter_combined", &LolaPointCloud::filter_combined)
        .def("to_spherical", &LolaPointCloud::to_spherical)
        .def(
            "project_to_sky_plane",
            [](const LolaPointCloud& self, const Vec3& observer_dir, const Vec3& sky_east, const Vec3& sky_north,
               double observer_distance_km) {
                // Braces the three vectors into one frame in the order observer direction, east,
                // north. observer_distance_km defaults to infinity when it is omitted.
                return lola::project_to_sky_plane(self, {observer_dir, sky_east, sky_north}, observer_distance_km);
            },
            py::arg("observer_dir"), py::arg("sky_east"), py::arg("sky_north"),
            py::arg("observer_distance_km") = std::numeric_limits<double>::infinity())
        // The cloud never changes after construction and the call keeps it
        // alive, so the pass runs without the interpreter lock.
        .def(
            "project_max_radius_per_pa_bin",
            [](const LolaPointCloud& self, const Vec3& observer_dir, const Vec3& sky_east, const Vec3& sky_north,
               double pa_lower_unwrapped_deg, double pa_upper_unwrapped_deg, double bin_width_deg,
               double observer_distance_km, std::optional<double> raw_radius_min_km,
               std::optional<double> raw_radius_max_km) {
                // The six scalars are braced in declaration order after the frame. A raw radius
                // bound given as None arrives as an empty std::optional.
                return lola::project_max_radius_per_pa_bin(
                    self, {observer_dir, sky_east, sky_north},
                    {pa_lower_unwrapped_deg, pa_upper_unwrapped_deg, bin_width_deg, observer_distance_km,
                     raw_radius_min_km, raw_radius_max_km});
            },
            py::arg("observer_dir"), py::arg("sky_east"), py::arg("sky_north"), py::arg("pa_lower_unwrapped_deg"),
            py::arg("pa_upper_unwrapped_deg"), py::arg("bin_width_deg"),
            py::arg("observer_distance_km") = std::numeric_limits<double>::infinity(),
            py::arg("raw_radius_min_km") = py::none(), py::arg("raw_radius_max_km") = py::none(),
            py::call_guard<py::gil_scoped_release>());

    // With call_guard, the arguments are converted to C++ before the lock is released, and the
    // result is converted after the lock is taken back. The pass itself touches no Python object.
    m.def("bin_by_position_angle", &lola::bin_by_position_angle, py::arg("pa_deg"), py::arg("target_pa_deg"),
          py::arg("bin_width_deg"), py::call_guard<py::gil_scoped_release>(),
          "Bin index of each position angle about a target angle, for bins of a given width (degrees).");
    m.def("select_max_radius_per_bin", &lola::select_max_radius_per_bin, py::arg("bin_indices"),
          py::arg("radius_km"), py::call_guard<py::gil_scoped_release>(),
          "The point of largest radius in each bin, bins in order of first appearance.");
    m.def("lexsort_by_bin_and_radius", &lola::lexsort_by_bin_and_radius, py::arg("bin_indices"),
          py::arg("radius_km"), py::call_guard<py::gil_scoped_release>(),
          "Permutation ordering points by bin, then by radius (NaN radii last within a bin).");
    // The hull and intersection functions carry no call guard and run with the lock held.
    m.def("convex_hull_2d", &lola::convex_hull_2d, py::arg("points"),
          "Convex hull of points in the sky plane, counter-clockwise from the lexicographically smallest.");
    m.def("ray_hull_intersection", &lola::ray_hull_intersection, py::arg("hull"), py::arg("position_angle_deg"),
          py::arg("fallback_radius_km"),
          "Distance from the origin to a convex hull along a position angle (degrees), or the fallback radius.");
}

}  // namespace tavrin::native::module
