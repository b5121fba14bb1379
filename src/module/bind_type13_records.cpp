/*
 * Checks Python epochs and a 6-by-n state matrix, then interpolates one six-value state at jd with
 * hermite_type13, with the lock held throughout. Every failed check throws std::invalid_argument,
 * which pybind11 raises as ValueError.
 */
#include <array>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <pybind11/pybind11.h>

#include "kernels/hermite_type13.hpp"
#include "module/binders.hpp"
#include "module/result_builders.hpp"
#include "module/sequence_conversion.hpp"

namespace tavrin::native::module {

namespace {

// Prefixes the message with the function name, giving for example "spk_type13_record: states must
// be finite".
[[noreturn]] void refuse(const char* what) { throw std::invalid_argument(std::string("spk_type13_record") + what); }

std::vector<double> type13_record(py::handle epochs_arg, py::handle states_arg, std::int64_t window_size,
                                  double jd) {
    const std::vector<double> epochs = sequence_to_doubles(epochs_arg, "Type13 epochs");
    const Matrix states = sequence_to_matrix(states_arg, "Type13 states");
    const std::size_t n = epochs.size();
    if (states.rows != 6 || states.cols != n) {
        throw std::invalid_argument("Type13 states must have shape (6, epoch_count)");
    }
    // A negative window already fails the < 1 test, so the unsigned cast only ever sees positive
    // values; empty epochs always fail here, since no window fits in [1, 0].
    if (window_size < 1 || static_cast<std::uint64_t>(window_size) > n) {
        refuse(": window must be in [1, epoch_count]");
    }
    if (states.data.size() != 6 * n) {
        refuse(": states must contain six rows per epoch");
    }
    for (std::size_t j = 0; j < n; ++j) {
        // Written as !(a > b), the test also rejects NaN and equal neighbours: epochs [1, 1] are
        // refused.
        if (!std::isfinite(epochs[j]) || (j > 0 && !(epochs[j] > epochs[j - 1]))) {
            refuse(": epochs must be finite and strictly increasing");
        }
    }
    for (double v : states.data) {
        if (!std::isfinite(v)) {
            refuse(": states must be finite");
        }
    }
    std::vector<double> out(6);
    // The output buffer holds the six state components at jd.
    hermite_type13(epochs.data(), states.data.data(), n, static_cast<std::size_t>(window_size), jd, out.data());
    return out;
}

}  // namespace

void bind_type13_records(py::module_& m) {
    m.def(
        "spk_type13_record",
        [](py::object epochs, py::object states, std::int64_t window_size, double jd) {
            return doubles_to_list(type13_record(epochs, states, window_size, jd));
        },
        py::arg("epochs"), py::arg("states"), py::arg("window_size"), py::arg("jd"),
        "State at an epoch by Hermite interpolation of type 13 states over a window of nodes.");
}

}  // namespace tavrin::native::module
