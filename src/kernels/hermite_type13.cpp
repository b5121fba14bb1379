#include "kernels/hermite_type13.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace tavrin::native {

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr double kJ2000 = 2451545.0;

double seconds_past_j2000(double jd) { return (jd - kJ2000) * kSecondsPerDay; }

}  // namespace

void hermite_type13(const double* epochs_jd, const double* states, std::size_t state_count, std::size_t window,
                    double epoch_jd, double out[6]) {
    if (state_count == 0 || window == 0 || window > state_count || !std::isfinite(epoch_jd)) {
        throw std::invalid_argument(
            "SPK type-13 interpolation requires a finite epoch and a window in [1, state_count]");
    }

    // The window starts W/2 nodes before the first epoch not earlier than the
    // request and is pushed back inside [0, N).
    const std::size_t first_not_before =
        static_cast<std::size_t>(std::lower_bound(epochs_jd, epochs_jd + state_count, epoch_jd) - epochs_jd);
    std::size_t start = first_not_before >= window / 2 ? first_not_before - window / 2 : 0;
    if (start + window > state_count) {
        start = state_count - window;
    }

    // Every node appears twice: once for its value, once for its derivative.
    const std::size_t n2 = 2 * window;
    std::vector<double> z(n2);
    for (std::size_t m = 0; m < window; ++m) {
        z[2 * m] = z[2 * m + 1] = seconds_past_j2000(epochs_jd[start + m]);
    }
    const double tau = seconds_past_j2000(epoch_jd);

    std::vector<double> q(n2 - 1);  // divided differences of the current order
    std::vector<double> r(n2);      // Newton coefficients
    for (std::size_t c = 0; c < 3; ++c) {
        const double* f = states + c * state_count + start;
        const double* df = states + (c + 3) * state_count + start;
        for (std::size_t k = 0; k + 1 < n2; ++k) {
            if (k % 2 == 0) {
                q[k] = df[k / 2];
            } else {
                q[k] = (f[(k + 1) / 2] - f[k / 2]) / (z[k + 1] - z[k]);
            }
        }
        r[0] = f[0];
        r[1] = q[0];
        for (std::size_t order = 2; order < n2; ++order) {
            for (std::size_t m = 0; m + order < n2; ++m) {
                q[m] = (q[m + 1] - q[m]) / (z[m + order] - z[m]);
            }
            r[order] = q[0];
        }

        double u = r[n2 - 1];
        double d = 0.0;
        for (std::size_t j = n2 - 1; j-- > 0;) {
            const double w = tau - z[j];
            const double previous_u = u;
            u = u * w + r[j];
            d = d * w + previous_u;
        }
        out[c] = u;
        out[c + 3] = d * kSecondsPerDay;
    }
}

}  // namespace tavrin::native
