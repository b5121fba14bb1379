"""The time layer: set-up (reading the ΔT data) in fresh interpreters, one
UTC or Universal-Time conversion, the inverse from TT, and the wall time of
the `positions` command.

Run with the project's environment: ``.venv/bin/python bench/bench_time_layer.py``."""

import datetime as dt
import json
import statistics
import subprocess
import sys
import time

from timing import median_us_per_item

RUNS = 9

PROBE = """
import json, time
import numpy, skyfield, _tavrin_native
from tavrin_native import timescale
from tavrin_native.delta_t import DeltaT
t0 = time.perf_counter()
DeltaT()
print(json.dumps(time.perf_counter() - t0))
"""


def main():
    setups = [json.loads(subprocess.run([sys.executable, "-c", PROBE], capture_output=True, text=True,
                                        check=True).stdout) for _ in range(RUNS)]
    print(f"ΔT data set-up (fresh interpreter, median of {RUNS}): {statistics.median(setups) * 1e3:.1f} ms")

    from tavrin_native import timescale
    utc = [dt.datetime(1980, 1, 1, tzinfo=dt.timezone.utc) + dt.timedelta(hours=37 * k) for k in range(2000)]
    ut = [dt.datetime(1920, 1, 1, tzinfo=dt.timezone.utc) + dt.timedelta(hours=37 * k) for k in range(2000)]
    timescale.instant(utc[0])
    tts = [timescale.instant(m).jd_tt for m in utc]

    def convert(moments):
        for m in moments:
            timescale.instant(m)

    def invert(epochs):
        for jd in epochs:
            timescale.instant_from_tt(jd)

    print(f"instant() from UTC (1980-2000):     {median_us_per_item(convert, utc, 15):.2f} µs")
    print(f"instant() from UT (1920-1940):      {median_us_per_item(convert, ut, 15):.2f} µs")
    print(f"instant_from_tt() (1980-2000):      {median_us_per_item(invert, tts, 15):.2f} µs")

    walls = []
    for _ in range(RUNS):
        start = time.perf_counter()
        subprocess.run([sys.executable, "-m", "tavrin_native", "positions", "--date", "1950-06-15T12:00"],
                       capture_output=True, check=True)
        walls.append(time.perf_counter() - start)
    print(f"`positions --date 1950-06-15T12:00` wall time (median of {RUNS}): {statistics.median(walls) * 1e3:.0f} ms")


if __name__ == "__main__":
    main()
