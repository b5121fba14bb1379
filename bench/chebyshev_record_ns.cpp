// Native cost of one Chebyshev record evaluation (three components, 13
// coefficients, values and derivatives) on the AVX2 and scalar paths, and the
// cost of the processor probe. Build and run with bench/chebyshev_record_ns.sh.

#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "core/cpu_features.hpp"
#include "kernels/chebyshev_record.hpp"

namespace tn = tavrin::native;

namespace {

// Each record holds three components of 13 coefficients, so 39 doubles.
constexpr std::size_t kCoefficients = 13;
constexpr std::size_t kRecords = 64;  // a few KiB of records, cycled through

using Clock = std::chrono::steady_clock;

template <typename F>
double best_ns_per_call(std::size_t calls, F&& body) {
    // 1e300 makes the first repetition always set the minimum.
    double best = 1e300;
    // Seven repetitions are run, and the fastest per-call time is kept to filter out interruptions
    // and warm-up.
    for (int rep = 0; rep < 7; ++rep) {
        const auto t0 = Clock::now();
        body(calls);
        const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / calls;
        best = ns < best ? ns : best;
    }
    return best;
}

// Results are stored here so the compiler cannot discard the evaluations.
volatile double sink;

}  // namespace

int main() {
    // The fixed seed gives every run the same coefficients and epochs.
    std::mt19937_64 rng(42);
    std::normal_distribution<double> coefficient(0.0, 1e7);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::vector<double> records(kRecords * 3 * kCoefficients);
    for (double& c : records) c = coefficient(rng);
    std::vector<double> s_values(1024);
    // The epochs lie in [-1, 1), the domain of the Chebyshev polynomials.
    for (double& s : s_values) s = unit(rng);

    const bool avx2 = tn::avx2_available();
    std::printf("AVX2 available: %s\n", avx2 ? "yes" : "no");

    // Independent evaluations: the cost of one call in a loop of calls.
    auto independent = [&](auto eval) {
        return [&, eval](std::size_t calls) {
            double acc = 0.0;
            double values[3], rates[3];
            for (std::size_t i = 0; i < calls; ++i) {
                // The loop cycles through the 64 records. Example: i = 65 selects record 1, at
                // offset 39 doubles.
                const double* record = records.data() + (i % kRecords) * 3 * kCoefficients;
                eval(record, s_values[i % s_values.size()], values, rates);
                // Using both a value and a rate keeps both outputs live.
                acc += values[0] + rates[2];
            }
            sink = acc;
        };
    };
    // Dependent evaluations: each s comes from the previous result, so the
    // time is the latency of one evaluation.
    auto dependent = [&](auto eval) {
        return [&, eval](std::size_t calls) {
            double s = 0.25;
            double values[3], rates[3];
            for (std::size_t i = 0; i < calls; ++i) {
                const double* record = records.data() + (i % kRecords) * 3 * kCoefficients;
                eval(record, s, values, rates);
                // The subtraction is zero for finite values, but it makes the next epoch depend on
                // this result, so the calls cannot overlap.
                s = (values[0] - values[0]) + s_values[i % s_values.size()];
            }
            sink = s;
        };
    };

    // The AVX2 kernel takes no component count, while the scalar and dispatching calls pass 3.
    auto avx2_eval = [](const double* r, double s, double* v, double* d) {
        tn::chebyshev_record_eval_avx2(r, kCoefficients, s, tn::CoefficientOrder::ascending, kCoefficients, v, d);
    };
    auto scalar_eval = [](const double* r, double s, double* v, double* d) {
        tn::chebyshev_record_eval_scalar(r, kCoefficients, 3, s, tn::CoefficientOrder::ascending, kCoefficients, v,
                                         d);
    };
    auto auto_eval = [](const double* r, double s, double* v, double* d) {
        tn::chebyshev_record_eval(r, kCoefficients, 3, s, tn::CoefficientOrder::ascending, kCoefficients, v, d);
    };
    // What the evaluation would cost if it ran the processor probe every time.
    auto probing_eval = [](const double* r, double s, double* v, double* d) {
        // The processor is probed on every call, rather than once.
        if (tn::probe_avx2()) {
            tn::chebyshev_record_eval_avx2(r, kCoefficients, s, tn::CoefficientOrder::ascending, kCoefficients, v,
                                           d);
        } else {
            tn::chebyshev_record_eval_scalar(r, kCoefficients, 3, s, tn::CoefficientOrder::ascending,
                                             kCoefficients, v, d);
        }
    };

    // Each repetition makes two million calls.
    const std::size_t calls = 2000000;
    std::printf("ns per evaluation (3 components, K = 13, values and derivatives)\n");
    std::printf("%-34s %10s %10s\n", "path", "loop", "latency");
    // The AVX2 row is skipped when the cached probe reports no AVX2.
    if (avx2) {
        std::printf("%-34s %10.2f %10.2f\n", "AVX2", best_ns_per_call(calls, independent(avx2_eval)),
                    best_ns_per_call(calls, dependent(avx2_eval)));
    }
    std::printf("%-34s %10.2f %10.2f\n", "scalar", best_ns_per_call(calls, independent(scalar_eval)),
                best_ns_per_call(calls, dependent(scalar_eval)));
    std::printf("%-34s %10.2f %10.2f\n", "dispatch (cached probe)", best_ns_per_call(calls, independent(auto_eval)),
                best_ns_per_call(calls, dependent(auto_eval)));
    // Probing is slow, so only 2000 calls are made, and no latency is measured.
    std::printf("%-34s %10.2f %10s\n", "dispatch (probe at every call)",
                best_ns_per_call(2000, independent(probing_eval)), "-");
    std::printf("probe_avx2(): %.0f ns per call\n", best_ns_per_call(2000, [](std::size_t n) {
                    bool any = false;
                    // XOR-ing the probe results keeps the loop from being optimized away.
                    for (std::size_t i = 0; i < n; ++i) any ^= tn::probe_avx2();
                    sink = any;
                }));
    return 0;
}
