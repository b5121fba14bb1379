/*
 * Exposes the planetary evaluator to Python: it is built from one SPK kernel handle or a list of
 * them. Each evaluation turns Python segment specs and per-body spec dicts into native route and
 * body spec vectors and packs the epoch, obliquity and rotation matrix into a Frame. It then runs
 * the native evaluation with the interpreter lock released and turns the resulting BodyRecords
 * into a list of tuples. Every Python object is read before the lock is released, because no
 * Python object may be touched while it is free.
 */
#include <memory>
#include <string>
#include <vector>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "evaluators/planetary_evaluator.hpp"
#include "module/binders.hpp"
#include "module/sequence_conversion.hpp"

namespace tavrin::native::module {

namespace {

using Evaluator = NativePlanetaryEvaluator;

// (start_i, end_i, data_type) names a segment of kernel 0;
// (start_i, end_i, data_type, kernel_index) one of any kernel.
Evaluator::Spec spec_from_python(py::handle item, const char* message) {
    // A tuple is borrowed as it is; any other object goes through Python's tuple(), so a list such
    // as [10, 20, 2] is accepted too, and a non-iterable raises there.
    const py::tuple spec = py::isinstance<py::tuple>(item) ? py::reinterpret_borrow<py::tuple>(item)
                                                            : py::tuple(py::reinterpret_borrow<py::object>(item));
    // A wrong length raises std::runtime_error, which pybind11 turns into RuntimeError carrying
    // the caller's message.
    if (spec.size() != 3 && spec.size() != 4) {
        throw std::runtime_error(message);
    }
    // Example: (10, 20, 2) becomes key {10, 20, 2} on kernel 0, and (10, 20, 2, 1) becomes the
    // same key on kernel 1; a non-integer element fails in py::cast.
    return {{py::cast<std::int64_t>(spec[0]), py::cast<std::int64_t>(spec[1]), py::cast<std::int64_t>(spec[2])},
            spec.size() == 4 ? py::cast<std::int64_t>(spec[3]) : 0};
}

// The routes keep the order of the iterable; no key is deduplicated.
Evaluator::RouteSpecs routes_from_python(const py::iterable& public_specs) {
    Evaluator::RouteSpecs out;
    for (py::handle item : public_specs) {
        out.push_back(spec_from_python(item, "public segment spec must be a 3-tuple or a 4-tuple with a kernel index"));
    }
    return out;
}

Evaluator::BodySpecs body_specs_from_python(const py::dict& body_specs) {
    Evaluator::BodySpecs out;
    // Entries follow the dict's iteration order, each pairing the key (cast to std::string, so
    // only str keys convert) with its own list of specs.
    for (const auto& [name, specs] : body_specs) {
        std::vector<Evaluator::Spec> keys;
        for (py::handle item : py::reinterpret_borrow<py::iterable>(specs)) {
            keys.push_back(
                spec_from_python(item, "body segment spec must be a 3-tuple or a 4-tuple with a kernel index"));
        }
        out.emplace_back(py::cast<std::string>(name), std::move(keys));
    }
    return out;
}

py::list records_to_python(const std::vector<Evaluator::BodyRecord>& records) {
    py::list out(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Evaluator::BodyRecord& r = records[i];
        // Tuple order is name, longitude, latitude, distance, speed, retrograde, one tuple per
        // record in the order the evaluator returned them.
        out[i] = py::make_tuple(r.name, r.longitude, r.latitude, r.distance, r.speed, r.retrograde);
    }
    return out;
}

}  // namespace

void bind_planetary_evaluator(py::module_& m) {
    py::class_<Evaluator, std::shared_ptr<Evaluator>>(m, "NativePlanetaryEvaluator")
        .def(py::init([](std::shared_ptr<NativeSpkKernelHandle> kernel) {
                 return std::make_shared<Evaluator>(std::move(kernel));
             }),
             py::arg("kernel").none(true))
        .def(py::init([](std::vector<std::shared_ptr<NativeSpkKernelHandle>> kernels) {
                 return std::make_shared<Evaluator>(std::move(kernels));
             }),
             py::arg("kernels"))
        .def(
            "evaluate_all_planets_apparent_geocentric_ecliptic",
            [](Evaluator& self, const std::vector<std::string>& bodies, const py::iterable& public_specs,
               const py::dict& body_specs, double epoch_tdb, double obliquity_deg, const py::object& rotation) {
                // All three conversions run with the lock held, so a malformed spec or rotation
                // raises before any ephemeris work starts.
                const Evaluator::RouteSpecs routes = routes_from_python(public_specs);
                const Evaluator::BodySpecs specs = body_specs_from_python(body_specs);
                const Evaluator::Frame frame{epoch_tdb, obliquity_deg, sequence_to_mat3(rotation)};
                std::vector<Evaluator::BodyRecord> records;
                {
                    // The lock is free only for the native call; records_to_python needs it again,
                    // which is why the records vector lives outside this block.
                    py::gil_scoped_release release;
                    records = self.evaluate_geocentric_ecliptic(bodies, routes, specs, frame);
                }
                return records_to_python(records);
            },
            py::arg("bodies"), py::arg("public_specs"), py::arg("body_specs"), py::arg("epoch_tdb"),
            py::arg("obliquity_deg"), py::arg("rotation_matrix"))
        .def(
            "evaluate_all_planets_apparent_with_speed",
            [](Evaluator& self, const std::vector<std::string>& bodies, const py::iterable& public_specs,
               const py::dict& body_specs, double epoch_tdb, double obliquity_deg, const py::object& rotation,
               double rate_step_days, double minus_epoch, double minus_obliquity, const py::object& minus_rotation,
               double plus_epoch, double plus_obliquity, const py::object& plus_rotation) {
                // Same parsing as the plain evaluation, plus two extra frames; none of the frames
                // or rate_step_days is checked here.
                const Evaluator::RouteSpecs routes = routes_from_python(public_specs);
                const Evaluator::BodySpecs specs = body_specs_from_python(body_specs);
                const Evaluator::Frame frame{epoch_tdb, obliquity_deg, sequence_to_mat3(rotation)};
                const Evaluator::Frame minus{minus_epoch, minus_obliquity, sequence_to_mat3(minus_rotation)};
                const Evaluator::Frame plus{plus_epoch, plus_obliquity, sequence_to_mat3(plus_rotation)};
                std::vector<Evaluator::BodyRecord> records;
                {
                    py::gil_scoped_release release;
                    // The centre frame and the minus and plus frames go to evaluate_with_speed
                    // together with rate_step_days, exactly as Python supplied them.
                    records = self.evaluate_with_speed(bodies, routes, specs, frame, rate_step_days, minus, plus);
                }
                return records_to_python(records);
            },
            py::arg("bodies"), py::arg("public_specs"), py::arg("body_specs"), py::arg("epoch_tdb"),
            py::arg("obliquity_deg"), py::arg("rotation_matrix"), py::arg("rate_step_days"),
            py::arg("rate_minus_epoch_tdb"), py::arg("rate_minus_obliquity_deg"),
            py::arg("rate_minus_rotation_matrix"), py::arg("rate_plus_epoch_tdb"), py::arg("rate_plus_obliquity_deg"),
            py::arg("rate_plus_rotation_matrix"));
}

}  // namespace tavrin::native::module
