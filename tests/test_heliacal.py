"""Heliacal visibility: arcus visionis, topocentric altitude and the Sun's
altitude instant against pyerfa and skyfield, the signed elongation, both
searches against an independent day-by-day evaluation. The `heliacal` command
is tested in test_heliacal_phases.py."""

import datetime as dt
import math
import subprocess
import sys
import textwrap

import erfa
import numpy as np
import pytest
from jplephem.spk import SPK
from scipy.optimize import brentq
from skyfield import almanac
from skyfield.api import load, load_constellation_map, position_of_radec, wgs84
from skyfield.jpllib import SpiceKernel
from skyfield.named_stars import named_star_dict

from lock_release import other_thread_runs_during
from tavrin_native import register_nutation_tables
from tavrin_native.ephemeris import Ephemeris
from tavrin_native.stars import BRIGHT_STARS, star_named

C_KM_PER_DAY = 299792.458 * 86400.0
CAIRO = (30.0444, 31.2357)
VISIBLE_ALTITUDE = -0.5667
START_2025 = 2460676.5  # 2025-01-01 0h UT


@pytest.fixture(scope="module")
def native():
    import _tavrin_native

    register_nutation_tables()
    return _tavrin_native


@pytest.fixture(scope="module")
def ephemeris():
    with Ephemeris("de421") as opened:
        yield opened


@pytest.fixture(scope="module")
def bodies(native, ephemeris):
    """Raw geocentric Sun and Moon and barycentric Earth (epochs read as
    TDB), and Sirius from the built-in table."""
    return {"Sun": ephemeris.geocentric("Sun"), "Moon": ephemeris.geocentric("Moon"),
            "Earth": ephemeris.barycentric("Earth"), "Sirius": star_named("Sirius").evaluator()}


@pytest.fixture(scope="module")
def skyfield_cairo(ephemeris):
    """skyfield's timescale, the same DE421 and an observer at Cairo."""
    kernel = SpiceKernel(ephemeris.path)
    yield load.timescale(), kernel, kernel["earth"] + wgs84.latlon(*CAIRO)
    kernel.close()


@pytest.fixture(scope="module")
def de421(de421_path):
    kernel = SPK.open(de421_path)
    yield kernel
    kernel.close()


# --- an independent reduction: jplephem, pyerfa, scipy -------------------------


def reference_state(de421, body, jd):
    """Geocentric position (km) of the Sun or Moon, or the Earth's barycentric
    position and velocity (km, km/day), read with jplephem."""
    emb, emb_v = de421[0, 3].compute_and_differentiate(jd)
    earth, earth_v = de421[3, 399].compute_and_differentiate(jd)
    if body == "Earth":
        return emb + earth, emb_v + earth_v
    if body == "Moon":
        return de421[3, 301].compute(jd) - earth
    return de421[0, 10].compute(jd) - emb - earth


def erfa_altitude(p_km, jd_ut, delta_t, lat, lon, earth_velocity=None):
    """Geometric topocentric altitude (degrees) of an ICRS geocentric position
    with pyerfa: annual aberration (erfa.ab), the IAU 2006/2000A
    bias-precession-nutation matrix, Greenwich apparent sidereal time and the
    WGS-84 site, then hour angle and declination to altitude."""
    jd_tt = jd_ut + delta_t / 86400.0
    p = np.asarray(p_km, dtype=float)
    if earth_velocity is not None:
        v = np.asarray(earth_velocity) / C_KM_PER_DAY
        r = np.linalg.norm(p)
        p = r * erfa.ab(p / r, v, 1.0, math.sqrt(1.0 - v @ v))
    q = erfa.pnm06a(jd_tt, 0.0) @ p
    gast = erfa.gst06a(jd_ut, 0.0, jd_tt, 0.0)
    site = erfa.gd2gc(1, math.radians(lon), math.radians(lat), 0.0) / 1000.0
    c, s = math.cos(gast), math.sin(gast)
    site_of_date = np.array([c * site[0] - s * site[1], s * site[0] + c * site[1], site[2]])
    r = q - site_of_date
    hour_angle = gast + math.radians(lon) - math.atan2(r[1], r[0])
    dec = math.asin(r[2] / np.linalg.norm(r))
    return math.degrees(erfa.hd2ae(hour_angle, dec, math.radians(lat))[1])


def erfa_true_longitude(p_km, jd_tt):
    """True ecliptic longitude of date (degrees) with pyerfa's matrix,
    nutation and obliquity."""
    q = erfa.pnm06a(jd_tt, 0.0) @ np.asarray(p_km)
    eps = erfa.obl06(jd_tt, 0.0) + erfa.nut06a(jd_tt, 0.0)[1]
    return math.degrees(math.atan2(math.sin(eps) * q[2] + math.cos(eps) * q[1], q[0]))


def angle_difference(a, b):
    return abs((a - b + 180.0) % 360.0 - 180.0)


# --- the bright-star table -------------------------------------------------------

CONSTELLATIONS = {
    "Sirius": "CMa", "Canopus": "Car", "Arcturus": "Boo", "Rigil Kentaurus": "Cen", "Vega": "Lyr",
    "Capella": "Aur", "Rigel": "Ori", "Procyon": "CMi", "Achernar": "Eri", "Betelgeuse": "Ori", "Hadar": "Cen",
    "Altair": "Aql", "Acrux": "Cru", "Aldebaran": "Tau", "Antares": "Sco", "Spica": "Vir", "Pollux": "Gem",
    "Fomalhaut": "PsA", "Deneb": "Cyg", "Mimosa": "Cru", "Regulus": "Leo", "Adhara": "CMa", "Castor": "Gem",
    "Bellatrix": "Ori", "Polaris": "UMi", "Alphard": "Hya", "Hamal": "Ari", "Alpheratz": "And",
    "Rasalhague": "Oph", "Algol": "Per", "Denebola": "Leo", "Scheat": "Peg", "Markab": "Peg", "Menkar": "Cet",
    "Zubeneschamali": "Lib", "Zubenelgenubi": "Lib", "Vindemiatrix": "Vir", "Deneb Algedi": "Cap",
    "Alcyone": "Tau",
}


def test_star_table_positions_fall_in_their_constellations():
    # A mistyped hour, degree or sign moves a star out of its constellation.
    constellation_at = load_constellation_map()
    assert set(CONSTELLATIONS) == {star.name for star in BRIGHT_STARS.values()}
    for star in BRIGHT_STARS.values():
        assert constellation_at(position_of_radec(star.ra_deg / 15.0, star.dec_deg)) == CONSTELLATIONS[star.name]
        # skyfield files alpha Pegasi under "Marchab" ("Markab" there is kappa Velorum).
        hip = named_star_dict.get("Marchab" if star.name == "Markab" else star.name)
        assert hip in (None, star.hip), star.name
    assert star_named("  deneb   ALGEDI ").hip == 107556


# --- arcus visionis ----------------------------------------------------------


@pytest.mark.parametrize("mag, limiting, k, expected", [
    (1.0, 6.5, 0.25, 10.0),
    (-5.0, 6.5, 0.25, 5.0),
    (-4.0, 6.5, 0.25, 5.0),
    (-3.99, 6.5, 0.25, 6.5),
    (2.0, 6.5, 0.25, 11.0),
    (4.0, 6.5, 0.25, 13.0),
    (4.01, 6.5, 0.25, 14.5),
    (float("nan"), 6.5, 0.25, 14.5),
    (5.0, 10.0, 0.0, 14.5 - 2.8 - 1.0),
    (-5.0, 12.0, 0.0, 3.0),
    (1.0, float("nan"), 0.25, 3.0),
])
def test_arcus_visionis_bands_corrections_and_floor(native, mag, limiting, k, expected):
    assert native.arcus_visionis(mag, limiting, k) == pytest.approx(expected, abs=1e-12)


# --- topocentric altitude and the Sun at an altitude ---------------------------


def test_altitude_of_sun_and_moon_matches_pyerfa(native, bodies, de421):
    rng = np.random.default_rng(7)
    worst = {}
    for jd_ut in rng.uniform(2451545.0, 2469807.5, 60):
        lat, lon = rng.uniform(-89.0, 89.0), rng.uniform(-180.0, 180.0)
        delta_t = rng.uniform(60.0, 75.0)
        jd_tt = jd_ut + delta_t / 86400.0
        _, earth_velocity = reference_state(de421, "Earth", jd_tt)
        for body in ("Sun", "Moon"):
            p = reference_state(de421, body, jd_tt)
            for earth in (None, bodies["Earth"]):
                ours = native.target_topocentric_altitude(bodies[body], jd_ut, lat, lon, use_refraction=False,
                                                          delta_t=delta_t, earth_eval=earth)
                theirs = erfa_altitude(p, jd_ut, delta_t, lat, lon, None if earth is None else earth_velocity)
                key = (body, earth is not None)
                worst[key] = max(worst.get(key, 0.0), abs(ours - theirs))
    # Sidereal time and nutation differ from ERFA's by microarcseconds; the
    # aberration formulas differ only in ERFA's 1e-8 gravitational term.
    assert max(worst.values()) < 2e-7, worst


def test_altitude_matches_skyfield(native, bodies, skyfield_cairo):
    ts, kernel, observer = skyfield_cairo
    sun_tt = native.TtToTdbEvaluator(bodies["Sun"])
    moon_tt = native.TtToTdbEvaluator(bodies["Moon"])
    earth_tt = native.TtToTdbEvaluator(bodies["Earth"])
    worst = {"sun": 0.0, "moon": 0.0}
    # Annual aberration belongs to the Sun's apparent place. For the Moon,
    # which travels with the Earth, skyfield's light time from barycentric
    # positions cancels the annual aberration: its apparent place is compared
    # with the geometric one here.
    for hours in range(0, 24 * 20, 7):
        t = ts.ut1_jd(2460676.5 + hours / 24.0)
        delta_t = (t.tt - t.ut1) * 86400.0
        for name, evaluator, earth in (("sun", sun_tt, earth_tt), ("moon", moon_tt, None)):
            theirs = observer.at(t).observe(kernel[name]).apparent().altaz()[0].degrees
            ours = native.target_topocentric_altitude(evaluator, t.ut1, *CAIRO, use_refraction=False,
                                                      delta_t=delta_t, earth_eval=earth)
            worst[name] = max(worst[name], abs(ours - theirs))
    # skyfield also corrects for light time, the deflection of light and the
    # observer's diurnal motion: a fraction of an arcsecond for the Sun, about
    # an arcsecond for the Moon.
    assert worst["sun"] < 1.0 / 3600.0, worst
    assert worst["moon"] < 3.0 / 3600.0, worst


def test_refraction_only_above_minus_five_degrees(native, bodies):
    jd_ut, lat, lon = 2460676.5, *CAIRO
    geometric = native.target_topocentric_altitude(bodies["Sun"], jd_ut, lat, lon, use_refraction=False)
    refracted = native.target_topocentric_altitude(bodies["Sun"], jd_ut, lat, lon)
    assert geometric < -5.0 and refracted == geometric
    # Near the horizon: Saemundsson's formula scaled for pressure and temperature.
    t_low = native.find_sun_at_alt(bodies["Sun"], jd_ut - lon / 360.0, lat, lon, 1.0, True)
    h = native.target_topocentric_altitude(bodies["Sun"], t_low, lat, lon, use_refraction=False)
    for pressure, temperature in ((1013.25, 10.0), (900.0, 30.0)):
        r = 1.02 / math.tan(math.radians(h + 10.3 / (h + 5.11))) / 60.0
        expected = h + r * (283.0 / (273.0 + temperature)) * (pressure / 1010.0)
        got = native.target_topocentric_altitude(bodies["Sun"], t_low, lat, lon, pressure, temperature)
        assert got == pytest.approx(expected, abs=1e-12)


def test_sunrise_matches_skyfield(native, bodies, skyfield_cairo):
    ts, kernel, observer = skyfield_cairo
    times, _ = almanac.find_risings(observer, kernel["sun"], ts.utc(2025, 1, 1), ts.utc(2025, 1, 31))
    sun_tt = native.TtToTdbEvaluator(bodies["Sun"])
    earth_tt = native.TtToTdbEvaluator(bodies["Earth"])
    worst = 0.0
    for t in times:
        delta_t = (t.tt - t.ut1) * 86400.0
        midnight = math.floor(t.ut1 + 0.5 + CAIRO[1] / 360.0) - 0.5 - CAIRO[1] / 360.0
        ours = native.find_sun_at_alt(sun_tt, midnight, *CAIRO, -0.8333, True, delta_t, earth_tt)
        worst = max(worst, abs(ours - t.ut1) * 86400.0)
    assert len(times) == 30
    assert worst < 0.5, worst  # seconds


def test_sun_at_altitude_windows_and_misses(native, bodies):
    sun, (lat, lon) = bodies["Sun"], CAIRO
    midnight = math.floor(START_2025 + 0.5 + lon / 360.0) - 0.5 - lon / 360.0
    morning = native.find_sun_at_alt(sun, midnight, lat, lon, -7.5, True)
    evening = native.find_sun_at_alt(sun, midnight, lat, lon, -7.5, False)
    assert midnight < morning < midnight + 0.5 < evening < midnight + 1.0
    for t in (morning, evening):
        altitude = native.target_topocentric_altitude(sun, t, lat, lon, use_refraction=False)
        assert altitude == pytest.approx(-7.5, abs=1e-7)
    # Above the noon altitude; the polar night, when the Sun stays below
    # -7.5 degrees; a window ending before the Sun rises.
    assert native.find_sun_at_alt(sun, midnight, lat, lon, 80.0, True) is None
    assert native.find_sun_at_alt(sun, START_2025, 80.0, 0.0, -7.5, True) is None
    assert native.find_sun_at_alt(sun, midnight - 0.25, lat, lon, -7.5, True) is None
    # A June evening-to-morning window at 55 degrees north: the Sun is some
    # 10 degrees up at both ends and dips to -11.6 degrees between, passing
    # -7.5 degrees twice.
    june = 2460847.5
    assert native.target_topocentric_altitude(sun, june - 0.25, 55.0, 0.0, use_refraction=False) > 5.0
    assert native.target_topocentric_altitude(sun, june + 0.25, 55.0, 0.0, use_refraction=False) > 5.0
    assert native.target_topocentric_altitude(sun, june, 55.0, 0.0, use_refraction=False) < -7.5
    assert native.find_sun_at_alt(sun, june - 0.25, 55.0, 0.0, -7.5, True) is None


# --- signed elongation ---------------------------------------------------------


def test_signed_elongation_matches_pyerfa_and_uses_the_cache(native, bodies, de421):
    sirius, sun = bodies["Sirius"], bodies["Sun"]
    cache = native.NutationEpochCache()
    for jd_ut in np.linspace(START_2025, START_2025 + 365.0, 37):
        jd_tt = jd_ut + 69.184 / 86400.0
        star = sirius.evaluate(jd_tt)[:3]
        expected = erfa_true_longitude(star, jd_tt) - erfa_true_longitude(reference_state(de421, "Sun", jd_tt),
                                                                           jd_tt)
        expected = (expected + 180.0) % 360.0 - 180.0
        got = native.heliacal_signed_elongation(sirius, sun, jd_ut, 69.184)
        assert -180.0 < got <= 180.0
        assert angle_difference(got, expected) < 1e-7
        assert native.heliacal_signed_elongation(sirius, sun, jd_ut, 69.184, None, cache) == got
    assert cache.size() == 37
    # Aberration moves the Sun about 20.5 arcseconds along the ecliptic.
    shifted = native.heliacal_signed_elongation(sirius, sun, START_2025, 69.184, bodies["Earth"])
    plain = native.heliacal_signed_elongation(sirius, sun, START_2025, 69.184)
    assert abs(shifted - plain) * 3600.0 == pytest.approx(20.5, abs=0.5)


# --- the searches against an independent day-by-day evaluation ------------------


class ReferenceSky:
    """The morning visibility test evaluated with jplephem, pyerfa and scipy."""

    def __init__(self, de421, star, jd_start, lat, lon, arcus, delta_t, rate):
        self.de421, self.star = de421, star
        self.jd_start, self.lat, self.lon, self.arcus = jd_start, lat, lon, arcus
        self.delta_t, self.rate = delta_t, rate
        self.m0 = math.floor(jd_start + 0.5 + lon / 360.0) - 0.5 - lon / 360.0
        self.days = {}

    def sun_altitude(self, jd_ut, delta_t):
        jd_tt = jd_ut + delta_t / 86400.0
        _, velocity = reference_state(self.de421, "Earth", jd_tt)
        return erfa_altitude(reference_state(self.de421, "Sun", jd_tt), jd_ut, delta_t, self.lat, self.lon,
                             velocity)

    def day(self, i):
        """(elongation at local noon, Sun instant or None, star altitude)."""
        if i not in self.days:
            m = self.m0 + i
            delta_t = self.delta_t + self.rate * (m + 0.5 - self.jd_start)
            jd_tt = m + 0.5 + delta_t / 86400.0
            sun = reference_state(self.de421, "Sun", jd_tt)
            v = reference_state(self.de421, "Earth", jd_tt)[1] / C_KM_PER_DAY
            r = np.linalg.norm(sun)
            sun = r * erfa.ab(sun / r, v, 1.0, math.sqrt(1.0 - v @ v))
            star = self.star.evaluate(jd_tt)[:3]
            elongation = (erfa_true_longitude(star, jd_tt) - erfa_true_longitude(sun, jd_tt)) % 360.0
            elongation = elongation - 360.0 if elongation > 180.0 else elongation
            a0, a1 = self.sun_altitude(m, delta_t), self.sun_altitude(m + 0.5, delta_t)
            t_sun = altitude = None
            if a0 <= -self.arcus <= a1:
                t_sun = brentq(lambda t: self.sun_altitude(t, delta_t) + self.arcus, m, m + 0.5, xtol=1e-10)
                jd_tt_sun = t_sun + delta_t / 86400.0
                altitude = erfa_altitude(self.star.evaluate(jd_tt_sun)[:3], t_sun, delta_t, self.lat, self.lon)
            self.days[i] = (elongation, t_sun, altitude)
        return self.days[i]

    def visible(self, i):
        elongation, t_sun, altitude = self.day(i)
        return elongation < 0.0 and t_sun is not None and altitude > VISIBLE_ALTITUDE

    def rising(self, search_days):
        before = self.visible(-1)
        for i in range(search_days):
            now = self.visible(i)
            if not before and now and self.day(i)[1] >= self.jd_start:
                return i
            before = now
        return None

    def setting(self, search_days, threshold=12.0, factor=0.5):
        remembered = None
        for i in range(search_days):
            elongation, t_sun, altitude = self.day(i)
            if elongation < 0.0 and abs(elongation) >= threshold:
                if t_sun is None or t_sun < self.jd_start:
                    continue
                if altitude > VISIBLE_ALTITUDE:
                    remembered = i
            elif remembered is not None and abs(elongation) < factor * threshold:
                return remembered
        return remembered


def assert_event_is_day(event, reference, day, kind, arcus):
    assert event.event_kind == kind
    assert event.is_found and event.day_offset == day
    elongation, t_sun, altitude = reference.day(day)
    assert event.arcus_visionis == arcus
    assert abs(event.jd_ut - t_sun) * 86400.0 < 0.01
    assert angle_difference(event.elongation, elongation) < 1e-6
    assert event.star_altitude == pytest.approx(altitude, abs=1e-6)


@pytest.mark.parametrize("lat, lon, rate", [(*CAIRO, 0.0), (24.09, 32.90, 0.05)])
def test_sirius_searches_match_day_by_day_reference(native, bodies, de421, lat, lon, rate):
    arcus = native.arcus_visionis(-1.46, 6.5, 0.25)
    reference = ReferenceSky(de421, bodies["Sirius"], START_2025, lat, lon, arcus, 69.184, rate)
    args = (bodies["Sirius"], bodies["Sun"], START_2025, lat, lon, arcus, 366, 69.184, bodies["Earth"])
    rising = native.search_heliacal_rising(*args, delta_t_rate_seconds_per_day=rate)
    setting = native.search_heliacal_setting(*args, delta_t_rate_seconds_per_day=rate)
    day = reference.rising(366)
    assert_event_is_day(rising, reference, day, "heliacal_rising", arcus)
    assert dt.date(2025, 1, 1) + dt.timedelta(days=day) > dt.date(2025, 7, 20)
    assert_event_is_day(setting, reference, reference.setting(366), "heliacal_setting", arcus)
    # A cache changes nothing but the work done.
    cache = native.NutationEpochCache()
    cached = native.search_heliacal_rising(*args, delta_t_rate_seconds_per_day=rate, nutation_cache=cache)
    assert (cached.jd_ut, cached.day_offset) == (rising.jd_ut, rising.day_offset)
    assert cache.size() > 0


def test_rising_needs_an_invisible_morning_before_it(native, bodies):
    lat, lon = CAIRO
    arcus = 7.5
    args = (bodies["Sirius"], bodies["Sun"])
    first = native.search_heliacal_rising(*args, START_2025, lat, lon, arcus, 366, 69.184, bodies["Earth"])
    # Starting just after that morning's Sun instant: the first local day is
    # visible but too early, and every later morning follows a visible one.
    late = native.search_heliacal_rising(*args, first.jd_ut + 0.01, lat, lon, arcus, 60, 69.184, bodies["Earth"])
    assert not late.is_found
    # Starting the local day before, the same morning is found as day 1.
    before = native.search_heliacal_rising(*args, first.jd_ut - 1.0, lat, lon, arcus, 60, 69.184, bodies["Earth"])
    assert before.is_found and before.day_offset == 1 and before.jd_ut == first.jd_ut


def test_setting_in_a_span_seen_every_morning_returns_the_last_morning(native, bodies):
    september = START_2025 + 243.0
    event = native.search_heliacal_setting(bodies["Sirius"], bodies["Sun"], september, *CAIRO, 7.5, 30, 69.184,
                                           bodies["Earth"])
    assert event.is_found and event.day_offset == 29 and event.star_altitude > VISIBLE_ALTITUDE


def test_events_not_found_are_zero(native, bodies):
    # Sirius is near conjunction with the Sun in July: nothing rises or sets
    # within five days.
    july = START_2025 + 185.0
    for search, kind in ((native.search_heliacal_rising, "heliacal_rising"),
                         (native.search_heliacal_setting, "heliacal_setting")):
        event = search(bodies["Sirius"], bodies["Sun"], july, *CAIRO, 7.5, 5)
        assert (event.event_kind, event.is_found, event.jd_ut, event.arcus_visionis, event.elongation,
                event.star_altitude, event.day_offset) == (kind, False, 0.0, 0.0, 0.0, 0.0, 0)
        with pytest.raises(AttributeError):
            event.jd_ut = 1.0
    with pytest.raises(TypeError):
        native.HeliacalEvent()


def test_rate_zero_and_site_bounds(native, bodies):
    args = (bodies["Sirius"], bodies["Sun"], START_2025)
    plain = native.search_heliacal_rising(*args, *CAIRO, 7.5, 366, 69.184)
    zero_rate = native.search_heliacal_rising(*args, *CAIRO, 7.5, 366, 69.184, None, 0.0)
    assert plain.jd_ut == zero_rate.jd_ut
    for lat, lon in ((90.0, 180.0), (-90.0, -180.0)):
        native.search_heliacal_rising(*args, lat, lon, 7.5, 3)
        native.search_heliacal_setting(*args, lat, lon, 7.5, 3)


NAN, INF = float("nan"), float("inf")
GOOD = dict(jd_start=START_2025, lat=30.0, lon=31.0, arcus_visionis_val=7.5, search_days=3)


@pytest.mark.parametrize("bad, message", [
    (dict(jd_start=NAN, lat=91.0, search_days=0), "jd_start must be finite"),
    (dict(jd_start=INF), "jd_start must be finite"),
    (dict(lat=NAN, lon=181.0), "latitude must be finite and in [-90, 90]"),
    (dict(lat=-90.5), "latitude must be finite and in [-90, 90]"),
    (dict(lon=-180.5, arcus_visionis_val=0.0), "longitude must be finite and in [-180, 180]"),
    (dict(lon=INF), "longitude must be finite and in [-180, 180]"),
    (dict(arcus_visionis_val=0.0, search_days=0), "arcus_visionis must be positive and finite"),
    (dict(arcus_visionis_val=NAN), "arcus_visionis must be positive and finite"),
    (dict(search_days=0), "search_days must be positive"),
    (dict(search_days=-5), "search_days must be positive"),
])
def test_search_validation_in_order(native, bodies, bad, message):
    for search in (native.search_heliacal_rising, native.search_heliacal_setting):
        with pytest.raises(ValueError, match=f"^{message.replace('[', '.').replace(']', '.')}$"):
            search(bodies["Sirius"], bodies["Sun"], **{**GOOD, **bad})


@pytest.mark.parametrize("threshold, factor, message", [
    (0.0, 2.0, "setting_elongation_threshold must be positive and finite"),
    (NAN, 0.5, "setting_elongation_threshold must be positive and finite"),
    (12.0, 0.0, r"setting_visibility_factor must be in \(0, 1\]"),
    (12.0, 1.0000001, r"setting_visibility_factor must be in \(0, 1\]"),
    (12.0, NAN, r"setting_visibility_factor must be in \(0, 1\]"),
])
def test_setting_validation(native, bodies, threshold, factor, message):
    with pytest.raises(ValueError, match=message):
        native.search_heliacal_setting(bodies["Sirius"], bodies["Sun"], **GOOD,
                                       setting_elongation_threshold=threshold, setting_visibility_factor=factor)
    # The shared checks come first.
    with pytest.raises(ValueError, match="search_days must be positive"):
        native.search_heliacal_setting(bodies["Sirius"], bodies["Sun"], **{**GOOD, "search_days": 0},
                                       setting_elongation_threshold=threshold, setting_visibility_factor=factor)


def test_missing_evaluators_and_bad_epochs(native, bodies):
    sirius, sun = bodies["Sirius"], bodies["Sun"]
    calls = [
        (lambda: native.search_heliacal_rising(None, sun, **GOOD), "star_eval"),
        (lambda: native.search_heliacal_setting(sirius, None, **GOOD), "sun_eval"),
        (lambda: native.target_topocentric_altitude(None, START_2025, 30.0, 31.0), "target_eval"),
        (lambda: native.find_sun_at_alt(None, START_2025, 30.0, 31.0, -7.5, True), "sun_eval"),
        (lambda: native.heliacal_signed_elongation(sirius, None, START_2025), "sun_eval"),
        (lambda: native.heliacal_signed_elongation(None, sun, START_2025), "star_eval"),
    ]
    for call, name in calls:
        with pytest.raises(ValueError, match=f"^{name} is required"):
            call()
    for call in (lambda: native.target_topocentric_altitude(sun, NAN, 30.0, 31.0),
                 lambda: native.heliacal_signed_elongation(sirius, sun, START_2025, INF)):
        with pytest.raises(ValueError, match="native evaluator epoch must be finite"):
            call()
    with pytest.raises(TypeError):
        native.target_topocentric_altitude(1.0, START_2025, 30.0, 31.0)


def test_everything_but_arcus_visionis_needs_the_nutation_tables():
    script = textwrap.dedent("""
        import _tavrin_native as n
        star = n.FixedStarEvaluator(101.3, -16.7, 0.0, 0.0, 0.0, 0.0)
        sun = n.FixedStarEvaluator(280.0, -23.0, 0.0, 0.0, 0.0, 0.0)
        print(n.arcus_visionis(1.0, 6.5, 0.25))
        for call in (lambda: n.target_topocentric_altitude(sun, 2460676.5, 30.0, 31.0),
                     lambda: n.find_sun_at_alt(sun, 2460676.5, 30.0, 31.0, -7.5, True),
                     lambda: n.heliacal_signed_elongation(star, sun, 2460676.5, nutation_cache=n.NutationEpochCache()),
                     lambda: n.search_heliacal_rising(star, sun, 2460676.5, 30.0, 31.0, 7.5, 3),
                     lambda: n.search_heliacal_setting(star, sun, 2460676.5, 30.0, 31.0, 7.5, 3)):
            try:
                call()
            except RuntimeError as exc:
                print(exc)
    """)
    result = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, check=True)
    assert result.stdout.splitlines() == ["10.0"] + ["Native IERS 2000_R06 nutation tables are not registered"] * 5


def test_lock_policy(native, bodies):
    # Only calls long enough for a waiting thread to wake show the release
    # reliably: the searches. The elongation keeps the lock.
    sirius, sun = bodies["Sirius"], bodies["Sun"]
    long_search = {**GOOD, "search_days": 366}
    assert other_thread_runs_during(lambda: native.search_heliacal_rising(sirius, sun, **long_search))
    assert other_thread_runs_during(lambda: native.search_heliacal_setting(sirius, sun, **long_search))
    assert not other_thread_runs_during(lambda: [native.heliacal_signed_elongation(sirius, sun, START_2025 + i)
                                                 for i in range(200)])


def test_docstrings(native):
    docs = {
        "arcus_visionis": "Compute required Arcus Visionis for visibility via Schoch/Ptolemy logic.",
        "target_topocentric_altitude": "Compute topocentric altitude with optional annual aberration via Earth "
                                       "evaluator.",
        "find_sun_at_alt": "Solve for JD within a half-day window where the Sun reaches a target altitude.",
        "search_heliacal_rising": "Native fast-path search for star heliacal rising (morning appearance).",
        "search_heliacal_setting": "Native fast-path search for star heliacal setting (morning disappearance).",
        "heliacal_signed_elongation": "Compute signed ecliptic elongation between star and Sun.",
    }
    for name, doc in docs.items():
        assert getattr(native, name).__doc__.rstrip().endswith(doc)
