/*
 * Exposes evaluation of Chebyshev coefficient records to Python, always with the coefficients in
 * descending order. A record holds R component rows of K coefficients. The single-record functions
 * take it as a matrix. The series functions take a cube of records and pick one by index through
 * series_record. record_values and record_values_and_rates do the evaluation for both kinds; the
 * bulk function converts every input under the interpreter lock, evaluates all requests without it
 * and returns one row list per request.
 */
#include <cstdint>
#include <stdexcept>
#include <vector>

#include <pybind11/pybind11.h>

#include "kernels/chebyshev_bulk.hpp"
#include "kernels/chebyshev_record.hpp"
#include "module/binders.hpp"
#include "module/collector_pause.hpp"
#include "module/result_builders.hpp"
#include "module/sequence_conversion.hpp"

namespace tavrin::native::module {

namespace {

// Every evaluation in this file passes this single coefficient order.
constexpr CoefficientOrder kDescending = CoefficientOrder::descending;

// Values of R components of K descending coefficients each (scalar path).
py::list record_values(const double* record, std::size_t components, std::size_t coefficients, double s) {
    // One output slot per component. This path keeps the interpreter lock for its whole run.
    std::vector<double> values(components);
    chebyshev_record_eval_scalar(record, coefficients, components, s, kDescending, coefficients, values.data());
    return doubles_to_list(values);
}

// Values and rates (derivative_scale times d/ds), tuple of two lists.
py::tuple record_values_and_rates(const double* record, std::size_t components, std::size_t coefficients, double s,
                                  double derivative_scale) {
    // Values and rates are filled in a single evaluation call.
    std::vector<double> values(components);
    std::vector<double> rates(components);
    chebyshev_record_eval(record, coefficients, components, s, kDescending, coefficients, values.data(),
                          rates.data());
    // The rates come back as d/ds and are scaled afterwards. For example, d/ds = 4.0 with
    // derivative_scale 0.25 gives a rate of 1.0.
    for (double& rate : rates) {
        rate = derivative_scale * rate;
    }
    return py::make_tuple(doubles_to_list(values), doubles_to_list(rates));
}

const double* series_record(const Cube& series, std::int64_t record_index) {
    // The index is checked for negativity first, so the cast to unsigned cannot wrap. An index of
    // -1, or one equal to series.outer, throws std::runtime_error, which pybind11 raises as
    // RuntimeError.
    if (record_index < 0 || static_cast<std::uint64_t>(record_index) >= series.outer) {
        throw std::runtime_error("Series evaluator record index is out of range");
    }
    // Records are laid out one after another, each holding mid times inner doubles. For example,
    // record 2 with mid 3 and inner 13 starts 78 doubles in.
    return series.data.data() + static_cast<std::size_t>(record_index) * series.mid * series.inner;
}

}  // namespace

void bind_chebyshev_records(py::module_& m) {
    m.def(
        "spk_chebyshev_record",
        [](py::object coeff_record, double s) {
            // The matrix rows are the R components and the columns are the K coefficients, and
            // they are passed in that order to record_values.
            const Matrix record = sequence_to_matrix(coeff_record, "Evaluator coefficients");
            return record_values(record.data.data(), record.rows, record.cols, s);
        },
        py::arg("coeff_record"), py::arg("s"),
        "Values of R Chebyshev series (coefficients in descending order) at the scaled time s in [-1, 1].");

    m.def(
        "spk_chebyshev_record_with_derivative",
        [](py::object coeff_record, double s, double derivative_scale) {
            const Matrix record = sequence_to_matrix(coeff_record, "Evaluator coefficients");
            return record_values_and_rates(record.data.data(), record.rows, record.cols, s, derivative_scale);
        },
        py::arg("coeff_record"), py::arg("s"), py::arg("derivative_scale"),
        "Values and rates (derivative_scale times d/ds) of R Chebyshev series at s.");

    m.def(
        "spk_chebyshev_series_record",
        [](py::object coefficients, std::int64_t record_index, double s) {
            // The cube's dimensions are records (outer), components (mid) and coefficients
            // (inner).
            const Cube series = sequence_to_cube(coefficients, "Series evaluator coefficients");
            return record_values(series_record(series, record_index), series.mid, series.inner, s);
        },
        py::arg("coefficients"), py::arg("record_index"), py::arg("s"),
        "Values of the R components of one record of a Chebyshev segment at s.");

    m.def(
        "spk_chebyshev_series_record_with_derivative",
        [](py::object coefficients, std::int64_t record_index, double s, double derivative_scale) {
            const Cube series = sequence_to_cube(coefficients, "Series evaluator coefficients");
            return record_values_and_rates(series_record(series, record_index), series.mid, series.inner, s,
                                           derivative_scale);
        },
        py::arg("coefficients"), py::arg("record_index"), py::arg("s"), py::arg("derivative_scale"),
        "Values and rates of the R components of one record of a Chebyshev segment at s.");

    m.def(
        "spk_chebyshev_series_bulk_evaluate",
        [](py::object coeff_series, py::object record_indices, py::object s_values, py::object derivative_scales,
           bool need_rates) {
            const Cube series = sequence_to_cube(coeff_series, "Bulk evaluator coefficients");
            const std::vector<std::int32_t> indices = sequence_to_ints(record_indices, "Bulk evaluator record indices");
            const DoubleRun s = sequence_to_double_run(s_values, "Bulk evaluator s values");
            const DoubleRun scales = sequence_to_double_run(derivative_scales, "Bulk evaluator derivative scales");
            // There is one request per record index, and s_values and derivative_scales must match
            // that count. For example, 5 indices with 4 s values throw before any evaluation.
            const std::size_t requests = indices.size();
            if (s.size() != requests || scales.size() != requests) {
                throw std::runtime_error("Bulk evaluator workload arrays must have matching length");
            }
            const std::size_t components = series.mid;
            // The buffer is flat and row-major: request i's components start at i times
            // components.
            std::vector<double> values(requests * components);
            // When rates are not wanted, the buffer stays empty and the evaluator receives nullptr
            // in its place.
            std::vector<double> rates(need_rates ? requests * components : 0);
            {
                py::gil_scoped_release release;
                // The view only points into series.data, which stays alive until the lambda
                // returns, so it can be built without the lock.
                const ChebyshevSeries view{series.data.data(), series.outer, series.mid, series.inner, kDescending};
                chebyshev_series_bulk_evaluate(view, indices.data(), s.data(), scales.data(), requests,
                                               values.data(), need_rates ? rates.data() : nullptr);
            }
            const CollectorPause pause;
            // The second tuple slot is None when need_rates is false.
            py::object rate_rows = need_rates ? py::object(rows_to_lists(rates.data(), requests, components))
                                              : py::object(py::none());
            return py::make_tuple(rows_to_lists(values.data(), requests, components), std::move(rate_rows));
        },
        py::arg("coeff_series"), py::arg("record_indices"), py::arg("s_values"), py::arg("derivative_scales"),
        py::arg("need_rates"),
        "Values (and rates when need_rates) of many (record, s) pairs of a Chebyshev segment, without the interpreter "
        "lock.");
}

}  // namespace tavrin::native::module
