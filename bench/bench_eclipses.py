"""Eclipse searches, the eclipses command and the penumbral envelope.

- find_lunar_eclipses and find_solar_eclipses over 100 years (1950-2050,
  1-day step) on DE421 geocentric evaluators, against Swiss Ephemeris
  (Moshier mode) finding the eclipses of the same span one by one
  (lun_eclipse_when, sol_eclipse_when_glob);
- find_eclipses (the eclipses command's work) and the command itself over
  1900-2050;
- penumbral_envelope_candidates per call on a synthetic cone, and the
  objective evaluations its memo saves: counted by a small C++ driver built
  against the core library of a build directory (needs g++; skipped without).

    .venv/bin/python bench/bench_eclipses.py [--repeat N] [--build build/dev]
"""

import argparse
import datetime as dt
import math
import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import numpy as np

import _tavrin_native as native
from tavrin_native.eclipses import find_eclipses
from tavrin_native.ephemeris import Ephemeris
from tavrin_native.timescale import instant
from timing import median_run

R_SUN, R_MOON, R_EARTH = 696000.0, 1737.4, 6378.137
START, END = 2433282.5, 2469807.5  # 1950-01-01 to 2050-01-01, TDB
ROOT = Path(__file__).resolve().parent.parent

DRIVER = r"""
#include <cstdio>
#include <cstdlib>
#include "eclipses/penumbral_envelope.hpp"
using namespace tavrin::native;
int main(int argc, char** argv) {
    if (argc != 32) return 2;
    ShadowConeRow row; ShadowRow before, after;
    for (int i = 0; i < 15; ++i) row[i] = std::strtod(argv[1 + i], nullptr);
    for (int i = 0; i < 8; ++i) before[i] = std::strtod(argv[16 + i], nullptr);
    for (int i = 0; i < 8; ++i) after[i] = std::strtod(argv[24 + i], nullptr);
    EnvelopeObjectiveCounts counts;
    const auto candidates = penumbral_envelope_candidates(row, before, after, &counts);
    std::printf("%zu %zu %zu\n", counts.requests, counts.memo_hits, candidates.size());
}
"""


def swiss_count(swe, finder, start_ut, end_ut):
    count, t = 0, start_ut
    while True:
        times = finder(t, swe.FLG_MOSEPH, 0)[1]
        if times[0] >= end_ut:
            return count
        count += 1
        t = times[0] + 20.0


def cone(offset_km, shift=(0.0, 0.0, 0.0)):
    """The synthetic cone of the tests: shadow axis offset from the Earth's
    centre, the Moon 384400 km up the axis, cone terms from the radii."""
    axis = np.array([0.3, -0.8, 0.25]) / np.linalg.norm([0.3, -0.8, 0.25])
    u = np.cross(axis, (0.0, 0.0, 1.0))
    u /= np.linalg.norm(u)
    v = np.cross(axis, u)
    c1 = math.tan(math.asin((R_SUN + R_MOON) / 149597870.7))
    point = offset_km * u + np.asarray(shift)
    row8 = [*point, *axis, R_MOON + c1 * 384400.0, c1]
    return row8 + [-384400.0, *u, *v], row8


def memo_counts(build, rows):
    compiler = shutil.which(os.environ.get("CXX", "g++"))
    library = Path(build) / "libtavrin_core.a"
    if compiler is None or not library.is_file():
        return None
    with tempfile.TemporaryDirectory() as tmp:
        source, program = Path(tmp) / "driver.cpp", Path(tmp) / "driver"
        source.write_text(DRIVER)
        subprocess.run([compiler, "-std=c++20", "-O2", "-ffp-contract=off", f"-I{ROOT / 'src'}", str(source),
                        str(library), "-fopenmp", "-o", str(program)], check=True)
        out = subprocess.run([str(program), *(repr(float(x)) for x in rows)], check=True, capture_output=True, text=True)
    return tuple(int(x) for x in out.stdout.split())


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--build", default=str(ROOT / "build" / "dev"))
    args = parser.parse_args()

    with Ephemeris() as eph:
        sun, moon = eph.geocentric("Sun"), eph.geocentric("Moon")
        lunar_s, lunar = median_run(lambda: native.find_lunar_eclipses(sun, moon, START, END, R_SUN, R_MOON, R_EARTH,
                                                                  1.0), args.repeat)
        solar_s, solar = median_run(lambda: native.find_solar_eclipses(sun, moon, START, END, R_SUN, R_MOON, 1.0),
                               args.repeat)
    print("find_*_eclipses, 1950-2050, 1-day step (median of %d)" % args.repeat)
    print(f"  find_lunar_eclipses  {lunar_s * 1e3:8.1f} ms  {len(lunar)} events (penumbral or deeper)")
    print(f"  find_solar_eclipses  {solar_s * 1e3:8.1f} ms  {len(solar)} events (geocentric overlap of the discs)")
    try:
        import swisseph as swe
    except ImportError:
        swe = None
    if swe is not None:
        first = instant(dt.datetime(1950, 1, 1, tzinfo=dt.timezone.utc)).jd_ut1
        last = instant(dt.datetime(2050, 1, 1, tzinfo=dt.timezone.utc)).jd_ut1
        swe_lunar_s, n_lunar = median_run(lambda: swiss_count(swe, swe.lun_eclipse_when, first, last), args.repeat)
        swe_solar_s, n_solar = median_run(lambda: swiss_count(swe, swe.sol_eclipse_when_glob, first, last), args.repeat)
        print(f"  swe.lun_eclipse_when      {swe_lunar_s * 1e3:8.1f} ms  {n_lunar} eclipses"
              f"  (ours {swe_lunar_s / lunar_s:.1f}x faster)")
        print(f"  swe.sol_eclipse_when_glob {swe_solar_s * 1e3:8.1f} ms  {n_solar} eclipses"
              f"  (ours {swe_solar_s / solar_s:.1f}x faster)")

    span = (dt.datetime(1900, 1, 1), dt.datetime(2050, 1, 1))
    finder_s, found = median_run(lambda: find_eclipses(*span), max(1, args.repeat // 2))
    command = [sys.executable, "-m", "tavrin_native", "eclipses", "--from", "1900-01-01", "--to", "2050-01-01"]
    command_s, _ = median_run(lambda: subprocess.run(command, check=True, capture_output=True), max(1, args.repeat // 2))
    print("eclipses 1900-2050")
    print(f"  find_eclipses            {finder_s:6.2f} s  {len(found)} eclipses")
    print(f"  tavrin-native eclipses   {command_s:6.2f} s  (wall time of the whole command)")

    print("penumbral_envelope_candidates on synthetic cones (before/after: the cone shifted by 500 km)")
    for label, offset, same in (("full circle", 0.0, False), ("axis 3000 km off", 3000.0, False),
                                ("partial arc", 8000.0, False), ("identical rows", 9800.0, True)):
        row15, row8 = cone(offset)
        after = row8 if same else cone(offset, shift=(0.0, 500.0, 30.0))[1]
        calls = 3 if same else 100
        start = time.perf_counter()
        for _ in range(calls):
            candidates = native.penumbral_envelope_candidates(row15, row8, after)
        per_call = (time.perf_counter() - start) / calls
        line = f"  {label:<17} {per_call * 1e3:8.2f} ms per call, {len(candidates):6d} candidates"
        counts = memo_counts(args.build, row15 + row8 + after)
        if counts is None:
            line += "; memo counts skipped (no g++ or no libtavrin_core.a in --build)"
        else:
            requests, hits, _ = counts
            line += f"; objective requests {requests}, memo answers {hits} ({hits / requests:.1%})"
        print(line)

if __name__ == "__main__":
    main()
