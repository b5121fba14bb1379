"""Longitude functions and searches, occultations and the search pool.

Searches on DE421 are compared with the same scalar functions computed
independently from jplephem states (and pyerfa for the ecliptic of date) and
solved with scipy's brentq on brackets found by an independent scan."""

import math
import subprocess
import sys
import threading

import erfa
import numpy as np
import pytest
from jplephem.spk import SPK
from numpy.polynomial import chebyshev
from scipy.optimize import brentq

from lock_release import other_thread_runs_during
from tavrin_native.ephemeris import Ephemeris
from tavrin_native.nutation_tables import register_nutation_tables

J2000 = 2451545.0
Y2024 = 2460310.5  # 2024-01-01 0h TDB
SUN_KM, MOON_KM = 696000.0, 1737.4
ROOT_DAYS = 1e-8  # agreement required with the independent roots (under a millisecond)

CHAINS = {"Sun": [(0, 10)], "Moon": [(0, 3), (3, 301)], "Earth": [(0, 3), (3, 399)],
          "Mercury": [(0, 1), (1, 199)], "Venus": [(0, 2), (2, 299)], "Mars": [(0, 4)]}


@pytest.fixture(scope="module")
def de421(de421_path):
    with Ephemeris(de421_path) as ephemeris:
        yield ephemeris


@pytest.fixture(scope="module")
def jpl(de421_path):
    kernel = SPK.open(de421_path)
    yield kernel
    kernel.close()


@pytest.fixture(scope="module")
def nutation(native):
    if not native.nutation_2000r06_series_ready():
        register_nutation_tables()


def state(jpl, body, jd):
    """Barycentric position and velocity (km, km/day) from jplephem."""
    p, v = 0.0, 0.0
    for center, target in CHAINS[body]:
        dp, dv = jpl[center, target].compute_and_differentiate(jd)
        p, v = p + dp, v + dv
    return np.asarray(p), np.asarray(v)


def geocentric(jpl, body, jd):
    p, v = state(jpl, body, jd)
    pe, ve = state(jpl, "Earth", jd)
    return p - pe, v - ve


def wrap180(x):
    return (np.asarray(x) + 180.0) % 360.0 - 180.0


def frame_longitude(p):
    return np.degrees(np.arctan2(p[1], p[0])) % 360.0


def independent_roots(f, start, end, step):
    """Every sign change of f over a scan of [start, end], refined by brentq."""
    times = np.append(np.arange(start, end, step), end)
    values = [f(t) for t in times]
    return [brentq(f, a, b, xtol=1e-12, rtol=1e-15) for a, b, fa, fb in
            zip(times[:-1], times[1:], values[:-1], values[1:]) if fa * fb <= 0.0]


def assert_same_roots(found, expected):
    assert len(found) == len(expected)
    assert np.max(np.abs(np.subtract(found, expected)), initial=0.0) < ROOT_DAYS


def true_ecliptic_longitude(p, jd_tt):
    """Longitude of date from pyerfa: IAU 2006/2000A precession-nutation and
    the true obliquity."""
    q = erfa.pnm06a(jd_tt, 0.0) @ p
    eps = erfa.obl06(jd_tt, 0.0) + erfa.nut06a(jd_tt, 0.0)[1]
    return math.degrees(math.atan2(math.sin(eps) * q[2] + math.cos(eps) * q[1], q[0]))


# Searches on DE421 against independent computations.

def test_conjunctions_and_oppositions_of_the_moon_and_sun(native, de421, jpl):
    moon, sun, earth = de421.barycentric("Moon"), de421.barycentric("Sun"), de421.barycentric("Earth")
    found = native.find_conjunctions(moon, sun, earth, Y2024, Y2024 + 366.0, 1.0)

    def difference(t):
        return float(wrap180(frame_longitude(geocentric(jpl, "Moon", t)[0]) -
                             frame_longitude(geocentric(jpl, "Sun", t)[0])))

    assert_same_roots(found, independent_roots(difference, Y2024, Y2024 + 366.0, 1.0))
    # New and full moons alternate: 2024 has 13 conjunctions and 12 oppositions.
    kinds = [abs(native.longitude_difference(moon, sun, earth, t)) < 90.0 for t in found]
    assert kinds.count(True) == 13 and kinds.count(False) == 12
    assert all(a != b for a, b in zip(kinds, kinds[1:]))


@pytest.mark.parametrize("first, second, aspect", [("Moon", "Sun", 90.0), ("Venus", "Mars", -60.0),
                                                   ("Mercury", "Sun", 400.0)])
def test_aspects_between_bodies(native, de421, jpl, first, second, aspect):
    # Geocentric evaluators, observed from the Earth relative to itself (zero).
    a, b = de421.geocentric(first), de421.geocentric(second)
    found = native.find_aspects(a, b, de421.geocentric("Earth"), aspect, Y2024, Y2024 + 200.0, 1.0)

    def f(t):
        d = frame_longitude(geocentric(jpl, first, t)[0]) - frame_longitude(geocentric(jpl, second, t)[0])
        return float(wrap180(wrap180(d) - aspect))

    assert_same_roots(found, independent_roots(f, Y2024, Y2024 + 200.0, 1.0))


def test_aspects_to_a_longitude_of_date(native, de421, jpl, nutation):
    sun, earth = de421.barycentric("Sun"), de421.barycentric("Earth")
    # The Sun at 90 and 270 degrees of true longitude of date: the solstices.
    found = native.find_aspects_to_longitude(sun, earth, 30.0, 60.0, Y2024, Y2024 + 366.0, 2.0)

    def f(t):
        return float(wrap180(true_ecliptic_longitude(geocentric(jpl, "Sun", t)[0], t) - 90.0))

    expected = independent_roots(f, Y2024, Y2024 + 366.0, 2.0)
    assert_same_roots(found, expected)
    assert [round(native.ecliptic_longitude_batch(sun, earth, [t])[0]) for t in found] == [90, 270]


def test_stations_of_mercury_over_a_year(native, de421, jpl):
    mercury, earth = de421.barycentric("Mercury"), de421.barycentric("Earth")
    found = native.find_stations(mercury, earth, Y2024, Y2024 + 366.0, 1.0)

    def speed(t):
        p, v = geocentric(jpl, "Mercury", t)
        return float((v[1] * p[0] - v[0] * p[1]) / (p[0] ** 2 + p[1] ** 2) * 57.29577951308232)

    assert_same_roots(found, independent_roots(speed, Y2024, Y2024 + 366.0, 1.0))
    assert len(found) == 7  # the end of a loop on 2 January, then three whole loops


def test_ingresses_include_the_mid_sign_jumps(native, de421, jpl):
    mars, earth = de421.barycentric("Mars"), de421.barycentric("Earth")
    found = native.find_ingresses(mars, earth, Y2024, Y2024 + 366.0, 1.0)

    def fold30(t):
        r = math.fmod(float(frame_longitude(geocentric(jpl, "Mars", t)[0])), 30.0)
        return r - 30.0 if r > 15.0 else r

    assert_same_roots(found, independent_roots(fold30, Y2024, Y2024 + 366.0, 1.0))
    offsets = [float(frame_longitude(geocentric(jpl, "Mars", t)[0])) % 30.0 for t in found]
    cusps = [min(x, 30.0 - x) < 1e-6 for x in offsets]
    assert all(c or abs(x - 15.0) < 1e-3 for c, x in zip(cusps, offsets))
    assert cusps.count(True) >= 5 and cusps.count(False) >= 5


def test_batch_functions_match_the_independent_values(native, de421, jpl, nutation):
    moon, sun, earth = de421.barycentric("Moon"), de421.barycentric("Sun"), de421.barycentric("Earth")
    epochs = [Y2024 + 17.3 * k for k in range(12)] + [Y2024]  # a repeated epoch too
    moon_p = [geocentric(jpl, "Moon", t)[0] for t in epochs]
    sun_p = [geocentric(jpl, "Sun", t)[0] for t in epochs]

    differences = native.longitude_difference_batch(moon, sun, earth, epochs)
    expected = [float(wrap180(frame_longitude(m) - frame_longitude(s))) for m, s in zip(moon_p, sun_p)]
    assert np.allclose(differences, expected, rtol=0, atol=1e-9)
    assert differences[0] == native.longitude_difference(moon, sun, earth, epochs[0])

    longitudes = native.ecliptic_longitude_batch(moon, earth, epochs)
    expected = [true_ecliptic_longitude(m, t) % 360.0 for m, t in zip(moon_p, epochs)]
    assert all(0.0 <= x < 360.0 for x in longitudes)
    assert np.allclose(wrap180(np.subtract(longitudes, expected)), 0.0, rtol=0, atol=1e-8)

    declinations = native.declination_batch(moon, earth, epochs)
    expected = [math.degrees(math.asin(m[2] / np.linalg.norm(m))) for m in moon_p]
    assert np.allclose(declinations, expected, rtol=0, atol=1e-9)

    for t, m, s in zip(epochs, moon_p, sun_p):
        expected = math.degrees(math.acos(np.dot(m, s) / np.linalg.norm(m) / np.linalg.norm(s)))
        assert native.angular_separation(moon, sun, earth, t) == pytest.approx(expected, abs=1e-9)


# Synthetic bodies: Chebyshev paths over one record, seen from the origin.

def path(native, start, days, x, y, z=(0.0,)):
    """An evaluator moving along Chebyshev series (ascending, in the record's
    normalised time) with their derivatives as velocities (km/day)."""
    series = [np.asarray(c, dtype=float) for c in (x, y, z)]
    rates = [chebyshev.chebder(c) * (2.0 / days) if len(c) > 1 else np.zeros(1) for c in series]
    width = max(len(c) for c in series + rates)
    rows = [np.pad(c, (0, width - len(c)))[::-1] for c in series + rates]
    return native.ChebyshevEvaluator((start - J2000) * 86400.0, days * 86400.0, 1, 6, width,
                                     np.concatenate(rows).tolist())


def point(native, lon_deg, distance=1.0e6):
    a = math.radians(lon_deg)
    return path(native, J2000 - 1000.0, 2000.0, [distance * math.cos(a)], [distance * math.sin(a)])


@pytest.fixture(scope="module")
def origin(native):
    return path(native, J2000 - 1000.0, 2000.0, [0.0], [0.0])


@pytest.mark.parametrize("a, b, expected", [(350.0, 10.0, -20.0), (10.0, 350.0, 20.0), (0.0, 180.0, 180.0),
                                            (123.0, 123.0, 0.0)])
def test_longitude_difference_wraps_into_half_open_range(native, origin, a, b, expected):
    first, second = point(native, a), point(native, b)
    assert native.longitude_difference(first, second, origin, J2000) == pytest.approx(expected, abs=1e-9)
    assert native.longitude_difference_batch(first, second, origin, [J2000]) == [
        native.longitude_difference(first, second, origin, J2000)]


def test_separation_and_declination_of_coincident_bodies(native, origin):
    body = point(native, 40.0)
    assert native.angular_separation(body, body, origin, J2000) == 0.0
    assert native.angular_separation(origin, body, origin, J2000) == 0.0
    assert math.isnan(native.declination_batch(body, body, [J2000])[0])
    # The two-vector form is still reached after the evaluator forms.
    assert native.angular_separation(native.Vec3(1, 0, 0), native.Vec3(-1, 0, 0)) == 180.0


@pytest.mark.parametrize("lon_from, lon_to, crossing", [(25.0, 35.0, 30.0), (10.0, 20.0, 15.0),
                                                        (355.0, 5.0, 0.0)])
def test_ingress_of_a_body_moving_across_one_boundary(native, origin, lon_from, lon_to, crossing):
    # A straight path at distance 1e6 km from the origin, longitude rising
    # monotonically from lon_from to lon_to over ten days.
    r = 1.0e6
    ya, yb = math.tan(math.radians(lon_from)), math.tan(math.radians(lon_to))
    body = path(native, J2000, 10.0, [r], [r * (ya + yb) / 2, r * (yb - ya) / 2])
    found = native.find_ingresses(body, origin, J2000, J2000 + 10.0, 0.7)
    assert len(found) == 1
    x, y = body.evaluate(found[0])[:2]
    assert wrap180(math.degrees(math.atan2(y, x)) - crossing) == pytest.approx(0.0, abs=1e-9)


def test_far_and_infinite_aspects_end(native, origin):
    # The difference moves from 25 to 35 degrees: the aspect of 30 degrees is
    # met once, also when given a million turns away; an infinite aspect is
    # met nowhere.
    r = 1.0e6
    ya, yb = math.tan(math.radians(25.0)), math.tan(math.radians(35.0))
    body = path(native, J2000, 10.0, [r], [r * (ya + yb) / 2, r * (yb - ya) / 2])
    reference = point(native, 0.0)
    once = native.find_aspects(body, reference, origin, 30.0, J2000, J2000 + 10.0, 0.7)
    assert len(once) == 1
    far = native.find_aspects(body, reference, origin, 30.0 + 360.0e6, J2000, J2000 + 10.0, 0.7)
    assert far == pytest.approx(once, abs=1e-6)
    assert native.find_aspects(body, reference, origin, math.inf, J2000, J2000 + 10.0, 0.7) == []


def test_station_of_a_body_turning_back(native, origin):
    # y = 1e5 s^2 on x = 1e6: the longitude falls, then rises; the rate is
    # zero at the middle of the record.
    body = path(native, J2000, 10.0, [1.0e6], [0.5e5, 0.0, 0.5e5])
    assert native.find_stations(body, origin, J2000, J2000 + 10.0, 0.7) == pytest.approx([J2000 + 5.0], abs=1e-9)


def test_searches_over_an_empty_window(native, origin):
    body = point(native, 10.0)
    other = point(native, 200.0)
    for end in (J2000, J2000 - 5.0):
        assert native.find_conjunctions(body, other, origin, J2000, end, 1.0) == []
        assert native.find_ingresses(body, origin, J2000, end, 1.0) == []
        assert native.find_occultations(body, 1.0, other, 1.0, origin, J2000, end, 1.0) == []
        assert native.SearchPool().run(J2000, end) == []
    for batch in (native.declination_batch, native.ecliptic_longitude_batch):
        assert batch(body, origin, []) == []
    assert native.longitude_difference_batch(body, other, origin, []) == []


def searches(native, a, b, observer, end=None):
    """Every search and batch of the family as a call taking (start, step),
    over a window ending at `end`, or ten days after the start."""
    def stop(t):
        return t + 10.0 if end is None else end

    return {
        "find_conjunctions": lambda t, dt: native.find_conjunctions(a, b, observer, t, stop(t), dt),
        "find_aspects": lambda t, dt: native.find_aspects(a, b, observer, 90.0, t, stop(t), dt),
        "find_aspects_to_longitude": lambda t, dt: native.find_aspects_to_longitude(a, observer, 0.0, 0.0, t,
                                                                                    stop(t), dt),
        "find_stations": lambda t, dt: native.find_stations(a, observer, t, stop(t), dt),
        "find_ingresses": lambda t, dt: native.find_ingresses(a, observer, t, stop(t), dt),
        "find_occultations": lambda t, dt: native.find_occultations(a, 1.0, b, 1.0, observer, t, stop(t), dt),
        "SearchPool.run": lambda t, dt: pool_of(native, a, b, observer).run(t, stop(t), dt),
    }


def pool_of(native, a, b, observer):
    pool = native.SearchPool()
    pool.add_station_task(a, observer)
    pool.add_ingress_task(a, observer)
    pool.add_occultation_task(a, 1.0, b, 1.0, observer)
    return pool


@pytest.mark.parametrize("step", [0.0, -1.0, math.nan, 1e-300])
def test_steps_that_cannot_advance_are_refused(native, origin, nutation, step):
    calls = searches(native, point(native, 10.0), point(native, 20.0), origin)
    for name, call in calls.items():
        with pytest.raises(ValueError, match="scan step dt must be positive") as info:
            call(J2000, step)
        assert str(info.value).startswith(name)
    with pytest.raises(ValueError, match="scan step"):
        native.SearchPool().run(J2000, J2000 + 1.0, 0.0)


def test_nan_epochs_are_refused(native, origin, nutation):
    a, b = point(native, 10.0), point(native, 20.0)
    calls = [lambda: native.longitude_difference(a, b, origin, math.nan),
             lambda: native.angular_separation(a, b, origin, math.nan),
             lambda: native.longitude_difference_batch(a, b, origin, [J2000, math.nan]),
             lambda: native.ecliptic_longitude_batch(a, origin, [math.nan]),
             lambda: native.declination_batch(a, origin, [math.inf])]
    calls += [lambda call=call: call(math.nan, 1.0) for call in searches(native, a, b, origin).values()]
    for call in calls:
        with pytest.raises(ValueError, match="native evaluator epoch must be finite"):
            call()


@pytest.mark.parametrize("step", [1.0, 0.0])
def test_an_infinite_start_is_refused_as_its_first_evaluation(native, origin, nutation, step):
    # The scan would first evaluate the bodies at -inf: that refusal comes
    # before the step is judged, although the window ends at a finite epoch.
    calls = searches(native, point(native, 10.0), point(native, 20.0), origin, end=J2000)
    for call in [*calls.values(), lambda t, dt: native.SearchPool().run(t, J2000, dt)]:
        with pytest.raises(ValueError, match="^native evaluator epoch must be finite$"):
            call(-math.inf, step)
    # An occultation scan whose first triple ends past the window evaluates
    # nothing, so an infinite start after the end finds nothing.
    assert calls["find_occultations"](math.inf, 1.0) == []


def test_none_evaluators_are_refused(native, origin):
    body = point(native, 10.0)
    pool = native.SearchPool()
    calls = [lambda: native.longitude_difference(None, body, origin, J2000),
             lambda: native.angular_separation(body, None, origin, J2000),
             lambda: native.longitude_difference_batch(body, body, None, [J2000]),
             lambda: native.ecliptic_longitude_batch(None, origin, [J2000]),
             lambda: native.declination_batch(body, None, []),
             lambda: native.find_conjunctions(body, None, origin, J2000, J2000 + 1, 1.0),
             lambda: native.find_aspects(None, body, origin, 0.0, J2000, J2000 + 1, 1.0),
             lambda: native.find_aspects_to_longitude(body, None, 0.0, 0.0, J2000, J2000 + 1, 1.0),
             lambda: native.find_stations(None, origin, J2000, J2000 + 1, 1.0),
             lambda: native.find_ingresses(body, None, J2000, J2000 + 1, 1.0),
             lambda: native.find_occultations(body, 1.0, None, 1.0, origin, J2000, J2000 + 1, 0.1),
             lambda: pool.add_station_task(None, origin),
             lambda: pool.add_ingress_task(body, None),
             lambda: pool.add_occultation_task(body, 1.0, body, 1.0, None)]
    for call in calls:
        with pytest.raises(ValueError, match="evaluator must not be None"):
            call()
    assert pool.run(J2000, J2000 + 1.0) == []
    with pytest.raises(TypeError):
        native.find_stations(1.0, origin, J2000, J2000 + 1, 1.0)


def test_missing_nutation_tables_are_reported():
    script = ("import _tavrin_native as n\n"
              "b = n.FixedStarEvaluator(10.0, 5.0, 0.0, 0.0, 0.0, 0.0)\n"
              "o = n.FixedStarEvaluator(200.0, 5.0, 0.0, 0.0, 0.0, 0.0)\n"
              "for call in (lambda: n.ecliptic_longitude_batch(b, o, [2451545.0]),\n"
              "             lambda: n.find_aspects_to_longitude(b, o, 0.0, 0.0, 2451545.0, 2451546.0, 1.0)):\n"
              "    try:\n"
              "        call()\n"
              "    except RuntimeError as exc:\n"
              "        print(exc)\n")
    out = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, check=True).stdout
    assert out.splitlines() == ["Native IERS 2000_R06 nutation tables are not registered"] * 2


def test_searches_release_the_interpreter_lock(native, de421):
    moon, sun, earth = de421.barycentric("Moon"), de421.barycentric("Sun"), de421.barycentric("Earth")
    pool = native.SearchPool()
    pool.add_ingress_task(moon, earth)
    assert other_thread_runs_during(lambda: native.find_conjunctions(moon, sun, earth, Y2024, Y2024 + 3000, 0.5))
    assert other_thread_runs_during(lambda: pool.run(Y2024, Y2024 + 3000, 0.5))
    assert other_thread_runs_during(
        lambda: native.find_occultations(sun, SUN_KM, moon, MOON_KM, earth, Y2024, Y2024 + 3000, 0.5))
    epochs = [Y2024 + 0.01 * k for k in range(100000)]
    assert other_thread_runs_during(lambda: native.declination_batch(moon, earth, epochs))


# Occultations.

def test_solar_eclipse_of_2024_april_8_as_an_occultation(native, de421, jpl):
    sun, moon, earth = de421.barycentric("Sun"), de421.barycentric("Moon"), de421.barycentric("Earth")
    events = native.find_occultations(sun, SUN_KM, moon, MOON_KM, earth, Y2024 + 90.0, Y2024 + 110.0, 0.5)
    assert len(events) == 1
    e = events[0]
    # Geocentric closest approach at 18:17 TDB; the Moon's parallax keeps the
    # centres 0.35 degrees apart, so the overlap seen from the geocentre is partial.
    assert e.t_mid == pytest.approx(2460409.262, abs=2e-3)
    assert e.separation_min == pytest.approx(native.angular_separation(sun, moon, earth, e.t_mid), abs=0.0)
    assert not e.is_total
    assert e.t_start < e.t_mid < e.t_end and e.t_end - e.t_mid < 0.1 and e.t_mid - e.t_start < 0.1

    def separation(t):
        s, m = geocentric(jpl, "Sun", t)[0], geocentric(jpl, "Moon", t)[0]
        return math.degrees(math.acos(np.dot(s, m) / np.linalg.norm(s) / np.linalg.norm(m)))

    s_mid, m_mid = geocentric(jpl, "Sun", e.t_mid)[0], geocentric(jpl, "Moon", e.t_mid)[0]
    contact = (math.degrees(math.asin(SUN_KM / np.linalg.norm(s_mid))) +
               math.degrees(math.asin(MOON_KM / np.linalg.norm(m_mid))))
    # One step of a Julian day near 2.46e6 (40 microseconds) moves the
    # separation by several 1e-9 degrees.
    for t in (e.t_start, e.t_end):
        assert separation(t) == pytest.approx(contact, abs=1e-8)
    assert abs(separation(e.t_mid) - e.separation_min) < 1e-9


def test_no_occultation_around_a_full_moon(native, de421):
    sun, moon, earth = de421.barycentric("Sun"), de421.barycentric("Moon"), de421.barycentric("Earth")
    assert native.find_occultations(sun, SUN_KM, moon, MOON_KM, earth, Y2024 + 105.0, Y2024 + 120.0, 0.5) == []


PASSAGE_RATE = 7.2e4  # km/day across the line of sight, 5e5 km from the observer


@pytest.mark.parametrize("offset_km, total", [(0.0, True), (5000.0, False)])
@pytest.mark.parametrize("dt", [0.05, 0.5])
def test_passages_of_a_small_disc_across_a_large_one(native, origin, offset_km, total, dt):
    # A 10 km disc 5e5 km away crossing in front of a 1e4 km disc 1e6 km away
    # (0.573 degrees), offset from its centre by offset_km at closest approach.
    big = point(native, 0.0)
    small = path(native, J2000, 2.0, [5.0e5], [offset_km], [0.0, PASSAGE_RATE])
    events = native.find_occultations(small, 10.0, big, 1.0e4, origin, J2000, J2000 + 2.0, dt)
    assert len(events) == 1
    e = events[0]
    assert e.is_total == total
    assert e.t_mid == pytest.approx(J2000 + 1.0, abs=1e-6)
    contact = math.degrees(math.asin(10.0 / math.hypot(5.0e5, offset_km)) + math.asin(1.0e4 / 1.0e6))
    reach = math.sqrt((5.0e5 * math.tan(math.radians(contact))) ** 2 - offset_km ** 2) / PASSAGE_RATE
    # Contacts are sought within min(dt, 0.1) day of mid-event: beyond it
    # they are reported as t_mid.
    window = min(dt, 0.1)
    for t, side in ((e.t_start, -1.0), (e.t_end, 1.0)):
        if reach < window:
            assert t == pytest.approx(e.t_mid + side * reach, abs=1e-9)
            assert native.angular_separation(small, big, origin, t) == pytest.approx(contact, abs=1e-8)
        else:
            assert t == e.t_mid


def test_contacts_fall_back_to_mid_event_at_the_end_of_coverage(native, origin):
    # Closest approach at 0.92 day of a record covering one day: the first
    # contact lies 0.07 day before it, but the 0.1 day window after it
    # reaches past the coverage, so both contacts fall back to mid-event.
    big = point(native, 0.0)
    s = (0.92 - 0.5) / 0.5
    small = path(native, J2000, 1.0, [5.0e5], [0.0], [-0.5 * PASSAGE_RATE * s, 0.5 * PASSAGE_RATE])
    events = native.find_occultations(small, 10.0, big, 1.0e4, origin, J2000, J2000 + 1.0, 0.125)
    assert len(events) == 1
    e = events[0]
    assert e.t_mid == pytest.approx(J2000 + 0.92, abs=1e-5)
    assert e.t_start == e.t_end == e.t_mid
    # The same motion on a record covering two days finds both contacts.
    longer = path(native, J2000, 2.0, [5.0e5], [0.0], [0.08 * PASSAGE_RATE, PASSAGE_RATE])
    found = native.find_occultations(longer, 10.0, big, 1.0e4, origin, J2000, J2000 + 1.0, 0.125)[0]
    assert found.t_mid == pytest.approx(e.t_mid, abs=1e-6)
    assert found.t_start < found.t_mid - 0.05 and found.t_mid + 0.05 < found.t_end


# The search pool.

def test_pool_merges_results_in_time_order(native, de421):
    sun, moon, earth = de421.barycentric("Sun"), de421.barycentric("Moon"), de421.barycentric("Earth")
    mercury = de421.barycentric("Mercury")
    a, b = Y2024, Y2024 + 366.0
    stations = native.find_stations(mercury, earth, a, b, 0.5)
    occultations = native.find_occultations(sun, SUN_KM, moon, MOON_KM, earth, a, b, 0.5)
    runs = []
    for order in ("station first", "occultation first"):
        pool = native.SearchPool()
        adds = [lambda: pool.add_station_task(mercury, earth),
                lambda: pool.add_occultation_task(sun, SUN_KM, moon, MOON_KM, earth)]
        for add in adds if order == "station first" else adds[::-1]:
            add()
        for _repeat in range(2):  # a run leaves the tasks queued
            runs.append([(r.jd, r.type, r.description, r.value) for r in pool.run(a, b)])
    assert runs[0] == runs[1] == runs[2] == runs[3]
    expected = sorted([(t, native.EventType.STATION, "STATION", 0.0) for t in stations] +
                      [(e.t_mid, native.EventType.OCCULTATION, "OCCULTATION", e.separation_min)
                       for e in occultations])
    assert runs[0] == expected
    assert len(occultations) == 2  # the solar eclipses of 8 April and 2 October


def test_pool_ingresses_and_records(native, de421):
    moon, earth = de421.barycentric("Moon"), de421.barycentric("Earth")
    pool = native.SearchPool()
    pool.add_ingress_task(moon, earth)
    results = pool.run(Y2024, Y2024 + 30.0)
    assert [r.jd for r in results] == native.find_ingresses(moon, earth, Y2024, Y2024 + 30.0, 0.5)
    assert {(r.type, r.description, r.value) for r in results} == {(native.EventType.INGRESS, "INGRESS", 0.0)}
    assert int(native.EventType.INGRESS) == 1 and int(native.EventType.OCCULTATION) == 2
    assert native.SearchPool().run(Y2024, Y2024 + 30.0) == []
    occultation = native.find_occultations(de421.barycentric("Sun"), SUN_KM, moon, MOON_KM, earth, Y2024 + 90.0,
                                           Y2024 + 110.0, 0.5)[0]
    for record, field in ((results[0], "jd"), (occultation, "t_mid")):
        with pytest.raises(AttributeError):
            setattr(record, field, 0.0)
        with pytest.raises(TypeError):
            type(record)()


def test_tasks_added_while_the_pool_runs(native, de421):
    moon, earth = de421.barycentric("Moon"), de421.barycentric("Earth")
    pool = native.SearchPool()
    pool.add_ingress_task(moon, earth)
    per_task = len(pool.run(Y2024, Y2024 + 365.0, 0.5))
    added = [1]
    done = threading.Event()

    def add_tasks():
        while added[0] < 200:
            pool.add_ingress_task(moon, earth)
            added[0] += 1
        done.set()

    adder = threading.Thread(target=add_tasks)
    adder.start()
    sizes = []
    while not done.is_set():
        sizes.append(len(pool.run(Y2024, Y2024 + 365.0, 0.5)))
    adder.join()
    # Every run saw a whole number of tasks, the full set once the adder ended.
    assert all(size % per_task == 0 and 0 < size <= 200 * per_task for size in sizes)
    assert len(pool.run(Y2024, Y2024 + 365.0, 0.5)) == 200 * per_task
