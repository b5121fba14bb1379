// The SPK payload stream readers, the Chebyshev record kernel with an explicit
// path and coefficient order, and the raw type-13 interpolation.

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "core/cpu_features.hpp"
#include "kernels/chebyshev_record.hpp"
#include "kernels/hermite_type13.hpp"
#include "kernels/spk_chebyshev_payload.hpp"
#include "module/result_builders.hpp"
#include "testing_binders.hpp"

namespace tavrin::native::testing {

namespace binding = tavrin::native::module;

namespace {

// Maps the Python flag onto the kernel's order enum: true is ascending, false is descending.
CoefficientOrder order_of(bool ascending) {
    return ascending ? CoefficientOrder::ascending : CoefficientOrder::descending;
}

// Evaluates one record through the path named "auto", "scalar" or "avx2".
py::tuple chebyshev_record(const std::vector<double>& coefficients, std::size_t coefficient_count,
                           std::size_t component_count, double s, bool ascending, std::size_t stride,
                           const std::string& path, bool with_derivative) {
    // The last component begins at (component_count - 1) * stride and needs coefficient_count
    // values. For example, three components with stride 10 and eight coefficients need 2 * 10 + 8
    // = 28 entries. When either count is zero the check is skipped.
    if (component_count > 0 && coefficient_count > 0 &&
        (component_count - 1) * stride + coefficient_count > coefficients.size()) {
        throw std::invalid_argument("record does not fit in the coefficients given");
    }
    // The AVX2 test runs before the path-name test. The AVX2 evaluator takes no component count,
    // so three components are enforced here.
    if (path == "avx2" && (component_count != 3 || !avx2_available())) {
        throw std::invalid_argument("the AVX2 path needs three components and a processor with AVX2");
    }
    if (path != "auto" && path != "scalar" && path != "avx2") {
        throw std::invalid_argument("unknown path");
    }
    const CoefficientOrder order = order_of(ascending);
    // Outputs start at -1.0 so that a slot the kernel leaves unwritten stands out in the result.
    std::vector<double> values(component_count, -1.0);
    std::vector<double> derivatives(component_count, -1.0);
    // On each path, a null derivative pointer selects the overload that computes values only.
    double* d = with_derivative ? derivatives.data() : nullptr;
    if (path == "auto") {
        if (d) {
            chebyshev_record_eval(coefficients.data(), coefficient_count, component_count, s, order, stride,
                                  values.data(), d);
        } else {
            chebyshev_record_eval(coefficients.data(), coefficient_count, component_count, s, order, stride,
                                  values.data());
        }
    } else if (path == "scalar") {
        if (d) {
            chebyshev_record_eval_scalar(coefficients.data(), coefficient_count, component_count, s, order, stride,
                                         values.data(), d);
        } else {
            chebyshev_record_eval_scalar(coefficients.data(), coefficient_count, component_count, s, order, stride,
                                         values.data());
        }
    } else if (d) {
        chebyshev_record_eval_avx2(coefficients.data(), coefficient_count, s, order, stride, values.data(), d);
    } else {
        chebyshev_record_eval_avx2(coefficients.data(), coefficient_count, s, order, stride, values.data());
    }
    // Rates come back as None when no derivative was asked for, so the tuple always has two items.
    py::object rates = with_derivative ? py::object(binding::doubles_to_list(derivatives)) : py::object(py::none());
    return py::make_tuple(binding::doubles_to_list(values), rates);
}

// The stream reader on a stream opened here, as the kernel handles use it.
py::dict chebyshev_payload(const std::string& path, std::int64_t start_i, std::int64_t end_i, bool little_endian,
                           std::int64_t data_type, bool ascending) {
    // The stream is opened in binary mode and owned here. It closes when this function returns,
    // after the payload has been read.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // A missing or unreadable file becomes a runtime_error that names the path.
        throw std::runtime_error("cannot open " + path);
    }
    const SpkChebyshevPayload p =
        read_spk_chebyshev_payload(in, start_i, end_i, little_endian, data_type, order_of(ascending));
    // The dictionary keys repeat the payload's field names one for one.
    py::dict out;
    out["init"] = p.init;
    out["intlen"] = p.intlen;
    out["record_size"] = p.record_size;
    out["record_count"] = p.record_count;
    out["component_count"] = p.component_count;
    out["coefficient_count"] = p.coefficient_count;
    out["coefficients"] = binding::doubles_to_list(p.coefficients);
    return out;
}

py::list type13_interpolate(const std::vector<double>& epochs, const std::vector<double>& states,
                            std::size_t window, double jd) {
    // States are flat, six values per epoch: four epochs need 24 entries. Any other length is
    // refused before the kernel reads anything.
    if (states.size() != 6 * epochs.size()) {
        throw std::invalid_argument("states must hold six components per epoch");
    }
    // Prefilled with -1.0 like the record outputs, so an unwritten component shows.
    std::vector<double> out(6, -1.0);
    // The window and jd go to the kernel as given; only the array lengths are checked here.
    hermite_type13(epochs.data(), states.data(), epochs.size(), window, jd, out.data());
    return binding::doubles_to_list(out);
}

}  // namespace

// Each name here is the Python spelling of a wrapper above, and the argument names become
// keywords.
void bind_kernels_testing(py::module_& m) {
    m.def("avx2_available", &avx2_available);
    m.def("chebyshev_record_eval", &chebyshev_record, py::arg("coefficients"), py::arg("coefficient_count"),
          py::arg("component_count"), py::arg("s"), py::arg("ascending"), py::arg("stride"), py::arg("path"),
          py::arg("with_derivative"));
    m.def("read_spk_chebyshev_payload", &chebyshev_payload, py::arg("path"), py::arg("start_i"), py::arg("end_i"),
          py::arg("little_endian"), py::arg("data_type"), py::arg("ascending"));
    m.def("hermite_type13", &type13_interpolate, py::arg("epochs"), py::arg("states"), py::arg("window"),
          py::arg("jd"));
}

}  // namespace tavrin::native::testing
