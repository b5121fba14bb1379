#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <vector>

namespace tavrin::native {

// Runs body(i) for i in [0, count), spread statically over OpenMP threads when
// `parallel`, else on the calling thread. Each iteration must write only its
// own output. An exception cannot leave an OpenMP region, so each one is kept
// with its iteration and the one of the lowest failing iteration is rethrown
// after the loop: the same error whatever the number of threads. Iterations
// above a known failure are skipped; those below it still run, since one of
// them may fail too.
template <class Body>
void for_each_row(std::size_t count, bool parallel, Body&& body) {
    std::vector<std::exception_ptr> errors(count);
    std::atomic<std::size_t> first_failure{count};
    const auto n = static_cast<std::ptrdiff_t>(count);
#pragma omp parallel for schedule(static) if (parallel)
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        const auto i = static_cast<std::size_t>(k);
        if (i > first_failure.load(std::memory_order_relaxed)) {
            continue;
        }
        try {
            body(i);
        } catch (...) {
            errors[i] = std::current_exception();
            std::size_t seen = first_failure.load(std::memory_order_relaxed);
            while (i < seen && !first_failure.compare_exchange_weak(seen, i, std::memory_order_relaxed)) {
            }
        }
    }
    const std::size_t failed = first_failure.load();
    if (failed < count) {
        std::rethrow_exception(errors[failed]);
    }
}

}  // namespace tavrin::native
