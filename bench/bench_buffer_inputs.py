"""Inputs from ready numpy arrays of 1,000,000 elements against the same from
lists, and against the equivalent numpy (or numpy-based jplephem) work.

For each operation: the call from lists, from float64 arrays (read in place),
from float32 arrays (converted in native code), the input conversion alone
from float64 arrays (the same call made to fail right after converting its
inputs: one column one element short, or a first epoch outside coverage), and
the numpy equivalent on arrays. Medians over repetitions, in milliseconds.
The conversion-only call of evaluate_batch also allocates its output (six
doubles per epoch), which dominates it: the float64 epochs are borrowed in
place.

Run with the project's environment: .venv/bin/python bench/bench_buffer_inputs.py"""

import statistics
import time

import numpy as np
from jplephem.spk import SPK

import _tavrin_native as native
from tavrin_native import default_kernel_path

COUNT = 1_000_000
REPEATS = 5


def medians_ms(calls):
    """Median time of each call; the calls take turns in every repetition so
    that a change in the machine's load affects them alike."""
    times = [[] for _ in calls]
    for _ in range(REPEATS):
        for call, spent in zip(calls, times):
            start = time.perf_counter()
            call()
            spent.append((time.perf_counter() - start) * 1e3)
    return [statistics.median(spent) for spent in times]


def failing(call):
    def run():
        try:
            call()
        except (RuntimeError, ValueError):
            return
        raise AssertionError("the conversion-only call was expected to fail")
    return run


def numpy_to_spherical(x, y, z):
    r = np.sqrt(x * x + y * y + z * z)
    keep = r >= 1e-15
    lon = np.where(keep, np.degrees(np.arctan2(y, x)), 0.0)
    lat = np.where(keep, np.degrees(np.arcsin(np.clip(z / np.where(keep, r, 1.0), -1.0, 1.0))), 0.0)
    return lon, lat, r


def numpy_normalize_longitude(lon):
    m = np.fmod(lon + 180.0, 360.0)
    return np.where(m < 0.0, m + 360.0, m) - 180.0


def numpy_chebyshev(coefficients, indices, s, scales):
    """Values and rates of ascending-degree series (records x components x K)
    by the Clenshaw recurrence, vectorised over requests."""
    c = coefficients[indices]  # requests x components x K
    k = c.shape[2]
    x = s[:, None]
    b1 = b2 = np.zeros(c.shape[:2])
    d1 = d2 = np.zeros(c.shape[:2])
    for j in range(k - 1, 0, -1):
        b1, b2, d1, d2 = 2 * x * b1 - b2 + c[:, :, j], b1, 2 * x * d1 - d2 + 2 * b1, d1
    values = x * b1 - b2 + c[:, :, 0]
    rates = (x * d1 - d2 + b1) * scales[:, None]
    return values, rates


def main():
    rng = np.random.default_rng(0)
    x, y, z = (rng.normal(size=COUNT) for _ in range(3))
    lon = rng.uniform(-720.0, 720.0, COUNT)

    path = str(default_kernel_path())
    handle = native.open_spk_kernel(path)
    moon = next(s["descriptor"] for s in native.read_daf_catalog(path)["summaries"] if s["descriptor"][2] == 301)
    segment = handle.load_segment_evaluator(moon[6], moon[7], moon[5])
    start, end = (t / 86400.0 + 2451545.0 for t in moon[:2])
    epochs = rng.uniform(start, end, COUNT)
    broken_epochs = epochs.copy()
    broken_epochs[0] = start - 1.0
    kernel = SPK.open(path)
    jpl_moon = kernel[3, 301]

    records = np.array(segment.chebyshev_records(0, 64)).reshape(64, 3, -1)  # ascending degree
    descending = records[:, :, ::-1]
    indices = rng.integers(0, 64, COUNT).astype(np.int32)
    s = rng.uniform(-1.0, 1.0, COUNT)
    scales = np.full(COUNT, 2.0)

    cases = [
        ("cartesian_to_spherical_bulk",
         lambda a, b, c: native.cartesian_to_spherical_bulk(a, b, c), (x, y, z),
         failing(lambda: native.cartesian_to_spherical_bulk(x, y, z[:-1])),
         lambda: numpy_to_spherical(x, y, z)),
        ("normalize_longitude_bulk",
         lambda a: native.normalize_longitude_bulk(a), (lon,), None,
         lambda: numpy_normalize_longitude(lon)),
        ("evaluate_batch (DE421 Moon)",
         lambda a: segment.evaluate_batch(a), (epochs,),
         failing(lambda: segment.evaluate_batch(broken_epochs)),
         lambda: jpl_moon.compute_and_differentiate(epochs)),
        ("spk_chebyshev_series_bulk_evaluate",
         lambda a, b, c: native.spk_chebyshev_series_bulk_evaluate(descending, a, b, c, True),
         (indices, s, scales),
         failing(lambda: native.spk_chebyshev_series_bulk_evaluate(descending, indices, s, scales[:-1], True)),
         lambda: numpy_chebyshev(records, indices, s, scales)),
    ]
    print(f"{COUNT:,} elements per input; medians of {REPEATS} in ms")
    print(f"{'operation':36s} {'lists':>8s} {'float64':>8s} {'float32':>8s} {'convert':>8s} {'share':>6s} "
          f"{'numpy':>8s} {'ours/np':>8s}")
    for name, call, arrays, convert_only, numpy_call in cases:
        lists = [a.tolist() for a in arrays]
        singles = [a.astype(np.float32) if a.dtype == np.float64 else a for a in arrays]
        calls = [lambda: call(*lists), lambda: call(*arrays), lambda: call(*singles), numpy_call]
        from_lists, from_arrays, from_singles, reference = medians_ms(calls)
        conversion = medians_ms([convert_only])[0] if convert_only else float("nan")
        print(f"{name:36s} {from_lists:8.1f} {from_arrays:8.1f} {from_singles:8.1f} {conversion:8.2f} "
              f"{conversion / from_arrays:6.1%} {reference:8.1f} {from_arrays / reference:8.2f}")
    handle.close()
    kernel.close()


if __name__ == "__main__":
    main()
