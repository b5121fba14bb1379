"""Heliacal visibility: the time of a 366-day rising and setting search with
and without a nutation cache, and one topocentric altitude against the same
reduction with pyerfa and with skyfield, in one process.

Run with the project's environment: ``.venv/bin/python bench/bench_visibility.py``.
Each figure is the median over repetitions."""

import math

import erfa
import numpy as np

import _tavrin_native as native
from tavrin_native import register_nutation_tables
from tavrin_native.ephemeris import Ephemeris
from tavrin_native.stars import star_named
from timing import median_us_per_item, median_ms

CAIRO = (30.0444, 31.2357)
START = 2460676.5  # 2025-01-01 0h UT
DELTA_T = 69.184
REPEATS = 11
CALLS = 400


def search_rows(sun, earth, star):
    arcus = native.arcus_visionis(-1.46, 6.5, 0.25)
    args = (star, sun, START, *CAIRO, arcus, 366, DELTA_T, earth)
    warm = native.NutationEpochCache()
    native.search_heliacal_rising(*args, nutation_cache=warm)
    rows = []
    for name, search in (("search_heliacal_rising", native.search_heliacal_rising),
                         ("search_heliacal_setting", native.search_heliacal_setting)):
        rows += [
            (f"{name}, no cache", median_ms(lambda: search(*args), REPEATS)),
            (f"{name}, new cache", median_ms(lambda: search(*args, nutation_cache=native.NutationEpochCache()), REPEATS)),
            (f"{name}, filled cache", median_ms(lambda: search(*args, nutation_cache=warm), REPEATS)),
        ]
    return rows


def erfa_altitude(p, velocity, jd_ut, delta_t, lat, lon):
    """The same reduction as target_topocentric_altitude, with pyerfa."""
    jd_tt = jd_ut + delta_t / 86400.0
    v = velocity / (299792.458 * 86400.0)
    r = np.linalg.norm(p)
    p = r * erfa.ab(p / r, v, 1.0, math.sqrt(1.0 - v @ v))
    q = erfa.pnm06a(jd_tt, 0.0) @ p
    gast = erfa.gst06a(jd_ut, 0.0, jd_tt, 0.0)
    site = erfa.gd2gc(1, math.radians(lon), math.radians(lat), 0.0) / 1000.0
    c, s = math.cos(gast), math.sin(gast)
    r = q - np.array([c * site[0] - s * site[1], s * site[0] + c * site[1], site[2]])
    hour_angle = gast + math.radians(lon) - math.atan2(r[1], r[0])
    return math.degrees(erfa.hd2ae(hour_angle, math.asin(r[2] / np.linalg.norm(r)), math.radians(lat))[1])


def altitude_rows(ephemeris, sun, earth):
    from skyfield.api import load, wgs84
    from skyfield.jpllib import SpiceKernel

    epochs = [START + 0.013 * i for i in range(CALLS)]  # distinct: every call computes its nutation
    lat, lon = CAIRO
    ours = median_us_per_item(
        lambda e: [native.target_topocentric_altitude(sun, jd, lat, lon, 1013.25, 10.0, False, DELTA_T, earth)
                   for jd in e], epochs, REPEATS)

    sun_raw, earth_raw = ephemeris.geocentric("Sun"), ephemeris.barycentric("Earth")
    states = {jd: (np.array(sun_raw.evaluate(jd + DELTA_T / 86400.0)[:3]),
                   np.array(earth_raw.evaluate(jd + DELTA_T / 86400.0)[3:])) for jd in epochs}
    pyerfa = median_us_per_item(
        lambda e: [erfa_altitude(*states[jd], jd, DELTA_T, lat, lon) for jd in e], epochs, REPEATS)

    ts = load.timescale()
    kernel = SpiceKernel(ephemeris.path)
    observer = kernel["earth"] + wgs84.latlon(lat, lon)
    target = kernel["sun"]
    times = [ts.ut1_jd(jd) for jd in epochs]
    skyfield_scalar = median_us_per_item(
        lambda ts_: [observer.at(t).observe(target).apparent().altaz() for t in ts_], times[:100], 3)
    vector = ts.ut1_jd(np.array(epochs))
    skyfield_vector = median_us_per_item(
        lambda _: observer.at(vector).observe(target).apparent().altaz(), epochs, REPEATS)
    kernel.close()
    return [
        ("target_topocentric_altitude (with its evaluations)", ours),
        ("pyerfa reduction (Sun and Earth states given)", pyerfa),
        ("skyfield altaz, one time per call", skyfield_scalar),
        (f"skyfield altaz, one call over {CALLS} times (per time)", skyfield_vector),
    ]


def main():
    register_nutation_tables()
    with Ephemeris() as ephemeris:
        sun = native.TtToTdbEvaluator(ephemeris.geocentric("Sun"))
        earth = native.TtToTdbEvaluator(ephemeris.barycentric("Earth"))
        star = star_named("Sirius").evaluator()
        print(f"AVX2 available: {native._runtime_avx2_available()}")
        print("Sirius at Cairo from 2025-01-01, 366 days")
        print(f"{'search':44s} {'ms':>8s}")
        for name, value in search_rows(sun, earth, star):
            print(f"{name:44s} {value:8.2f}")
        rows = altitude_rows(ephemeris, sun, earth)
    print()
    print(f"{'altitude of the Sun':56s} {'us/call':>9s} {'ours / theirs':>14s}")
    for name, value in rows:
        print(f"{name:56s} {value:9.2f} {rows[0][1] / value:14.3f}")


if __name__ == "__main__":
    main()
