"""One segment position through a kernel handle, against the NAIF toolkit's
``spkgps`` and ``jplephem`` on the same DE421 segment and epochs.

Run with the project's environment and the bench extras installed
(``.venv/bin/pip install jplephem spiceypy``):
``.venv/bin/python bench/bench_segment_position.py``.
Each figure is the median over repetitions of the time per position."""

import numpy as np
import spiceypy
from jplephem.spk import SPK

import _tavrin_native as native
from tavrin_native import default_kernel_path
from timing import median_us_per_item

EPOCHS = 5000
REPEATS = 15
J2000 = 2451545.0


def per_call_us(loop, items):
    return median_us_per_item(loop, items, REPEATS)


def main():
    path = str(default_kernel_path())
    handle = native.open_spk_kernel(path)
    moon = next(s["descriptor"] for s in handle.catalog()["summaries"] if s["descriptor"][2] == 301)
    start_i, end_i, data_type = moon[6], moon[7], moon[5]
    epochs = [float(jd) for jd in np.random.default_rng(1).uniform(2440000.0, 2470000.0, EPOCHS)]
    ets = [(jd - J2000) * 86400.0 for jd in epochs]

    spiceypy.furnsh(path)
    spkgps = spiceypy.spkgps
    kernel = SPK.open(path)
    segment = kernel[3, 301]
    evaluator = handle.load_segment_evaluator(start_i, end_i, data_type)
    position = handle.segment_position

    rows = [
        ("NativeSpkKernelHandle.segment_position",
         per_call_us(lambda e: [position(start_i, end_i, data_type, jd) for jd in e], epochs)),
        ("SpkSegmentEvaluator.position (held evaluator)",
         per_call_us(lambda e: [evaluator.position(jd) for jd in e], epochs)),
        ("spiceypy.spkgps", per_call_us(lambda e: [spkgps(301, et, "J2000", 3) for et in e], ets)),
        ("jplephem Segment.compute", per_call_us(lambda e: [segment.compute(jd) for jd in e], epochs)),
    ]
    spiceypy.unload(path)
    kernel.close()
    handle.close()

    base = rows[0][1]
    print(f"{'call':<48} {'us/call':>9} {'x handle':>9}")
    for name, us in rows:
        print(f"{name:<48} {us:9.2f} {us / base:9.2f}")


if __name__ == "__main__":
    main()
