"""spk_chebyshev_series_bulk_evaluate against jplephem's vectorised numpy
evaluation of the same DE421 records, in one process.

Run with the project's environment: .venv/bin/python bench/bench_chebyshev_bulk.py
Prints medians over repetitions and the ratio ours / jplephem (below 1 is faster)."""

import argparse
import statistics
import time

import numpy as np
from jplephem.spk import SPK

import _tavrin_native as native
from tavrin_native import default_kernel_path


def median_seconds(calls, repeats):
    """Median time of each call; the calls take turns in every repetition so
    that a change in the machine's load affects them alike."""
    for call in calls:
        call()  # warm-up: jplephem maps its arrays on first use
    times = [[] for _ in calls]
    for _ in range(repeats):
        for call, spent in zip(calls, times):
            t0 = time.perf_counter()
            call()
            spent.append(time.perf_counter() - t0)
    return [statistics.median(spent) for spent in times]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--requests", type=int, default=100_000)
    parser.add_argument("--repeats", type=int, default=21)
    parser.add_argument("--center", type=int, default=3)
    parser.add_argument("--target", type=int, default=301, help="DE421 segment (default: Moon from the EMB)")
    args = parser.parse_args()

    path = str(default_kernel_path())
    kernel = SPK.open(path)
    segment = kernel[args.center, args.target]
    payload = native.read_spk_chebyshev_segment_payload(path, segment.start_i, segment.end_i, True, 2)
    coefficients = payload["coefficients"]
    init, intlen = payload["init"], payload["intlen"]

    rng = np.random.default_rng(1)
    tdb = rng.uniform(segment.start_jd + 1.0, segment.end_jd - 1.0, size=args.requests)

    def prepare():
        seconds = (tdb - 2451545.0) * 86400.0 - init
        index = np.floor(seconds / intlen).astype(np.int64)
        s = 2.0 * (seconds - index * intlen) / intlen - 1.0
        scales = np.full(args.requests, 2.0 * 86400.0 / intlen)
        return index.tolist(), s.tolist(), scales.tolist()

    indices, s_values, scales = prepare()

    def ours():
        return native.spk_chebyshev_series_bulk_evaluate(coefficients, indices, s_values, scales, True)

    def ours_with_preparation():
        i, s, d = prepare()
        return native.spk_chebyshev_series_bulk_evaluate(coefficients, i, s, d, True)

    def ours_coefficient_conversion_only():
        # One request: the cost of converting the coefficient cube and the
        # small argument lists, with next to no evaluation.
        return native.spk_chebyshev_series_bulk_evaluate(coefficients, [0], [0.0], [1.0], True)

    def theirs():
        return segment.compute_and_differentiate(tdb)

    values, rates = ours()
    position, velocity = theirs()
    agreement = (np.max(np.abs(np.array(values) - position.T)), np.max(np.abs(np.array(rates) - velocity.T)))

    del values, rates, position, velocity
    t_theirs, t_ours, t_ours_prep, t_conversion = median_seconds(
        [theirs, ours, ours_with_preparation, ours_coefficient_conversion_only], args.repeats)
    kernel.close()

    k = payload["coefficient_count"]
    print(f"segment {args.target} wrt {args.center}: {payload['record_count']} records of 3 x {k} coefficients; "
          f"{args.requests} requests with rates; median of {args.repeats}")
    print(f"max |ours - jplephem|: position {agreement[0]:.2e} km, velocity {agreement[1]:.2e} km/day")
    print(f"{'':44s} {'ms':>9s} {'ours/jplephem':>14s}")
    print(f"{'jplephem compute_and_differentiate':44s} {t_theirs * 1e3:9.2f} {'':>14s}")
    print(f"{'bulk call (lists prepared beforehand)':44s} {t_ours * 1e3:9.2f} {t_ours / t_theirs:14.2f}")
    print(f"{'bulk call + index/s preparation in numpy':44s} {t_ours_prep * 1e3:9.2f} {t_ours_prep / t_theirs:14.2f}")
    print(f"{'  of which coefficient cube conversion':44s} {t_conversion * 1e3:9.2f}")


if __name__ == "__main__":
    main()
