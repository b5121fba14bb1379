"""The Python path from a date to apparent positions of the ten bodies with
speeds, against the native call it wraps and against pyswisseph.

Times, per call, with medians over rounds in which the contenders take turns:
- native: NativePlanetaryEvaluator.evaluate_all_planets_apparent_with_speed
  with its arguments ready (route specs and the three frames);
- path: PlanetaryPositions.at(datetime), the whole path from a date (time
  scales, coverage checks, route specs, frames, native call, records);
- at_tdb: PlanetaryPositions.at_tdb from ready TDB and TT;
- swisseph: pyswisseph from the same date (julday, then calc_ut of the ten
  bodies with speed, Moshier ephemeris).
Prints both ratios the path is held to: path / native and swisseph / path.

Run with the project's environment: .venv/bin/python bench/bench_positions_path.py"""

import datetime as dt
import statistics
import time

import swisseph as swe

from tavrin_native import PlanetaryPositions, instant
from tavrin_native.positions import route_specs, true_of_date_frame

ROUNDS = 15
CALLS = 200
SWISS_BODIES = (swe.SUN, swe.MOON, swe.MERCURY, swe.VENUS, swe.MARS, swe.JUPITER, swe.SATURN, swe.URANUS,
                swe.NEPTUNE, swe.PLUTO)


def main():
    positions = PlanetaryPositions()
    start = dt.datetime(2026, 3, 20, 12, 0, tzinfo=dt.timezone.utc)
    dates = [start + dt.timedelta(hours=7 * i) for i in range(CALLS)]
    when = [instant(d) for d in dates]
    step = 1.0 / 24.0
    prepared = []
    for w in when:
        routes, bodies = route_specs(positions.catalog, w.jd_tdb)
        frames = [true_of_date_frame(w.jd_tt + k * step) for k in (0, -1, 1)]
        prepared.append((w.jd_tdb, routes, bodies, frames))
    names = list(positions.bodies if hasattr(positions, "bodies") else
                 ("Sun", "Moon", "Mercury", "Venus", "Mars", "Jupiter", "Saturn", "Uranus", "Neptune", "Pluto"))
    evaluator = positions.evaluator

    def native():
        for jd, routes, bodies, frames in prepared:
            evaluator.evaluate_all_planets_apparent_with_speed(
                names, routes, bodies, jd, frames[0][1], frames[0][0], step, jd - step, frames[1][1],
                frames[1][0], jd + step, frames[2][1], frames[2][0])

    def path():
        for d in dates:
            positions.at(d)

    def at_tdb():
        for w in when:
            positions.at_tdb(w.jd_tdb, w.jd_tt)

    def swisseph():
        flags = swe.FLG_MOSEPH | swe.FLG_SPEED
        for d in dates:
            jd_ut = swe.julday(d.year, d.month, d.day, d.hour + d.minute / 60.0 + d.second / 3600.0)
            for body in SWISS_BODIES:
                swe.calc_ut(jd_ut, body, flags)

    contenders = {"native": native, "path": path, "at_tdb": at_tdb, "swisseph": swisseph}
    for run in contenders.values():
        run()
    spent = {name: [] for name in contenders}
    for _ in range(ROUNDS):
        for name, run in contenders.items():
            t0 = time.perf_counter()
            run()
            spent[name].append((time.perf_counter() - t0) / CALLS * 1e6)
    median = {name: statistics.median(times) for name, times in spent.items()}
    for name, us in median.items():
        print(f"{name:10s} {us:8.1f} us per date")
    print(f"path / native   = {median['path'] / median['native']:.2f} (goal < 2)")
    print(f"swisseph / path = {median['swisseph'] / median['path']:.2f} (goal >= 4)")
    positions.close()


if __name__ == "__main__":
    main()
