/*
 * Exposes an opened orientation kernel to Python through a handle with shared ownership. Python
 * can read its catalogue as a dictionary, the coverage of a frame class, and the Euler angles and
 * rotation matrix at a TDB Julian day, and can call close and the cache-size query. Opening,
 * evaluation and the two maintenance calls run with the interpreter lock released. Each evaluation
 * stores its result in a local inside the released block and builds Python tuples only after the
 * lock is back. The frame class argument defaults to kDefaultPckFrameClassId wherever it appears.
 */
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include <pybind11/pybind11.h>

#include "core/mat3.hpp"
#include "kernels/pck_kernel_handle.hpp"
#include "module/binders.hpp"
#include "module/result_builders.hpp"

namespace tavrin::native::module {

namespace {

// The catalogue as kept by the handle: header values and one summary per
// segment with its 7-number descriptor. The SPK dictionary's record-chain
// keys (fward, bward, free) are not part of it.
py::dict pck_catalog_to_dict(const NativePckKernelHandle& handle) {
    // The header and segment list are read by reference from the handle; the dictionary holds
    // Python values built from them here.
    const PckCatalogHeader& header = handle.catalog();
    const auto& segments = handle.segments();
    py::dict out;
    out["locidw"] = py::str(header.locidw);
    out["locfmt"] = py::str(header.locfmt);
    out["nd"] = py::int_(header.nd);
    out["ni"] = py::int_(header.ni);
    out["little_endian"] = py::bool_(header.little_endian);
    // The list is created at full length, and each slot is assigned by index.
    py::list summaries(segments.size());
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const PckSegment& s = segments[i];
        py::dict entry;
        // The segment name goes out as bytes, with no text decoding.
        entry["name"] = py::bytes(s.name);
        entry["descriptor"] = py::make_tuple(s.start_et, s.end_et, s.frame_class_id, s.frame, s.data_type,
                                             s.start_i, s.end_i);
        summaries[i] = std::move(entry);
    }
    out["summaries"] = std::move(summaries);
    return out;
}

}  // namespace

void bind_pck_kernel_handle(py::module_& m) {
    using Handle = NativePckKernelHandle;
    py::class_<Handle, std::shared_ptr<Handle>>(m, "NativePckKernelHandle")
        .def("catalog", [](const Handle& self) { return pck_catalog_to_dict(self); })
        .def(
            "coverage",
            [](const Handle& self, std::int64_t frame_class_id) {
                const auto [start, end] = self.coverage(frame_class_id);
                return py::make_tuple(start, end);
            },
            py::arg("frame_class_id") = kDefaultPckFrameClassId)
        .def(
            "euler_angles",
            [](Handle& self, double jd_tdb, std::int64_t frame_class_id) {
                std::array<double, 3> angles;
                {
                    py::gil_scoped_release release;
                    angles = self.euler_angles(jd_tdb, frame_class_id);
                }
                return triple_to_tuple(angles[0], angles[1], angles[2]);
            },
            py::arg("jd_tdb"), py::arg("frame_class_id") = kDefaultPckFrameClassId)
        .def(
            "rotation_matrix",
            [](Handle& self, double jd_tdb, std::int64_t frame_class_id) {
                Mat3 matrix;
                {
                    py::gil_scoped_release release;
                    matrix = self.rotation_matrix(jd_tdb, frame_class_id);
                }
                // The nine entries of the flat array are grouped three at a time in storage order,
                // so e[0..2] becomes the first inner tuple.
                const auto& e = matrix.m;
                return py::make_tuple(triple_to_tuple(e[0], e[1], e[2]), triple_to_tuple(e[3], e[4], e[5]),
                                      triple_to_tuple(e[6], e[7], e[8]));
            },
            py::arg("jd_tdb"), py::arg("frame_class_id") = kDefaultPckFrameClassId)
        .def("close", &Handle::close, py::call_guard<py::gil_scoped_release>())
        .def("segment_cache_size", &Handle::segment_cache_size, py::call_guard<py::gil_scoped_release>());

    m.def(
        "open_pck_kernel",
        [](const std::string& path) {
            // The handle is built without the lock and returned as a shared_ptr, so Python shares
            // ownership through the holder type declared above.
            std::shared_ptr<Handle> handle;
            {
                py::gil_scoped_release release;
                handle = Handle::open(path);
            }
            return handle;
        },
        py::arg("path"),
        "Opens a binary PCK kernel for orientation angles.");
}

}  // namespace tavrin::native::module
