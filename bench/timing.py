"""Timing shared by the benchmarks."""

import statistics
import time


def median_us_per_item(loop, items, repeats):
    """Median over `repeats` runs of `loop(items)`, in microseconds per item."""
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        loop(items)
        times.append((time.perf_counter() - start) / len(items) * 1e6)
    return statistics.median(times)


def median_run(call, repeats):
    """Median wall time of `repeats` calls of `call()` in seconds, and the
    result of the last call."""
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        result = call()
        times.append(time.perf_counter() - start)
    return statistics.median(times), result


def median_ms(call, repeats):
    """Median wall time of `repeats` calls of `call()` in milliseconds."""
    return median_run(call, repeats)[0] * 1e3
