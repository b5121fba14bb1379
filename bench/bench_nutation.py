"""Nutation: a fresh-epoch ``nutation_2000a`` against ``erfa.nut06a`` in one
process, and the cost of a memo hit.

Run with the project's environment: ``.venv/bin/python bench/bench_nutation.py``.
Each figure is the median over repetitions of the time per call."""

import erfa
import numpy as np

import _tavrin_native as native
from tavrin_native import register_nutation_tables
from timing import median_us_per_item

EPOCHS = 2000
REPEATS = 15


def per_call_us(loop, items):
    return median_us_per_item(loop, items, REPEATS)


def main():
    register_nutation_tables()
    rng = np.random.default_rng(0)
    # Distinct epochs, more than the eight-slot memo holds: every call computes.
    epochs = [float(jd) for jd in rng.uniform(2415020.5, 2488069.5, EPOCHS)]
    same = [2460000.5] * EPOCHS
    nutation = native.nutation_2000a
    nut06a = erfa.nut06a

    rows = [
        ("erfa.nut06a, fresh epochs", per_call_us(lambda e: [nut06a(jd, 0.0) for jd in e], epochs)),
        ("nutation_2000a, fresh epochs", per_call_us(lambda e: [nutation(jd) for jd in e], epochs)),
        ("nutation_2000a, memo hit", per_call_us(lambda e: [nutation(jd) for jd in e], same)),
        ("mean_obliquity_p03 (a bare call)",
         per_call_us(lambda e: [native.mean_obliquity_p03(jd) for jd in e], epochs)),
    ]
    try:
        import _tavrin_native_testing as testing
    except ImportError:
        testing = None
    if testing is not None:
        from tavrin_native import nutation_2000a_tables

        longitude, obliquity, longitude_j0, obliquity_j0 = nutation_2000a_tables()
        testing.set_nutation_tables([list(r) for r in longitude], [list(r) for r in obliquity],
                                    longitude_j0, obliquity_j0)
        rows += [
            ("  scalar kernel (no AVX2)", per_call_us(lambda e: [testing.nutation_kernel(jd, "scalar") for jd in e],
                                                      epochs)),
            ("  plain row-by-row loop", per_call_us(lambda e: [testing.nutation_reference(jd) for jd in e],
                                                    epochs[:300])),
        ]

    reference = rows[0][1]
    print(f"AVX2 available: {native._runtime_avx2_available()}")
    print(f"{'operation':40s} {'us/call':>9s} {'ratio to nut06a':>16s}")
    for name, value in rows:
        print(f"{name:40s} {value:9.2f} {value / reference:16.3f}")


if __name__ == "__main__":
    main()
