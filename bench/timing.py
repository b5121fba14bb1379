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
