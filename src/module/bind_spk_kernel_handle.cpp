/*
 * Exposes NativeSpkKernelHandle, shared through std::shared_ptr, together with two free functions
 * that open a kernel or read one segment evaluator straight from a file. Every position method
 * names a segment by (start_i, end_i, data_type) and gets it through load_segment_evaluator. The
 * single-segment methods release the lock around that call. The batch methods first parse every
 * Python spec or request with the lock held, then evaluate them all in one released block, and
 * finally build the output lists with the lock taken again. A malformed item therefore raises
 * before any segment is touched.
 */
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <pybind11/pybind11.h>

#include "evaluators/spk_segment_evaluator.hpp"
#include "kernels/segment_cache_limit.hpp"
#include "kernels/spk_kernel_handle.hpp"
#include "kernels/spk_segment_loading.hpp"
#include "module/binders.hpp"
#include "module/daf_catalog_dict.hpp"
#include "module/result_builders.hpp"

namespace tavrin::native::module {

namespace {

using Handle = NativeSpkKernelHandle;
using HandlePtr = std::shared_ptr<Handle>;

// A parsed batch request: the segment key and a date split into two parts, jd plus jd2, with jd2
// set to 0.0 when the request is a 4-tuple.
struct PositionRequest {
    SegmentKey key;
    double jd = 0.0;
    double jd2 = 0.0;
};

// Raises a cast error for anything that does not convert to a 64-bit integer.
std::int64_t item_to_int(py::handle item) { return py::cast<std::int64_t>(item); }

// Specs and requests are read in full, with the lock held, before anything
// is evaluated.
std::vector<SegmentKey> specs_from_python(const py::iterable& specs) {
    std::vector<SegmentKey> keys;
    for (py::handle item : specs) {
        // Items are not type-checked, so any iterable of three integers converts through tuple().
        const py::tuple spec(py::reinterpret_borrow<py::object>(item));
        // Exactly three fields are allowed; a kernel index would be meaningless because the handle
        // is a single kernel.
        if (spec.size() != 3) {
            throw std::runtime_error("segment spec must be a 3-tuple of (start_i, end_i, data_type)");
        }
        keys.push_back({item_to_int(spec[0]), item_to_int(spec[1]), item_to_int(spec[2])});
    }
    return keys;
}

std::vector<PositionRequest> requests_from_python(const py::iterable& requests) {
    std::vector<PositionRequest> out;
    for (py::handle item : requests) {
        const py::tuple request(py::reinterpret_borrow<py::object>(item));
        if (request.size() != 4 && request.size() != 5) {
            throw std::runtime_error(
                "segment request must be a 4-tuple of (start_i, end_i, data_type, jd) or 5-tuple of (start_i, "
                "end_i, data_type, jd, jd2)");
        }
        PositionRequest r;
        // The first three fields form the key; for example (1, 500, 2, 2451545.0) becomes key {1,
        // 500, 2} at jd 2451545.0 with jd2 0.0.
        r.key = {item_to_int(request[0]), item_to_int(request[1]), item_to_int(request[2])};
        r.jd = py::cast<double>(request[3]);
        r.jd2 = request.size() == 5 ? py::cast<double>(request[4]) : 0.0;
        // The output keeps input order, so result i always answers request i, repeated keys
        // included.
        out.push_back(r);
    }
    return out;
}

}  // namespace

void bind_spk_kernel_handle(py::module_& m) {
    py::class_<Handle, HandlePtr>(m, "NativeSpkKernelHandle")
        .def("catalog", [](const Handle& self) { return daf_catalog_to_dict(self.catalog()); })
        .def(
            "load_segment_evaluator",
            [](Handle& self, std::int64_t start_i, std::int64_t end_i, std::int64_t data_type) {
                // The returned evaluator is converted to Python after the lambda returns, when the
                // destructor of release has already taken the lock back.
                py::gil_scoped_release release;
                return self.load_segment_evaluator({start_i, end_i, data_type});
            },
            py::arg("start_i"), py::arg("end_i"), py::arg("data_type"))
        .def(
            "segment_position",
            [](Handle& self, std::int64_t start_i, std::int64_t end_i, std::int64_t data_type, double jd,
               double jd2) {
                // p is declared outside the released block so that it survives it; vec3_to_list
                // needs the lock.
                Vec3 p;
                {
                    py::gil_scoped_release release;
                    p = self.load_segment_evaluator({start_i, end_i, data_type})->position(jd, jd2);
                }
                return vec3_to_list(p);
            },
            py::arg("start_i"), py::arg("end_i"), py::arg("data_type"), py::arg("jd"), py::arg("jd2") = 0.0)
        .def(
            "segment_position_and_velocity",
            [](Handle& self, std::int64_t start_i, std::int64_t end_i, std::int64_t data_type, double jd,
               double jd2) {
                Vec3 p;
                Vec3 v;
                {
                    py::gil_scoped_release release;
                    // position_and_velocity writes into p and v through its reference parameters.
                    self.load_segment_evaluator({start_i, end_i, data_type})->position_and_velocity(jd, jd2, p, v);
                }
                return py::make_tuple(vec3_to_list(p), vec3_to_list(v));
            },
            py::arg("start_i"), py::arg("end_i"), py::arg("data_type"), py::arg("jd"), py::arg("jd2") = 0.0)
        .def(
            "batch_segment_position_and_velocity",
            [](Handle& self, const py::iterable& specs, double jd, double jd2) {
                // Parsing comes first, so one bad spec fails the whole call before any evaluation.
                const std::vector<SegmentKey> keys = specs_from_python(specs);
                // The vector is sized to the key count so that slot i lines up with key i; every
                // key is evaluated at the same jd and jd2.
                std::vector<std::pair<Vec3, Vec3>> states(keys.size());
                {
                    py::gil_scoped_release release;
                    for (std::size_t i = 0; i < keys.size(); ++i) {
                        // If an evaluation throws, the exception leaves the block and the release
                        // destructor retakes the lock; no partial list is returned.
                        self.load_segment_evaluator(keys[i])->position_and_velocity(jd, jd2, states[i].first,
                                                                                    states[i].second);
                    }
                }
                py::list out(states.size());
                for (std::size_t i = 0; i < states.size(); ++i) {
                    // Each element is a pair of [x, y, z] lists: position first, velocity second.
                    out[i] = py::make_tuple(vec3_to_list(states[i].first), vec3_to_list(states[i].second));
                }
                return out;
            },
            py::arg("specs"), py::arg("jd"), py::arg("jd2") = 0.0)
        .def("batch_segment_position_requests",
             [](Handle& self, const py::iterable& requests) {
                 // Unlike the batch above, each request carries its own key and its own two-part
                 // date.
                 const std::vector<PositionRequest> parsed = requests_from_python(requests);
                 std::vector<Vec3> positions(parsed.size());
                 {
                     py::gil_scoped_release release;
                     for (std::size_t i = 0; i < parsed.size(); ++i) {
                         positions[i] = self.load_segment_evaluator(parsed[i].key)->position(parsed[i].jd,
                                                                                             parsed[i].jd2);
                     }
                 }
                 py::list out(positions.size());
                 for (std::size_t i = 0; i < positions.size(); ++i) {
                     out[i] = vec3_to_list(positions[i]);
                 }
                 return out;
             })
        .def("close", &Handle::close, py::call_guard<py::gil_scoped_release>())
        .def("segment_cache_size", &Handle::segment_cache_size, py::call_guard<py::gil_scoped_release>())
        .def("segment_cache_limit", &Handle::segment_cache_limit);

    m.def(
        "open_spk_kernel",
        [](const std::string& path) {
            // The environment is read with the lock held: Python code may be
            // changing os.environ in another thread.
            const std::uint64_t limit = segment_cache_limit_from_environment();
            // Only the open itself runs without the lock; the handle is wrapped for Python after
            // the lambda returns, once the lock is held again.
            py::gil_scoped_release release;
            return Handle::open(path, limit);
        },
        py::arg("path"),
        "Opens an SPK kernel for segment positions and evaluators.");
    m.def(
        "load_spk_segment_evaluator",
        [](const std::string& path, std::int64_t start_i, std::int64_t end_i, bool little_endian,
           std::int64_t data_type) {
            // No handle is involved: the file is read at each call with the lock released by the
            // call_guard, after path has already been converted.
            return load_spk_segment_evaluator(path, start_i, end_i, little_endian, data_type);
        },
        py::arg("path"), py::arg("start_i"), py::arg("end_i"), py::arg("little_endian"), py::arg("data_type"),
        py::call_guard<py::gil_scoped_release>(),
        "A segment evaluator read from the words start_i to end_i of an SPK file.");
}

}  // namespace tavrin::native::module
