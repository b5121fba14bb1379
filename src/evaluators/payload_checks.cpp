/*
 * Checks SPK payload shapes before an evaluator is built, and throws std::invalid_argument at the
 * first rule that fails. The Chebyshev checks come in two stages, dimensions and then
 * coefficients. A caller that reads records lazily can run the dimension stage now and refuse
 * non-finite coefficients later, one record at a time.
 */
#include "evaluators/payload_checks.hpp"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace tavrin::native {

namespace {

[[noreturn]] void refuse(const std::string& owner, const char* what) {
    throw std::invalid_argument(owner + ": " + what);
}

bool all_finite(const std::vector<double>& values) {
    for (const double v : values) {
        if (!std::isfinite(v)) {
            return false;
        }
    }
    return true;
}

}  // namespace

void check_chebyshev_dimensions(const std::string& owner, double init, double intlen, std::int64_t record_count,
                                std::int64_t component_count, std::int64_t coefficient_count) {
    if (!std::isfinite(init) || !std::isfinite(intlen) || !(intlen > 0.0)) {
        refuse(owner, "init and interval must be finite with interval > 0");
    }
    // This runs before the positivity test, so a negative count passes here and is refused just
    // below.
    if (component_count > 6) {
        refuse(owner, "component count exceeds the six-value result vessel");
    }
    constexpr auto kMax = std::numeric_limits<std::size_t>::max();
    const bool positive = record_count >= 1 && component_count >= 1 && coefficient_count >= 1;
    // The positivity test short-circuits first, so neither division can be by zero. The two
    // divisions then prove that records times components, and that product times coefficients,
    // both fit in size_t without forming an overflowing product.
    if (!positive || static_cast<std::uint64_t>(record_count) > kMax / static_cast<std::uint64_t>(component_count) ||
        static_cast<std::uint64_t>(record_count) * static_cast<std::uint64_t>(component_count) >
            kMax / static_cast<std::uint64_t>(coefficient_count)) {
        refuse(owner, "invalid payload dimensions");
    }
}

void refuse_non_finite_coefficients(const std::string& owner) { refuse(owner, "coefficients must be finite"); }

void check_chebyshev_payload(const std::string& owner, double init, double intlen, std::int64_t record_count,
                             std::int64_t component_count, std::int64_t coefficient_count,
                             const std::vector<double>& coefficients) {
    check_chebyshev_dimensions(owner, init, intlen, record_count, component_count, coefficient_count);
    // Cannot overflow: check_chebyshev_dimensions has already bounded this product.
    const std::uint64_t expected = static_cast<std::uint64_t>(record_count) *
                                   static_cast<std::uint64_t>(component_count) *
                                   static_cast<std::uint64_t>(coefficient_count);
    if (coefficients.size() != expected) {
        refuse(owner, "coefficient payload size does not match dimensions");
    }
    if (!all_finite(coefficients)) {
        refuse_non_finite_coefficients(owner);
    }
}

void check_type13_states(const std::string& owner, const std::vector<double>& epochs,
                         const std::vector<double>& states, std::int64_t window) {
    const std::size_t n = epochs.size();
    // An empty epoch list is refused before the window comparison; a window of 4 with three epochs
    // also fails here.
    if (n == 0 || window < 1 || static_cast<std::uint64_t>(window) > n) {
        refuse(owner, "window must be in [1, epoch_count]");
    }
    // The bound on n is tested first, so 6 * n is only formed when it fits.
    if (n > std::numeric_limits<std::size_t>::max() / 6 || states.size() != 6 * n) {
        refuse(owner, "states must contain six rows per epoch");
    }
    for (std::size_t i = 0; i < n; ++i) {
        // A NaN epoch fails the > comparison as well as isfinite. A repeated epoch, as in {0, 60,
        // 60}, is refused at i = 2.
        if (!std::isfinite(epochs[i]) || (i > 0 && !(epochs[i] > epochs[i - 1]))) {
            refuse(owner, "epochs must be finite and strictly increasing");
        }
    }
    if (!all_finite(states)) {
        refuse(owner, "states must be finite");
    }
}

}  // namespace tavrin::native
