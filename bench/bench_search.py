"""Event searches against the same work done from Python and by skyfield.

1. find_ingresses and find_stations of Mercury (geocentric, DE421) over ten
   years with a one-day step: function evaluations per second, against the
   same scan driven from Python (jplephem states, scipy.optimize.brentq on
   every bracket).
2. SearchPool.run with station and ingress tasks of Mercury to Pluto over a
   century (1950-2050) at one-day and half-day steps: wall time.
3. `tavrin-native events` for 2024, all bodies: wall time in process and as a
   fresh process, against skyfield.almanac finding the lunar phases and the
   seasons of the same year.

Run:  PYTHONPATH=build/dev:python .venv/bin/python bench/bench_search.py [--repeat N]
"""

import argparse
import contextlib
import io
import math
import subprocess
import sys

import _tavrin_native as native
import numpy as np
from jplephem.spk import SPK
from scipy.optimize import brentq

from tavrin_native import cli
from tavrin_native.ephemeris import Ephemeris
from timing import median_us_per_item

START = 2460310.5  # 2024-01-01 TDB
DECADE = 3652.5
CENTURY = (2433282.5, 2433282.5 + 36525.0)  # 1950-2050
PLANETS = ("Mercury", "Venus", "Mars", "Jupiter", "Saturn", "Uranus", "Neptune", "Pluto")
CHAINS = {"Mercury": [(0, 1), (1, 199)], "Earth": [(0, 3), (3, 399)]}


def timed(call, repeat):
    """Median seconds of `call()` over `repeat` runs, and its result."""
    results = []
    seconds = median_us_per_item(lambda _items: results.append(call()), [None], repeat) / 1e6
    return seconds, results[-1]


def jplephem_functions(kernel):
    """fold30 of Mercury's geocentric frame longitude and its rate, from jplephem."""

    def relative(t):
        p, v = 0.0, 0.0
        for sign, body in ((1.0, "Mercury"), (-1.0, "Earth")):
            for center, target in CHAINS[body]:
                dp, dv = kernel[center, target].compute_and_differentiate(t)
                p, v = p + sign * dp, v + sign * dv
        return p, v

    def fold30(t):
        p, _v = relative(t)
        r = math.fmod(math.degrees(math.atan2(p[1], p[0])) % 360.0, 30.0)
        return r - 30.0 if r > 15.0 else r

    def speed(t):
        p, v = relative(t)
        return (v[1] * p[0] - v[0] * p[1]) / (p[0] ** 2 + p[1] ** 2) * 57.29577951308232

    return fold30, speed


def python_scan(f, a, b, step):
    """find_roots' scan in Python, brentq on every bracket."""
    roots = []
    t, ft = a, f(a)
    while t < b:
        u = min(b, t + step)
        fu = f(u)
        if ft * fu <= 0.0:
            roots.append(brentq(f, t, u, xtol=1e-12))
        t, ft = u, fu
    return roots


def counted(f):
    count = [0]

    def wrapper(t):
        count[0] += 1
        return f(t)

    return wrapper, count


def native_functions(mercury, earth):
    """The two searched functions built in Python over the native evaluators,
    only to count how many evaluations find_roots makes."""

    def relative(t):
        a, b = mercury.evaluate(t), earth.evaluate(t)
        return [x - y for x, y in zip(a, b)]

    def fold30(t):
        s = relative(t)
        r = math.fmod(math.degrees(math.atan2(s[1], s[0])) % 360.0, 30.0)
        return r - 30.0 if r > 15.0 else r

    def speed(t):
        s = relative(t)
        return (s[4] * s[0] - s[3] * s[1]) / (s[0] ** 2 + s[1] ** 2) * 57.29577951308232

    return fold30, speed


def searches(ephemeris, repeat):
    mercury, earth = ephemeris.barycentric("Mercury"), ephemeris.barycentric("Earth")
    kernel = SPK.open(ephemeris.path)
    jpl_fold, jpl_speed = jplephem_functions(kernel)
    our_fold, our_speed = native_functions(mercury, earth)
    print(f"Mercury over ten years from 2024, step 1 day (median of {repeat})")
    print(f"{'search':<16} {'roots':>6} {'evaluations':>12} {'native evals/s':>15} {'Python evals/s':>15} "
          f"{'native ms':>10} {'Python ms':>10} {'speed-up':>9}")
    for name, search, ours, theirs in (("find_ingresses", native.find_ingresses, our_fold, jpl_fold),
                                       ("find_stations", native.find_stations, our_speed, jpl_speed)):
        native_time, roots = timed(lambda: search(mercury, earth, START, START + DECADE, 1.0), repeat)
        f, count = counted(ours)
        native.find_roots(f, START, START + DECADE, 1.0)
        evaluations = count[0]
        g, python_count = counted(theirs)
        python_time, reference = timed(lambda: python_scan(g, START, START + DECADE, 1.0), 1)
        assert len(reference) == len(roots) and np.max(np.abs(np.subtract(reference, roots))) < 1e-8
        print(f"{name:<16} {len(roots):>6} {evaluations:>12} {evaluations / native_time:>15,.0f} "
              f"{python_count[0] / python_time:>15,.0f} {native_time * 1e3:>10.2f} {python_time * 1e3:>10.1f} "
              f"{python_time / native_time:>8.0f}x")
    kernel.close()


def pool(ephemeris, repeat):
    earth = ephemeris.barycentric("Earth")
    search_pool = native.SearchPool()
    for planet in PLANETS:
        search_pool.add_station_task(ephemeris.barycentric(planet), earth)
        search_pool.add_ingress_task(ephemeris.barycentric(planet), earth)
    print(f"\nSearchPool.run, stations and ingresses of {len(PLANETS)} planets, 1950-2050 (median of {repeat})")
    for step in (1.0, 0.5):
        seconds, results = timed(lambda: search_pool.run(*CENTURY, step), repeat)
        print(f"  dt = {step} day: {seconds:.3f} s, {len(results)} results")


def events(repeat):
    from skyfield import almanac
    from skyfield.api import load, load_file

    from tavrin_native.ephemeris import default_kernel_path

    argv = ["events", "--from", "2024-01-01", "--to", "2025-01-01"]

    def in_process():
        with contextlib.redirect_stdout(io.StringIO()):
            cli.main(argv)

    command = [sys.executable, "-m", "tavrin_native", *argv]
    ours, _ = timed(in_process, repeat)
    fresh, _ = timed(lambda: subprocess.run(command, check=True, capture_output=True), repeat)

    ts, eph = load.timescale(builtin=True), load_file(str(default_kernel_path()))
    t0, t1 = ts.utc(2024, 1, 1), ts.utc(2025, 1, 1)

    def skyfield_year():
        almanac.find_discrete(t0, t1, almanac.moon_phases(eph))
        almanac.find_discrete(t0, t1, almanac.seasons(eph))

    theirs, _ = timed(skyfield_year, repeat)
    print(f"\ntavrin-native events, 2024, all ten bodies (median of {repeat})")
    print(f"  in process: {ours:.3f} s   fresh process: {fresh:.3f} s")
    print(f"  skyfield.almanac phases + seasons only: {theirs:.3f} s   ratio ours/theirs (in process): "
          f"{ours / theirs:.2f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repeat", type=int, default=5)
    args = parser.parse_args()
    with Ephemeris() as ephemeris:
        searches(ephemeris, args.repeat)
        pool(ephemeris, args.repeat)
    events(args.repeat)


if __name__ == "__main__":
    main()
