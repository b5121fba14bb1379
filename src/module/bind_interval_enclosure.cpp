// The private interval Chebyshev enclosure. Runs with the interpreter lock
// held.

#include <vector>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "interval/chebyshev_enclosure.hpp"
#include "module/binders.hpp"
#include "module/result_builders.hpp"

namespace tavrin::native::module {

namespace {

// (seven floats, centered) for one record.
py::tuple record_pair(const IntervalEnclosure& x, bool centered) {
    // The enclosure is flattened into an EnclosureRecord, then copied into a Python list of its
    // values.
    const EnclosureRecord record = enclosure_record(x);
    // The centered flag is echoed back unchanged beside the values.
    return py::make_tuple(doubles_to_list(std::vector<double>(record.begin(), record.end())), centered);
}

}  // namespace

void bind_interval_enclosure(py::module_& m) {
    m.def(
        "_marriage_chebyshev_enclosure",
        [](const std::vector<double>& coefficients, const EnclosureRecord& argument, bool centered) {
            const ChebyshevEnclosure result = marriage_chebyshev_enclosure(coefficients, argument, centered);
            // The result is returned as (value pair, derivative pair), both with the same centered
            // flag.
            return py::make_tuple(record_pair(result.value, centered), record_pair(result.derivative, centered));
        },
        py::arg("coefficients"), py::arg("argument"), py::arg("centered"),
        "Private exact-schedule interval Chebyshev value/derivative recurrence.");
}

}  // namespace tavrin::native::module
