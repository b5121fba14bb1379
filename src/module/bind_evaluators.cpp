/*
 * Exposes the IEvaluator hierarchy to Python with std::shared_ptr holders, so the same native
 * evaluator can be composed into others and handed to the eclipse and visibility searches. The
 * base evaluate and evaluate_batch release the interpreter lock for the native call, then build
 * Python lists of six doubles per epoch. Constructors that take coefficient or state arrays
 * receive them as FloatSequence and move the buffers in with take(). Composite evaluators accept
 * None operands and leave the refusal to their constructors. SpkSegmentEvaluator gets no
 * constructor here, only methods that read its Chebyshev layout back out, reshaped by
 * records_to_tuples.
 */
#include <array>
#include <cstdint>
#include <memory>
#include <tuple>
#include <vector>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "core/vec3.hpp"
#include "evaluators/chebyshev_evaluator.hpp"
#include "evaluators/evaluator.hpp"
#include "evaluators/fixed_star_evaluator.hpp"
#include "evaluators/negate_evaluator.hpp"
#include "evaluators/piecewise_evaluator.hpp"
#include "evaluators/relative_evaluator.hpp"
#include "evaluators/spk_segment_evaluator.hpp"
#include "evaluators/sum_evaluator.hpp"
#include "evaluators/topocentric_evaluator.hpp"
#include "evaluators/tt_to_tdb_evaluator.hpp"
#include "evaluators/type13_evaluator.hpp"
#include "module/binders.hpp"
#include "module/collector_pause.hpp"
#include "module/result_builders.hpp"
#include "module/sequence_conversion.hpp"

namespace tavrin::native::module {

namespace {

using EvaluatorRef = std::shared_ptr<IEvaluator>;

// Records of ascending coefficients (record-major, then component, then
// coefficient) as nested tuples: records of components of coefficients.
py::tuple records_to_tuples(const std::vector<double>& flat, std::size_t records, std::size_t components,
                            std::size_t coefficients) {
    // flat must hold at least records * components * coefficients values, read in order through
    // next. For example, 2 records, 3 components and 4 coefficients consume 24 doubles.
    py::tuple out(records);
    const double* next = flat.data();
    for (std::size_t r = 0; r < records; ++r) {
        py::tuple record(components);
        for (std::size_t c = 0; c < components; ++c) {
            py::tuple series(coefficients);
            for (std::size_t k = 0; k < coefficients; ++k) {
                series[k] = py::float_(*next++);
            }
            record[c] = std::move(series);
        }
        out[r] = std::move(record);
    }
    return out;
}

}  // namespace

void bind_evaluators(py::module_& m) {
    // The shared_ptr holder lets Python-held evaluators be shared with composites and searches
    // without copying.
    py::class_<IEvaluator, EvaluatorRef>(m, "IEvaluator")
        .def(
            "evaluate",
            [](IEvaluator& self, double epoch) {
                // Six doubles are filled per epoch by the native evaluate call.
                std::vector<double> state(6);
                {
                    py::gil_scoped_release release;
                    self.evaluate(epoch, state.data());
                }
                return doubles_to_list(state);
            },
            py::arg("epoch"))
        .def(
            "evaluate_batch",
            [](IEvaluator& self, const FloatSequence& epochs) {
                const DoubleRun& run = epochs.values;
                // The buffer holds six values per epoch, row after row. For example, 10 epochs
                // need 60 doubles.
                std::vector<double> states(6 * run.size());
                {
                    py::gil_scoped_release release;
                    self.evaluate_batch(run.data(), run.size(), states.data());
                }
                // The pause object is scoped to the building of the result lists and ends when the
                // lambda returns.
                const CollectorPause pause;
                // Splits the flat buffer into run.size() lists of 6 values each.
                return rows_to_lists(states.data(), run.size(), 6);
            },
            py::arg("epochs"));

    // Composites take their operands as possibly-None references so that a
    // missing operand is refused by the evaluator itself with its own message.
    py::class_<TtToTdbEvaluator, IEvaluator, std::shared_ptr<TtToTdbEvaluator>>(m, "TtToTdbEvaluator")
        .def(py::init<EvaluatorRef>(), py::arg("raw_tdb_evaluator").none(true))
        .def_static("convert", &TtToTdbEvaluator::convert, py::arg("jd_tt"));

    py::class_<ChebyshevEvaluator, IEvaluator, std::shared_ptr<ChebyshevEvaluator>>(m, "ChebyshevEvaluator")
        .def(py::init([](double init, double intlen, std::int64_t record_count, std::int64_t component_count,
                         std::int64_t coefficient_count, FloatSequence coefficients) {
                 // take() moves the coefficient buffer into the evaluator instead of copying it.
                 // The counts are passed as given.
                 return std::make_shared<ChebyshevEvaluator>(init, intlen, record_count, component_count,
                                                             coefficient_count, coefficients.values.take());
             }),
             py::arg("init"), py::arg("intlen"), py::arg("record_count"), py::arg("component_count"),
             py::arg("coefficient_count"), py::arg("coefficients"));

    py::class_<SpkSegmentEvaluator, IEvaluator, std::shared_ptr<SpkSegmentEvaluator>>(m, "SpkSegmentEvaluator")
        .def("chebyshev_metadata",
             [](const SpkSegmentEvaluator& self) {
                 // The tuple order is (init, intlen, record_count, component_count,
                 // coefficient_count).
                 const SpkSegmentEvaluator::ChebyshevMetadata meta = self.chebyshev_metadata();
                 return py::make_tuple(meta.init, meta.intlen, meta.record_count, meta.component_count,
                                       meta.coefficient_count);
             })
        .def(
            "chebyshev_records",
            [](const SpkSegmentEvaluator& self, std::int64_t first, std::int64_t count) {
                // Fetches count records starting at first. They are reshaped with the segment's
                // own component and coefficient counts, so count must match what chebyshev_records
                // returned.
                const std::vector<double> flat = self.chebyshev_records(first, count);
                const SpkSegmentEvaluator::ChebyshevMetadata meta = self.chebyshev_metadata();
                return records_to_tuples(flat, static_cast<std::size_t>(count),
                                         static_cast<std::size_t>(meta.component_count),
                                         static_cast<std::size_t>(meta.coefficient_count));
            },
            py::arg("first"), py::arg("count") = 1)
        .def(
            "position",
            [](const SpkSegmentEvaluator& self, double jd, double jd2) {
                Vec3 position;
                {
                    // Only the position computation runs without the lock. The list is built
                    // afterwards.
                    py::gil_scoped_release release;
                    position = self.position(jd, jd2);
                }
                return vec3_to_list(position);
            },
            py::arg("jd"), py::arg("jd2") = 0.0)
        .def(
            "position_and_velocity",
            [](const SpkSegmentEvaluator& self, double jd, double jd2) {
                Vec3 position;
                Vec3 velocity;
                {
                    py::gil_scoped_release release;
                    // Both vectors are filled through out-parameters in a single native call.
                    self.position_and_velocity(jd, jd2, position, velocity);
                }
                return py::make_tuple(vec3_to_list(position), vec3_to_list(velocity));
            },
            py::arg("jd"), py::arg("jd2") = 0.0);

    // The class object is kept in a variable so it can be registered under a second name below.
    py::class_<Type13Evaluator, IEvaluator, std::shared_ptr<Type13Evaluator>> type13(m, "Type13Evaluator");
    type13.def(py::init([](FloatSequence epochs, FloatSequence states, std::int64_t window) {
                   return std::make_shared<Type13Evaluator>(epochs.values.take(), states.values.take(), window);
               }),
               py::arg("epochs"),
               py::arg("states"), py::arg("window"));
    // LagrangeEvaluator is the same Python type as Type13Evaluator, not a subclass, so isinstance
    // checks succeed with either name.
    m.attr("LagrangeEvaluator") = type13;

    py::class_<RelativeEvaluator, IEvaluator, std::shared_ptr<RelativeEvaluator>>(m, "RelativeEvaluator")
        .def(py::init<EvaluatorRef, EvaluatorRef>(), py::arg("target").none(true), py::arg("observer").none(true));

    py::class_<SumEvaluator, IEvaluator, std::shared_ptr<SumEvaluator>>(m, "SumEvaluator")
        .def(py::init<EvaluatorRef, EvaluatorRef>(), py::arg("first").none(true), py::arg("second").none(true));

    // Pieces are tried in list order, so overlapping spans resolve to the earlier piece.
    py::class_<PiecewiseEvaluator, IEvaluator, std::shared_ptr<PiecewiseEvaluator>>(
        m, "PiecewiseEvaluator",
        "The state from the first piece (start, end, evaluator), in the order given, whose span of Julian dates "
        "holds the epoch.")
        .def(py::init([](const std::vector<std::tuple<double, double, EvaluatorRef>>& pieces) {
                 // Each Python tuple becomes a Piece, keeping the given order, which the
                 // first-match rule depends on.
                 std::vector<PiecewiseEvaluator::Piece> converted;
                 converted.reserve(pieces.size());
                 for (const auto& [start, end, evaluator] : pieces) {
                     converted.push_back({start, end, evaluator});
                 }
                 return std::make_shared<PiecewiseEvaluator>(std::move(converted));
             }),
             py::arg("pieces"));

    py::class_<NegateEvaluator, IEvaluator, std::shared_ptr<NegateEvaluator>>(m, "NegateEvaluator")
        .def(py::init<EvaluatorRef>(), py::arg("source").none(true));

    // The source may be None. Latitude, longitude and elevation are passed through unchanged.
    py::class_<TopocentricEvaluator, IEvaluator, std::shared_ptr<TopocentricEvaluator>>(m, "TopocentricEvaluator")
        .def(py::init<EvaluatorRef, double, double, double>(), py::arg("source").none(true), py::arg("latitude"),
             py::arg("longitude"), py::arg("elevation"));

    // Six catalogue values go straight to the constructor, with no conversion here.
    py::class_<FixedStarEvaluator, IEvaluator, std::shared_ptr<FixedStarEvaluator>>(m, "FixedStarEvaluator")
        .def(py::init<double, double, double, double, double, double>(), py::arg("ra_deg"), py::arg("dec_deg"),
             py::arg("pmra_mas"), py::arg("pmdec_mas"), py::arg("parallax"), py::arg("rv"));
}

}  // namespace tavrin::native::module
