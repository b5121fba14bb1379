"""Apparent geocentric ecliptic positions of the ten bodies: accuracy against
skyfield per body, time per call against pyswisseph (Moshier mode, with
speed) and skyfield, and the wall time of the ``positions`` command.

Run with the project's environment and the bench extras installed
(``.venv/bin/pip install pyswisseph skyfield``):
``.venv/bin/python bench/bench_planetary.py``."""

import statistics
import subprocess
import sys
import time

import numpy as np
import swisseph as swe
from skyfield.api import load, load_file
from skyfield.framelib import ecliptic_frame

from tavrin_native import default_kernel_path, positions

SKYFIELD_NAMES = {"Sun": "sun", "Moon": "moon", "Mercury": "mercury", "Venus": "venus", "Mars": "mars barycenter",
                  "Jupiter": "jupiter barycenter", "Saturn": "saturn barycenter", "Uranus": "uranus barycenter",
                  "Neptune": "neptune barycenter", "Pluto": "pluto barycenter"}
SWISS_BODIES = [swe.SUN, swe.MOON, swe.MERCURY, swe.VENUS, swe.MARS, swe.JUPITER, swe.SATURN, swe.URANUS,
                swe.NEPTUNE, swe.PLUTO]
REPEATS = 7


def median_seconds(call, count):
    times = []
    for _ in range(REPEATS):
        start = time.perf_counter()
        for k in range(count):
            call(k)
        times.append((time.perf_counter() - start) / count)
    return statistics.median(times)


def main():
    path = str(default_kernel_path())
    ephemeris = positions.PlanetaryPositions(path)
    evaluator = ephemeris.evaluator
    planets = load_file(path)
    earth = planets["earth"]
    ts = load.timescale(builtin=True)
    bodies = list(positions.BODIES)

    # Accuracy: 200 epochs over 1900-2050.
    worst = {name: [0.0, 0.0, 0.0] for name in bodies}
    for jd_tdb in np.random.default_rng(2050).uniform(2415100.0, 2469700.0, 200):
        t = ts.tdb_jd(jd_tdb)
        rotation, obliquity = positions.true_of_date_frame(t.tt)
        routes, body_specs = positions.route_specs(ephemeris.catalog, jd_tdb)
        rows = evaluator.evaluate_all_planets_apparent_geocentric_ecliptic(bodies, routes, body_specs, jd_tdb,
                                                                           obliquity, rotation)
        for name, lon, lat, dist, _speed, _r in rows:
            ref_lat, ref_lon, ref_dist = earth.at(t).observe(planets[SKYFIELD_NAMES[name]]).apparent().frame_latlon(
                ecliptic_frame)
            w = worst[name]
            w[0] = max(w[0], abs((lon - ref_lon.degrees + 180.0) % 360.0 - 180.0) * 3.6e6)
            w[1] = max(w[1], abs(lat - ref_lat.degrees) * 3.6e6)
            w[2] = max(w[2], abs(dist / ref_dist.km - 1.0))
    print("largest difference from skyfield over 200 epochs, 1900-2050")
    print(f"{'body':<8} {'longitude (mas)':>16} {'latitude (mas)':>15} {'distance (rel)':>15}")
    for name in bodies:
        print(f"{name:<8} {worst[name][0]:16.4f} {worst[name][1]:15.4f} {worst[name][2]:15.2e}")

    # Speed: one call for the ten bodies at distinct epochs.
    epochs = [2451545.0 + 3.7 * k for k in range(400)]
    frames = [positions.true_of_date_frame(jd) for jd in epochs]
    routes, body_specs = positions.route_specs(ephemeris.catalog, epochs[0])
    ours = median_seconds(lambda k: evaluator.evaluate_all_planets_apparent_geocentric_ecliptic(
        bodies, routes, body_specs, epochs[k], frames[k][1], frames[k][0]), len(epochs))
    step = 1.0 / 24.0
    rate_frames = [(positions.true_of_date_frame(jd - step), positions.true_of_date_frame(jd + step))
                   for jd in epochs]
    ours_with_speed = median_seconds(lambda k: evaluator.evaluate_all_planets_apparent_with_speed(
        bodies, routes, body_specs, epochs[k], frames[k][1], frames[k][0], step, epochs[k] - step,
        rate_frames[k][0][1], rate_frames[k][0][0], epochs[k] + step, rate_frames[k][1][1], rate_frames[k][1][0]),
        len(epochs))
    flags = swe.FLG_MOSEPH | swe.FLG_SPEED
    swiss = median_seconds(lambda k: [swe.calc_ut(epochs[k], body, flags) for body in SWISS_BODIES], len(epochs))
    times = [ts.tdb_jd(jd) for jd in epochs[:40]]
    targets = [planets[SKYFIELD_NAMES[name]] for name in bodies]
    sky = median_seconds(lambda k: [earth.at(times[k]).observe(p).apparent().frame_latlon(ecliptic_frame)
                                    for p in targets], len(times))
    print()
    print(f"{'ten bodies, one call':<52} {'us':>10} {'ratio to ours':>14}")
    for name, seconds in [("evaluate_all_planets_apparent_geocentric_ecliptic", ours),
                          ("evaluate_all_planets_apparent_with_speed", ours_with_speed),
                          ("pyswisseph calc_ut, Moshier, with speed", swiss),
                          ("skyfield observe().apparent().frame_latlon", sky)]:
        print(f"{name:<52} {seconds * 1e6:10.1f} {seconds / ours:14.2f}")

    walls = []
    for _ in range(5):
        start = time.perf_counter()
        subprocess.run([sys.executable, "-m", "tavrin_native", "positions", "--date", "2024-06-01T00:00:00"],
                       check=True, capture_output=True)
        walls.append(time.perf_counter() - start)
    print()
    print(f"positions command, wall time (median of 5): {statistics.median(walls) * 1000:.0f} ms")


if __name__ == "__main__":
    main()
