/*
 * Reads raw SPK segment payloads from a file and returns them as nested Python containers. Both
 * readers release the lock for the file read only. The conversion into tuples and dicts runs
 * afterwards with the lock held, because it creates Python objects.
 */
#include <cstdint>
#include <string>

#include <pybind11/pybind11.h>

#include "kernels/spk_chebyshev_payload.hpp"
#include "kernels/spk_type13_payload.hpp"
#include "module/binders.hpp"

namespace tavrin::native::module {

namespace {

// Copies count doubles from a contiguous buffer into a new tuple; a count of 0 gives an empty
// tuple.
py::tuple tuple_of(const double* values, std::size_t count) {
    py::tuple out(count);
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = py::float_(values[i]);
    }
    return out;
}

py::dict chebyshev_payload_to_dict(const SpkChebyshevPayload& p) {
    const std::size_t records = static_cast<std::size_t>(p.record_count);
    const std::size_t components = static_cast<std::size_t>(p.component_count);
    const std::size_t k_count = static_cast<std::size_t>(p.coefficient_count);
    py::tuple coefficients(records);
    for (std::size_t i = 0; i < records; ++i) {
        py::tuple record(components);
        for (std::size_t j = 0; j < components; ++j) {
            // The coefficients are stored flat, by record, then component, then coefficient: with
            // 3 components and 4 coefficients, record 1 component 2 starts at offset 4 * (1 * 3 +
            // 2) = 20.
            record[j] = tuple_of(p.coefficients.data() + k_count * (i * components + j), k_count);
        }
        coefficients[i] = std::move(record);
    }
    py::dict out;
    // The dict keys mirror the payload fields, with coefficients as a tuple of records, each a
    // tuple of components, each a tuple of coefficient_count floats.
    out["init"] = py::float_(p.init);
    out["intlen"] = py::float_(p.intlen);
    out["record_count"] = py::int_(p.record_count);
    out["component_count"] = py::int_(p.component_count);
    out["coefficient_count"] = py::int_(p.coefficient_count);
    out["coefficients"] = std::move(coefficients);
    return out;
}

py::dict type13_payload_to_dict(const SpkType13Payload& p) {
    const std::size_t n = static_cast<std::size_t>(p.count);
    // The stored epochs (TDB seconds past J2000) as TDB Julian dates.
    py::tuple epochs_jd(n);
    for (std::size_t j = 0; j < n; ++j) {
        // Example: 0 s gives 2451545.0 and 43200 s gives 2451545.5.
        epochs_jd[j] = py::float_(p.epochs_seconds[j] / 86400.0 + 2451545.0);
    }
    py::list states(6);
    for (std::size_t k = 0; k < 6; ++k) {
        // The states are stored one component at a time, so row k starts at offset k * n; the
        // result is six tuples of n values each.
        states[k] = tuple_of(p.states.data() + k * n, n);
    }
    py::dict out;
    out["epochs_jd"] = std::move(epochs_jd);
    out["states"] = std::move(states);
    out["window_size"] = py::int_(p.window);
    return out;
}

}  // namespace

void bind_spk_payloads(py::module_& m) {
    m.def(
        "read_spk_chebyshev_segment_payload",
        [](const std::string& path, std::int64_t start_i, std::int64_t end_i, bool little_endian,
           std::int64_t data_type) {
            SpkChebyshevPayload payload;
            {
                py::gil_scoped_release release;
                // The coefficient order is fixed to descending for every call through this
                // binding.
                payload = read_spk_chebyshev_payload_file(path, start_i, end_i, little_endian, data_type,
                                                          CoefficientOrder::descending);
            }
            // Built from the payload copied out of the released block, with the lock held again.
            return chebyshev_payload_to_dict(payload);
        },
        py::arg("path"), py::arg("start_i"), py::arg("end_i"), py::arg("little_endian"), py::arg("data_type"),
        "The records of an SPK type 2 or 3 segment read from a file.");

    m.def(
        "read_spk_type13_segment_payload",
        [](const std::string& path, std::int64_t start_i, std::int64_t end_i, bool little_endian) {
            SpkType13Payload payload;
            {
                py::gil_scoped_release release;
                payload = read_spk_type13_payload_file(path, start_i, end_i, little_endian);
            }
            return type13_payload_to_dict(payload);
        },
        py::arg("path"), py::arg("start_i"), py::arg("end_i"), py::arg("little_endian"),
        "The states, epochs and window size of an SPK type 13 segment read from a file.");
}

}  // namespace tavrin::native::module
