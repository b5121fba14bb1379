/*
 * Interpolates SPK type-13 positions and velocities. Each public entry validates the request and
 * picks W consecutive states around the epoch. It gives their epochs in seconds past J2000 to one
 * shared Hermite routine. That routine builds a Newton divided-difference table over doubled
 * nodes, so each node supplies both its position and its stored velocity. It then evaluates the
 * polynomial and its derivative by Horner's rule, once for each of the three axes.
 */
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

void check_request(std::size_t state_count, std::size_t window, double epoch) {
    if (state_count == 0 || window == 0 || window > state_count || !std::isfinite(epoch)) {
        throw std::invalid_argument(
            "SPK type-13 interpolation requires a finite epoch and a window in [1, state_count]");
    }
}

// Interpolates components of states first .. first + W - 1 whose epochs, in
// seconds past J2000, are node_seconds[0 .. W - 1].
void interpolate(const double* node_seconds, const double* states, std::size_t state_count, std::size_t first,
                 std::size_t window, double tau, double out[6]) {
    // Every node appears twice: once for its value, once for its derivative.
    const std::size_t n2 = 2 * window;
    std::vector<double> z(n2);
    for (std::size_t m = 0; m < window; ++m) {
        // The doubled nodes are z = (t0, t0, t1, t1, ...). Node epochs must be distinct, or the
        // odd differences below divide by zero.
        z[2 * m] = z[2 * m + 1] = node_seconds[m];
    }

    std::vector<double> q(n2 - 1);  // divided differences of the current order
    std::vector<double> r(n2);      // Newton coefficients
    for (std::size_t c = 0; c < 3; ++c) {
        const double* f = states + c * state_count + first;
        const double* df = states + (c + 3) * state_count + first;
        for (std::size_t k = 0; k + 1 < n2; ++k) {
            // At even k, z[k] and z[k+1] are the same node, so the first-order difference is that
            // node's velocity. At odd k the pair spans two neighbouring nodes.
            if (k % 2 == 0) {
                q[k] = df[k / 2];
            } else {
                q[k] = (f[(k + 1) / 2] - f[k / 2]) / (z[k + 1] - z[k]);
            }
        }
        r[0] = f[0];
        r[1] = q[0];
        // Each pass raises the order by one in place. After it, q[0] is the Newton coefficient
        // over z[0] .. z[order].
        for (std::size_t order = 2; order < n2; ++order) {
            for (std::size_t m = 0; m + order < n2; ++m) {
                q[m] = (q[m + 1] - q[m]) / (z[m + order] - z[m]);
            }
            r[order] = q[0];
        }

        double u = r[n2 - 1];
        double d = 0.0;
        // Horner's rule runs from the highest coefficient down. d accumulates du/dtau in km per
        // second, because the nodes and tau are in seconds.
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

// Pushes a window start back inside [0, N - W].
std::size_t clamp_start(std::ptrdiff_t start, std::size_t state_count, std::size_t window) {
    // check_request guarantees W <= N, so last is never negative. With N = 10 and W = 4, start -2
    // becomes 0 and start 8 becomes 6.
    const auto last = static_cast<std::ptrdiff_t>(state_count - window);
    return static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(start, 0, last));
}

}  // namespace

void hermite_type13(const double* epochs_jd, const double* states, std::size_t state_count, std::size_t window,
                    double epoch_jd, double out[6]) {
    check_request(state_count, window, epoch_jd);
    // With epochs 1 .. 5 and W = 4, epoch 3.5 gives index 3 and start 1. The nodes are then 2, 3,
    // 4, 5, and the request lies between the middle two.
    const auto first_not_before = std::lower_bound(epochs_jd, epochs_jd + state_count, epoch_jd) - epochs_jd;
    const std::size_t start =
        clamp_start(first_not_before - static_cast<std::ptrdiff_t>(window / 2), state_count, window);
    std::vector<double> node_seconds(window);
    for (std::size_t m = 0; m < window; ++m) {
        node_seconds[m] = seconds_past_j2000(epochs_jd[start + m]);
    }
    interpolate(node_seconds.data(), states, state_count, start, window, seconds_past_j2000(epoch_jd), out);
}

void hermite_type13_seconds(const double* epochs_seconds, const double* states, std::size_t state_count,
                            std::size_t window, double seconds, double out[6]) {
    check_request(state_count, window, seconds);
    const double* end = epochs_seconds + state_count;
    std::ptrdiff_t start = 0;
    const auto half = static_cast<std::ptrdiff_t>(window / 2);
    if (window % 2 == 1) {
        // Centre on the nearest epoch; on a tie, on the later one.
        std::ptrdiff_t nearest = std::lower_bound(epochs_seconds, end, seconds) - epochs_seconds;
        // Steps back when past the end or when the earlier neighbour is strictly closer. With
        // epochs 0, 10, 20, 30, W = 3 and 15 seconds, the tie keeps 20, so the nodes are 10, 20,
        // 30.
        if (nearest == static_cast<std::ptrdiff_t>(state_count) ||
            (nearest > 0 && seconds - epochs_seconds[nearest - 1] < epochs_seconds[nearest] - seconds)) {
            --nearest;
        }
        start = nearest - half;
    } else {
        // The first W/2 nodes are the last epochs not after the request.
        start = (std::upper_bound(epochs_seconds, end, seconds) - epochs_seconds) - half;
    }
    start = static_cast<std::ptrdiff_t>(clamp_start(start, state_count, window));
    interpolate(epochs_seconds + start, states, state_count, static_cast<std::size_t>(start), window, seconds, out);
}

}  // namespace tavrin::native
