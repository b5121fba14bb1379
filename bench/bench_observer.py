"""A year of risings, upper transits and settings of the Sun and Moon at one
site (Paris, 2025), against skyfield's almanac on the same kernel (DE440).

Times, per year of events, with medians over rounds in which the contenders
take turns:
- find_rise_set: the whole Python function, from two dates to the typed
  records with their UTC (time scales, ΔT nodes, evaluators, native search,
  records);
- native: the module's find_horizon_events alone, its arguments ready;
- skyfield: almanac.find_risings, find_settings and find_transits for the
  Sun and the Moon over the same span (its Time arrays, TT).
Also one place: observe_places for the ten bodies at a site (nutation, Earth
orientation, light time, aberration), per call.

Run with the project's environment: .venv/bin/python bench/bench_observer.py"""

import statistics
import time

from skyfield import almanac
from skyfield.api import load, load_file, wgs84

import _tavrin_native as native
from tavrin_native import Ephemeris, find_rise_set, instant
from tavrin_native.ephemeris import default_kernel_path
from tavrin_native.positions import BODIES
from tavrin_native.riseset import _search_chunk

ROUNDS = 9
LATITUDE, LONGITUDE = 48.85, 2.35
START, END = "2025-01-01", "2026-01-01"


def timed(function) -> float:
    start = time.perf_counter()
    function()
    return time.perf_counter() - start


def main():
    path = str(default_kernel_path())
    eph = load_file(path)
    ts = load.timescale()
    observer = eph["earth"] + wgs84.latlon(LATITUDE, LONGITUDE)
    t0, t1 = ts.utc(2025, 1, 1), ts.utc(2026, 1, 1)
    first, last = instant(START), instant(END)

    def skyfield_year():
        for body in ("sun", "moon"):
            for search in (almanac.find_risings, almanac.find_settings, almanac.find_transits):
                search(observer, eph[body], t0, t1)

    with Ephemeris(path) as ephemeris:
        span = (first.jd_tdb - 2.0, last.jd_tdb + 2.0)
        count = len(find_rise_set(LATITUDE, LONGITUDE, START, END, kernel=ephemeris))
        ours, bare, theirs = [], [], []
        for _ in range(ROUNDS):
            ours.append(timed(lambda: find_rise_set(LATITUDE, LONGITUDE, START, END, kernel=ephemeris)))
            bare.append(timed(lambda: _search_chunk(ephemeris, ("Sun", "Moon"), False, LATITUDE, LONGITUDE, 0.0,
                                                    first.jd_tt, last.jd_tt, span)))
            theirs.append(timed(skyfield_year))

        evaluators = [ephemeris.barycentric(name, *span) for name in BODIES]
        sun, earth = ephemeris.barycentric("Sun", *span), ephemeris.barycentric("Earth", *span)
        calls = 500
        place = []
        for _ in range(ROUNDS):
            place.append(timed(lambda: [native.observe_places(evaluators, earth, sun, first.jd_tt + 0.37 * i,
                                                              first.jd_ut1 + 0.37 * i, (LATITUDE, LONGITUDE, 0.0))
                                        for i in range(calls)]) / calls)

    ours_s, bare_s, theirs_s = statistics.median(ours), statistics.median(bare), statistics.median(theirs)
    print(f"Sun and Moon, rise/transit/set, {START} to {END} at {LATITUDE}, {LONGITUDE}: {count} events")
    print(f"find_rise_set      {ours_s * 1e3:8.1f} ms")
    print(f"  native search    {bare_s * 1e3:8.1f} ms")
    print(f"skyfield almanac   {theirs_s * 1e3:8.1f} ms")
    print(f"ratio ours / skyfield: {ours_s / theirs_s:.3f} (native alone {bare_s / theirs_s:.3f})")
    print(f"observe_places, ten bodies at a site: {statistics.median(place) * 1e6:.1f} us per call")


if __name__ == "__main__":
    main()
