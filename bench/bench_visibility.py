"""Heliacal visibility: the four heliacal phases of a star over 366 days
against one heliacal rising by ``swe.heliacal_ut`` (Moshier mode, its
physical visibility model), the time of a 366-day morning rising and setting
search with and without a nutation cache, and one topocentric altitude
against the same reduction with pyerfa and with skyfield, in one process.

``swe.heliacal_ut`` reads its star catalogue, ``sefstars.txt``: the script
looks for it under ``$SE_EPHE_PATH`` and where Debian's ``swe-basic-data``
puts it, and leaves that row out without it.

Run with the project's environment: ``.venv/bin/python bench/bench_visibility.py``.
Each figure is the median over repetitions; ours and the peer's calls
alternate, so that a load on the machine weighs on both alike."""

import math
import os
import statistics
import time

import erfa
import numpy as np

import _tavrin_native as native
from tavrin_native import register_nutation_tables
from tavrin_native.ephemeris import Ephemeris
from tavrin_native.heliacal import HORIZON_DEG, heliacal_events
from tavrin_native.stars import star_named
from tavrin_native.timescale import instant, parse_date
from timing import median_ms, median_us_per_item

CAIRO = (30.0444, 31.2357)
START = 2460676.5  # 2025-01-01 0h UT
DELTA_T = 69.184
REPEATS = 11
CALLS = 400
# The five cases of the phase tests: star, latitude, east longitude.
PHASE_CASES = (("Sirius", 30.0444, 31.2357), ("Regulus", 40.7128, -74.0060), ("Aldebaran", -33.8688, 151.2093),
               ("Spica", 69.6492, 18.9553), ("Vega", 30.0, 31.0))
STAR_CATALOGUE_DIRS = (os.environ.get("SE_EPHE_PATH", ""), "/usr/share/libswe/ephe", "/usr/share/swisseph",
                       "/usr/local/share/swisseph")


def swiss_rising(swe, name, lat, lon):
    """One heliacal rising from 2025-01-01 by the peer's physical model
    (standard atmosphere, a 36-year-old observer with normal sight)."""
    return swe.heliacal_ut(START, (lon, lat, 0.0), (1013.25, 15.0, 40.0, 0.0), (36.0, 1.0, 0, 0, 0, 0), name,
                           swe.HELIACAL_RISING, swe.FLG_MOSEPH)


def alternating_ms(calls, repeats):
    """Median milliseconds of each call, the calls run in turn."""
    times = [[] for _ in calls]
    for _ in range(repeats):
        for call, spent in zip(calls, times):
            start = time.perf_counter()
            call()
            spent.append((time.perf_counter() - start) * 1e3)
    return [statistics.median(spent) for spent in times]


def phase_rows(ephemeris, sun, earth):
    """The four phases of each case over 366 days: `heliacal_events` with an
    open ephemeris, the native scan alone, and the peer's one rising."""
    try:
        import swisseph as swe
    except ImportError:
        swe = None
    catalogue = next((d for d in STAR_CATALOGUE_DIRS if d and os.path.isfile(os.path.join(d, "sefstars.txt"))), None)
    if swe is not None and catalogue is not None:
        swe.set_ephe_path(catalogue)
    else:
        swe = None
    start = parse_date("2025-01-01")
    when = instant(start)
    nodes = ([when.jd_ut1 - 3.0, when.jd_ut1 + 369.0], [(when.jd_tt - when.jd_ut1) * 86400.0] * 2)
    rows = []
    for name, lat, lon in PHASE_CASES:
        star = star_named(name)
        evaluator = star.evaluator()
        arcus = native.arcus_visionis(star.magnitude, 6.5, 0.25)
        calls = [lambda: heliacal_events(name, lat, lon, start, 366, kernel=ephemeris),
                 lambda: native.find_heliacal_phases(evaluator, sun, earth, when.jd_ut1, when.jd_ut1 + 366.0, lat, lon,
                                                     arcus, HORIZON_DEG, *nodes)]
        if swe is not None:
            calls.append(lambda: swiss_rising(swe, name, lat, lon))
        rows.append((name, *alternating_ms(calls, REPEATS)))
    return rows, swe is not None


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
        phases, with_peer = phase_rows(ephemeris, sun, earth)
        rows = altitude_rows(ephemeris, sun, earth)
    print()
    print("four heliacal phases over 366 days from 2025-01-01 (ms); the peer: one heliacal rising, swe.heliacal_ut "
          "Moshier")
    print(f"{'star':10s} {'heliacal_events':>16s} {'native scan':>12s} {'swe rising':>11s} {'ours / swe':>11s}")
    for name, ours, scan, *peer in phases:
        theirs = f"{peer[0]:11.2f} {ours / peer[0]:11.3f}" if peer else "  (no sefstars.txt)"
        print(f"{name:10s} {ours:16.2f} {scan:12.2f} {theirs}")
    if with_peer:
        print(f"{'median':10s} {statistics.median(r[1] for r in phases):16.2f} "
              f"{statistics.median(r[2] for r in phases):12.2f} {statistics.median(r[3] for r in phases):11.2f} "
              f"{statistics.median(r[1] / r[3] for r in phases):11.3f}")
    print()
    print(f"{'altitude of the Sun':56s} {'us/call':>9s} {'ours / theirs':>14s}")
    for name, value in rows:
        print(f"{name:56s} {value:9.2f} {rows[0][1] / value:14.3f}")


if __name__ == "__main__":
    main()
