"""The `positions --json` command as a fresh process on JPL DE440 (the
default) and on DE421: wall time and peak resident memory, medians over
repetitions, and the ratios DE440 / DE421.

Run with the project's environment: ``.venv/bin/python bench/bench_default_kernel.py``."""

import os
import statistics
import subprocess
import sys
import time

REPEATS = 15


def run_once(kernel):
    """(wall seconds, peak RSS in MB) of one command run."""
    argv = [sys.executable, "-m", "tavrin_native", "positions", "--date", "2024-03-20T12:00", "--json",
            "--kernel", kernel]
    start = time.perf_counter()
    child = subprocess.Popen(argv, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    if status != 0:
        raise RuntimeError(f"{' '.join(argv)} failed")
    return wall, usage.ru_maxrss / 1024.0


def main():
    results = {}
    for kernel in ("de421", "de440"):
        run_once(kernel)  # warm the page cache and the bytecode
        runs = [run_once(kernel) for _ in range(REPEATS)]
        results[kernel] = (statistics.median(r[0] for r in runs), statistics.median(r[1] for r in runs))
    print(f"{'kernel':<8} {'wall (ms)':>10} {'peak RSS (MB)':>14}")
    for kernel, (wall, rss) in results.items():
        print(f"{kernel:<8} {wall * 1e3:10.1f} {rss:14.1f}")
    (w440, m440), (w421, m421) = results["de440"], results["de421"]
    print(f"DE440 / DE421 wall {w440 / w421:.2f}x, peak memory {m440 - m421:+.1f} MB")


if __name__ == "__main__":
    main()
