"""Syzygy candidates and the solar and lunar eclipse searches, on DE421
geocentric evaluators, against an independent computation of the same
definitions (jplephem + scipy) and against Swiss Ephemeris lunar eclipses."""

import math

import numpy as np
import pytest
from jplephem.spk import SPK
from scipy.optimize import brentq, minimize_scalar

from lock_release import other_thread_runs_during
from tavrin_native.ephemeris import Ephemeris

R_SUN, R_MOON, R_EARTH = 696000.0, 1737.4, 6378.137
START, END = 2447892.5, 2458849.5  # 1990-01-01 to 2020-01-01, TDB


@pytest.fixture(scope="module")
def ephemeris():
    with Ephemeris("de421") as eph:
        yield eph


@pytest.fixture(scope="module")
def bodies(ephemeris):
    return ephemeris.geocentric("Sun"), ephemeris.geocentric("Moon")


@pytest.fixture(scope="module")
def reference(de421_path):
    """Geocentric Sun and Moon (km) straight from the kernel's Chebyshev
    series, by jplephem."""
    kernel = SPK.open(de421_path)

    def positions(jd):
        jd = np.asarray(jd, dtype=float)
        earth_about_emb = kernel[3, 399].compute(jd)
        sun = kernel[0, 10].compute(jd) - kernel[0, 3].compute(jd) - earth_about_emb
        moon = kernel[3, 301].compute(jd) - earth_about_emb
        return sun, moon

    yield positions
    kernel.close()


def separation(a, b):
    cos = np.sum(a * b, axis=0) / (np.linalg.norm(a, axis=0) * np.linalg.norm(b, axis=0))
    return np.degrees(np.arccos(np.clip(cos, -1.0, 1.0)))


def radius(r, distance):
    return np.degrees(np.arcsin(np.minimum(r / distance, 1.0)))


def solar_reach(sun, moon):
    return radius(R_SUN, np.linalg.norm(sun, axis=0)) + radius(R_MOON, np.linalg.norm(moon, axis=0))


def lunar_reach(sun, moon):
    d_sun, d_moon = np.linalg.norm(sun, axis=0), np.linalg.norm(moon, axis=0)
    return 1.01 * radius(R_EARTH, d_moon) + radius(R_SUN, d_sun) + radius(R_EARTH, d_sun) + radius(R_MOON, d_moon)


def reference_eclipses(positions, lunar, window):
    """(t_mid, t_start, t_end, separation) of every eclipse by the same
    definitions, found independently: minima of the separation on a
    quarter-day grid, refined by scipy."""
    sign = -1.0 if lunar else 1.0
    reach = lunar_reach if lunar else solar_reach

    def sigma(t):
        sun, moon = positions(t)
        return separation(sign * sun, moon)

    def contact(t):
        sun, moon = positions(t)
        return float(separation(sign * sun, moon) - reach(sun, moon))

    grid = np.arange(START - 1.0, END + 1.0, 0.25)
    s = sigma(grid)
    found = []
    for i in np.nonzero((s[1:-1] < s[:-2]) & (s[1:-1] <= s[2:]) & (s[1:-1] < 5.0))[0] + 1:
        # Minimised in days from the grid point, where scipy's tolerances hold.
        best = minimize_scalar(lambda u: float(sigma(grid[i] + u)), bounds=(-0.25, 0.25), method="bounded",
                               options={"xatol": 1e-9})
        t_mid = grid[i] + best.x
        if not START - 1.0 <= t_mid <= END + 1.0 or contact(t_mid) >= 0.0:
            continue
        t_start = brentq(contact, t_mid - window, t_mid, xtol=1e-12) if contact(t_mid - window) > 0 else t_mid
        t_end = brentq(contact, t_mid, t_mid + window, xtol=1e-12) if contact(t_mid + window) > 0 else t_mid
        found.append((t_mid, t_start, t_end, float(sigma(t_mid))))
    return found


@pytest.mark.parametrize("lunar", [False, True], ids=["solar", "lunar"])
def test_eclipses_over_thirty_years_match_an_independent_computation(native, bodies, reference, lunar):
    sun, moon = bodies
    if lunar:
        events = native.find_lunar_eclipses(sun, moon, START, END, R_SUN, R_MOON, R_EARTH, 1.0)
        expected = reference_eclipses(reference, True, 0.2)
    else:
        events = native.find_solar_eclipses(sun, moon, START, END, R_SUN, R_MOON, 1.0)
        expected = reference_eclipses(reference, False, 0.1)
    # Only conjunctions whose root lies in the range are searched; greatest
    # eclipse may then lie a little outside it.
    expected = [e for e in expected if START + 0.5 < e[0] < END - 0.5]
    events = [e for e in events if START + 0.5 < e.t_mid < END - 0.5]
    assert len(events) == len(expected) > (50 if lunar else 20)
    for event, (t_mid, t_start, t_end, sigma) in zip(events, expected):
        assert event.type == ("Lunar Eclipse" if lunar else "Solar Eclipse")
        assert event.description == ""
        # Brent's minimiser stops on a relative tolerance of 1e-10 of the
        # Julian day: a bracket of a few 1e-4 days.
        assert event.t_mid == pytest.approx(t_mid, abs=5e-4)
        # The value is the separation at t_mid, at most a little above the
        # true least separation.
        sun_at, moon_at = reference(event.t_mid)
        assert event.value == pytest.approx(float(separation(-sun_at if lunar else sun_at, moon_at)), abs=1e-9)
        assert sigma - 1e-9 <= event.value <= sigma + 1e-3
        assert event.t_start == pytest.approx(t_start, abs=1e-7)
        assert event.t_end == pytest.approx(t_end, abs=1e-7)
        assert event.t_start < event.t_mid < event.t_end


def test_contacts_lie_where_separation_equals_reach(native, bodies, reference):
    sun, moon = bodies
    for event in native.find_lunar_eclipses(sun, moon, START, START + 3000, R_SUN, R_MOON, R_EARTH, 1.0):
        for t in (event.t_start, event.t_end):
            s, m = reference(t)
            assert abs(separation(-s, m) - lunar_reach(s, m)) < 1e-8
    for event in native.find_solar_eclipses(sun, moon, START, START + 3000, R_SUN, R_MOON, 1.0):
        for t in (event.t_start, event.t_end):
            s, m = reference(t)
            assert abs(separation(s, m) - solar_reach(s, m)) < 1e-8


def test_contacts_fall_back_to_greatest_eclipse_outside_the_window(native, bodies):
    sun, moon = bodies
    # A Moon of 100000 km covers the Sun for days: no contact within 0.1 day
    # (solar) or 0.2 day (lunar) of greatest eclipse.
    solar = native.find_solar_eclipses(sun, moon, START, START + 400, R_SUN, 100000.0, 1.0)
    lunar = native.find_lunar_eclipses(sun, moon, START, START + 400, R_SUN, 100000.0, R_EARTH, 1.0)
    assert len(solar) > 10 and len(lunar) > 10
    for event in solar + lunar:
        assert event.t_start == event.t_mid == event.t_end


def test_lunar_eclipses_match_swiss_ephemeris(native, bodies):
    swe = pytest.importorskip("swisseph")
    sun, moon = bodies
    events = native.find_lunar_eclipses(sun, moon, START, END, R_SUN, R_MOON, R_EARTH, 1.0)
    theirs = []
    t = START
    while True:
        kind, times = swe.lun_eclipse_when(t, swe.FLG_MOSEPH, 0)
        if times[0] > END - 1.0:
            break
        theirs.append(times[0] + swe.deltat(times[0]))  # UT to TT
        t = times[0] + 10.0
    ours = np.array([e.t_mid for e in events])
    offsets = np.array([ours[np.argmin(np.abs(ours - t))] - t for t in theirs]) * 1440.0
    # Greatest eclipse here is the least geometric separation; Swiss Ephemeris
    # uses apparent places (light time, aberration), which puts it about 40 s
    # earlier on average.
    assert np.max(np.abs(offsets)) < 2.0 and 0.3 < np.mean(offsets) < 1.0
    assert len(theirs) == len(events)


def test_syzygy_candidates_are_close_new_and_full_moons(native, bodies):
    sun, moon = bodies
    for lunar, find in ((False, native.find_solar_syzygy_candidates), (True, native.find_lunar_syzygy_candidates)):
        candidates = find(sun, moon, START, START + 3 * 365.25)
        assert candidates == sorted(candidates) and len(candidates) >= 4
        assert all(b - a >= 2.0 for a, b in zip(candidates, candidates[1:]))
        for t in candidates:
            s, m = (np.array(sun.evaluate(t)[:3]), np.array(moon.evaluate(t)[:3]))
            if lunar:
                s = -s
            assert separation(s, m) <= 3.0
            # A local minimum: the separation grows an hour either side.
            for dt in (-1 / 24, 1 / 24):
                s2, m2 = np.array(sun.evaluate(t + dt)[:3]), np.array(moon.evaluate(t + dt)[:3])
                assert separation(-s2 if lunar else s2, m2) > separation(s, m)
        # Every eclipse of the span is near a candidate.
        search = native.find_lunar_eclipses if lunar else native.find_solar_eclipses
        args = (R_SUN, R_MOON, R_EARTH, 1.0) if lunar else (R_SUN, R_MOON, 1.0)
        for event in search(sun, moon, START + 2, START + 3 * 365.25 - 2, *args):
            # Both refine the same minimum, the candidates with a coarser tolerance.
            assert min(abs(event.t_mid - c) for c in candidates) < 0.01
    wide = native.find_solar_syzygy_candidates(sun, moon, START, START + 365.25, 10.0, 5.0)
    assert all(b - a >= 5.0 for a, b in zip(wide, wide[1:])) and len(wide) >= len(
        native.find_solar_syzygy_candidates(sun, moon, START, START + 365.25))


NAN, INF = math.nan, math.inf


@pytest.mark.parametrize("args, message", [
    ((None, "moon", 0.0, 10.0, 3.0, 2.0), "eclipse syzygy candidates require Sun and Moon evaluators"),
    (("sun", None, NAN, 10.0, 0.0, 0.0), "eclipse syzygy candidates require Sun and Moon evaluators"),
    (("sun", "moon", NAN, 10.0, 0.0, 0.0), "eclipse syzygy candidate bounds must be finite"),
    (("sun", "moon", 0.0, INF, 3.0, 2.0), "eclipse syzygy candidate bounds must be finite"),
    (("sun", "moon", 0.0, 10.0, 0.0, 0.0), "eclipse syzygy candidate separation must be in (0, 10] degrees"),
    (("sun", "moon", 0.0, 10.0, 10.000001, 2.0), "eclipse syzygy candidate separation must be in (0, 10] degrees"),
    (("sun", "moon", 0.0, 10.0, NAN, 2.0), "eclipse syzygy candidate separation must be in (0, 10] degrees"),
    (("sun", "moon", 0.0, 10.0, 3.0, 0.0), "eclipse syzygy candidate step must be in (0, 5] days"),
    (("sun", "moon", 0.0, 10.0, 3.0, 5.0000001), "eclipse syzygy candidate step must be in (0, 5] days"),
    (("sun", "moon", 0.0, 10.0, 3.0, -INF), "eclipse syzygy candidate step must be in (0, 5] days"),
])
def test_syzygy_candidate_arguments_are_checked_in_order(native, bodies, args, message):
    named = {"sun": bodies[0], "moon": bodies[1]}
    args = tuple(named.get(a, a) if isinstance(a, str) else a for a in args)
    for find in (native.find_solar_syzygy_candidates, native.find_lunar_syzygy_candidates):
        with pytest.raises(ValueError) as excinfo:
            find(*args)
        assert str(excinfo.value) == message


def test_short_or_reversed_candidate_spans_evaluate_nothing(native, bodies):
    sun, moon = bodies
    # The kernel does not cover 1800: any evaluation would fail.
    outside = 2378496.5
    assert native.find_solar_syzygy_candidates(sun, moon, outside, outside + 9.99, 3.0, 5.0) == []
    assert native.find_lunar_syzygy_candidates(sun, moon, outside + 10, outside, 3.0, 5.0) == []
    with pytest.raises(ValueError, match="outside descriptor coverage"):
        native.find_lunar_syzygy_candidates(sun, moon, outside, outside + 10.0, 3.0, 5.0)
    # A step inside (0, 5] days that cannot move the scan at these epochs is
    # refused under the function's own name, unless the span is too short.
    for name in ("find_solar_syzygy_candidates", "find_lunar_syzygy_candidates"):
        find = getattr(native, name)
        with pytest.raises(ValueError, match=f"^{name}: scan step dt must be positive"):
            find(sun, moon, outside, outside + 10.0, 3.0, 1e-12)
        assert find(sun, moon, outside, outside + 1e-12, 3.0, 1e-12) == []


@pytest.mark.parametrize("dt", [0.0, -1.0, math.nan, 1e-12])
def test_eclipse_searches_refuse_a_step_that_cannot_advance(native, bodies, dt):
    sun, moon = bodies
    with pytest.raises(ValueError, match="find_solar_eclipses: scan step dt must be positive"):
        native.find_solar_eclipses(sun, moon, START, START + 30, R_SUN, R_MOON, dt)
    with pytest.raises(ValueError, match="find_lunar_eclipses: scan step dt must be positive"):
        native.find_lunar_eclipses(sun, moon, START, START + 30, R_SUN, R_MOON, R_EARTH, dt)


@pytest.mark.parametrize("dt", [1.0, 0.0])
def test_eclipse_searches_refuse_an_infinite_start_before_the_step(native, bodies, dt):
    sun, moon = bodies
    for search in (lambda: native.find_solar_eclipses(sun, moon, -INF, START, R_SUN, R_MOON, dt),
                   lambda: native.find_lunar_eclipses(sun, moon, -INF, START, R_SUN, R_MOON, R_EARTH, dt),
                   lambda: native.find_solar_eclipses(sun, moon, INF, START, R_SUN, R_MOON, dt)):
        with pytest.raises(ValueError, match="^native evaluator epoch must be finite$"):
            search()


def test_eclipse_searches_refuse_missing_evaluators(native, bodies):
    sun, moon = bodies
    for s, m in ((None, moon), (sun, None)):
        with pytest.raises(ValueError, match="find_solar_eclipses requires Sun and Moon evaluators"):
            native.find_solar_eclipses(s, m, START, START + 30, R_SUN, R_MOON, 1.0)
        with pytest.raises(ValueError, match="find_lunar_eclipses requires Sun and Moon evaluators"):
            native.find_lunar_eclipses(s, m, START, START + 30, R_SUN, R_MOON, R_EARTH, 1.0)
    with pytest.raises(TypeError):
        native.find_solar_eclipses(1.0, moon, START, START + 30, R_SUN, R_MOON, 1.0)


def test_empty_range_and_evaluator_failures(native, bodies):
    sun, moon = bodies
    assert native.find_solar_eclipses(sun, moon, START, START, R_SUN, R_MOON, 1.0) == []
    assert native.find_lunar_eclipses(sun, moon, START + 1, START, R_SUN, R_MOON, R_EARTH, 1.0) == []
    with pytest.raises(ValueError, match="native evaluator epoch must be finite"):
        native.find_lunar_eclipses(sun, moon, math.nan, START, R_SUN, R_MOON, R_EARTH, 1.0)
    # A scan running off the kernel's coverage fails as a whole.
    with pytest.raises(ValueError, match="outside descriptor coverage"):
        native.find_solar_eclipses(sun, moon, 2471000.5, 2471300.5, R_SUN, R_MOON, 1.0)


def test_events_are_plain_records(native, bodies):
    sun, moon = bodies
    event = native.find_lunar_eclipses(sun, moon, START, START + 200, R_SUN, R_MOON, R_EARTH, 1.0)[0]
    event.description = "note"
    event.value = 1.5
    assert (event.description, event.value) == ("note", 1.5)
    with pytest.raises(TypeError):
        native.Event()


def test_searches_release_the_interpreter_lock(native, bodies):
    sun, moon = bodies
    assert other_thread_runs_during(
        lambda: native.find_lunar_eclipses(sun, moon, START, START + 2000, R_SUN, R_MOON, R_EARTH, 1.0))
    assert other_thread_runs_during(lambda: native.find_solar_syzygy_candidates(sun, moon, START, END, 3.0, 0.5))
