"""The Moon's nodes and apogees as bodies and the sidereal zodiac, through
the commands and the records: the mean points as the native functions give
them, the osculating ones against the classical elements of the kernel's
Moon (numpy, jplephem, pyerfa), the ayanamsas and sidereal charts against
pyswisseph."""

import json
import math

import erfa
import numpy as np
import pytest
import swisseph as swe
from jplephem.spk import SPK

from tavrin_native import cli
from tavrin_native.chart import HOUSE_SYSTEMS, calculate_chart
from tavrin_native.events import find_events
from tavrin_native.positions import BODIES, PlanetaryPositions
from tavrin_native.timescale import instant
from tavrin_native.zodiac import POINTS

ARCSEC = 1.0 / 3600.0
MU = (398600.435507 + 4902.800118) * 86400.0**2  # G(M_earth + M_moon) of DE440, km^3/day^2
SID_MODES = {"lahiri": swe.SIDM_LAHIRI, "fagan_bradley": swe.SIDM_FAGAN_BRADLEY, "raman": swe.SIDM_RAMAN,
             "krishnamurti": swe.SIDM_KRISHNAMURTI, "yukteshwar": swe.SIDM_YUKTESHWAR,
             "true_chitra": swe.SIDM_TRUE_CITRA, "galactic_center_0sag": swe.SIDM_GALCENT_0SAG}
# 1600 to 2600, uneven times of day.
DATES = ["1600-02-03T05:17", "1752-09-30T21:40", "1899-12-31T12:00", "2024-03-20T14:30", "2187-06-11T03:03",
         "2450-11-27T16:45", "2599-12-30T09:12"]


def separation(a, b):
    return abs((a - b + 180.0) % 360.0 - 180.0)


def run_json(capsys, *arguments):
    assert cli.main([*arguments, "--json"]) == 0
    return json.loads(capsys.readouterr().out)


@pytest.fixture(scope="module")
def positions(de440_path):
    with PlanetaryPositions(de440_path) as opened:
        yield opened


@pytest.fixture(scope="module")
def moon_kernel(de440_path):
    kernel = SPK.open(de440_path)
    yield kernel
    kernel.close()


def classical_points(kernel, jd_tdb, jd_tt):
    """(node longitude, node distance, apogee longitude, latitude, distance)
    of the osculating orbit of DE440's geocentric Moon, from its classical
    elements in pyerfa's true ecliptic of date."""
    moon, moon_rate = kernel[3, 301].compute_and_differentiate(jd_tdb)
    earth, earth_rate = kernel[3, 399].compute_and_differentiate(jd_tdb)
    eps = erfa.obl06(jd_tt, 0.0) + erfa.nut06a(jd_tt, 0.0)[1]
    to_ecliptic = np.array([[1.0, 0.0, 0.0], [0.0, math.cos(eps), math.sin(eps)],
                            [0.0, -math.sin(eps), math.cos(eps)]]) @ erfa.pnm06a(jd_tt, 0.0)
    r, v = to_ecliptic @ (moon - earth), to_ecliptic @ (moon_rate - earth_rate)
    h = np.cross(r, v)
    inclination = math.acos(h[2] / np.linalg.norm(h))
    node = math.atan2(h[0], -h[1])
    e_vector = np.cross(v, h) / MU - r / np.linalg.norm(r)
    e = np.linalg.norm(e_vector)
    a = 1.0 / (2.0 / np.linalg.norm(r) - v @ v / MU)
    axis = np.array([math.cos(node), math.sin(node), 0.0])
    omega = math.atan2(e_vector @ np.cross(h / np.linalg.norm(h), axis), e_vector @ axis)
    u = omega + math.pi
    apogee = node + math.atan2(math.cos(inclination) * math.sin(u), math.cos(u))
    return (math.degrees(node) % 360.0, a * (1.0 - e * e) / (1.0 + e * math.cos(omega)),
            math.degrees(apogee) % 360.0, math.degrees(math.asin(math.sin(inclination) * math.sin(u))),
            a * (1.0 + e))


# --- nodes and apogees ----------------------------------------------------------------


def test_points_through_positions(capsys, native, moon_kernel):
    for date in DATES[::2]:
        document = run_json(capsys, "positions", "--date", date, "--body", "MEAN node", "--body", "true  node",
                            "--body", "mean apogee", "--body", "Osculating Apogee")
        assert [p["body"] for p in document["positions"]] == list(POINTS)
        found = {p["body"]: p for p in document["positions"]}
        jd_tt = document["jd_tt"]
        for name, function in (("Mean Node", native.mean_lunar_node), ("Mean Apogee", native.mean_lunar_apogee)):
            assert (found[name]["longitude"], found[name]["latitude"], found[name]["speed"]) == function(jd_tt)
            assert found[name]["distance_km"] is None
        node, apogee = found["True Node"], found["Osculating Apogee"]
        node_longitude, node_distance, apogee_longitude, apogee_latitude, apogee_distance = classical_points(
            moon_kernel, instant(date).jd_tdb, jd_tt)
        assert separation(node["longitude"], node_longitude) < 1e-3 * ARCSEC
        assert node["latitude"] == 0.0 and node["distance_km"] == pytest.approx(node_distance, rel=1e-9)
        assert separation(apogee["longitude"], apogee_longitude) < 1e-3 * ARCSEC
        assert apogee["latitude"] == pytest.approx(apogee_latitude, abs=1e-3 * ARCSEC)
        assert apogee["distance_km"] == pytest.approx(apogee_distance, rel=1e-9)
        for p in found.values():
            assert p["retrograde"] == (p["speed"] < 0.0)


@pytest.mark.parametrize("zodiac", ["tropical", "sidereal"])
def test_point_speeds_are_the_rate_of_their_longitudes(positions, zodiac):
    """Against central differences of the records' own longitudes over five
    minutes (the speeds take one hour either side)."""
    h = 5.0 / 1440.0
    for date in DATES[1::2]:
        when = instant(date)
        now = positions.at(when, POINTS, zodiac=zodiac)
        before = positions.at_tdb(when.jd_tdb - h, when.jd_tt - h, POINTS, zodiac=zodiac)
        after = positions.at_tdb(when.jd_tdb + h, when.jd_tt + h, POINTS, zodiac=zodiac)
        for p, b, a in zip(now, before, after):
            rate = ((a.longitude - b.longitude + 180.0) % 360.0 - 180.0) / (2.0 * h)
            assert p.speed == pytest.approx(rate, abs=2e-4), (date, p.body)


def test_default_lists_and_with_points(capsys):
    document = run_json(capsys, "positions", "--date", DATES[3])
    assert [p["body"] for p in document["positions"]] == list(BODIES)
    document = run_json(capsys, "positions", "--date", DATES[3], "--with-points", "--body", "moon")
    assert [p["body"] for p in document["positions"]] == ["Moon", *POINTS]
    chart = run_json(capsys, "chart", "--date", DATES[3], "--lat", "10", "--lon", "20", "--with-points")
    assert [b["body"] for b in chart["bodies"]] == [*BODIES, *POINTS]
    assert all(1 <= b["house"] <= 12 for b in chart["bodies"])


def test_api_keeps_the_callers_order_and_names(positions):
    rows = positions.at(DATES[3], ["true node", "Sun", "MEAN APOGEE"])
    assert [p.body for p in rows] == ["True Node", "Sun", "Mean Apogee"]
    assert rows[1] == positions.at(DATES[3])[0]


def test_mean_node_ingresses(positions, native):
    """The mean node, always retrograde, enters each sign backwards at its
    cusp, where the peer's mean node is too."""
    events = find_events("2023-01-01", "2025-06-01", ["mean node"], positions)
    assert [(e.event, e.body, e.sign) for e in events] == [("ingress", "Mean Node", "Aries"),
                                                          ("ingress", "Mean Node", "Pisces")]
    for e, cusp in zip(events, (30.0, 0.0)):
        assert separation(native.mean_lunar_node(e.jd_tt)[0], cusp) < 1e-6 * ARCSEC
        assert separation(swe.calc(e.jd_tt, swe.MEAN_NODE, swe.FLG_MOSEPH)[0][0], cusp) < 0.3 * ARCSEC


# --- the sidereal zodiac --------------------------------------------------------------


@pytest.mark.parametrize("name", SID_MODES)
def test_ayanamsas_against_swisseph(capsys, name):
    """The ayanamsa the positions command reports and subtracts, 1600-2600,
    against the peer's true ayanamsa at the same UT."""
    swe.set_sid_mode(SID_MODES[name])
    for date in DATES:
        tropical = run_json(capsys, "positions", "--date", date)
        sidereal = run_json(capsys, "positions", "--date", date, "--zodiac", "sidereal", "--ayanamsa", name)
        assert (sidereal["zodiac"], sidereal["ayanamsa"]["name"]) == ("sidereal", name)
        value = sidereal["ayanamsa"]["degrees"]
        jd_ut = instant(date).jd_ut1
        assert separation(value, swe.get_ayanamsa_ex_ut(jd_ut, swe.FLG_MOSEPH)[1]) < 1.0 * ARCSEC, date
        for trop, sid in zip(tropical["positions"], sidereal["positions"]):
            assert separation(trop["longitude"] - value, sid["longitude"]) < 1e-9
            assert sid["sign"] == ("Aries", "Taurus", "Gemini", "Cancer", "Leo", "Virgo", "Libra", "Scorpio",
                                   "Sagittarius", "Capricorn", "Aquarius", "Pisces")[int(sid["longitude"] // 30)]
    assert tropical["zodiac"] == "tropical" and tropical["ayanamsa"] is None


@pytest.mark.parametrize("system", HOUSE_SYSTEMS)
def test_sidereal_charts_against_swisseph(capsys, system):
    """Cusps and ascendant of sidereal charts (Lahiri) against houses_ex with
    FLG_SIDEREAL, where the peer's and our Delta T agree."""
    swe.set_sid_mode(swe.SIDM_LAHIRI)
    for date, lat, lon in (("1650-07-01T06:00", -33.9, 151.2), ("2024-03-20T14:30Z", 48.85, 2.35)):
        document = run_json(capsys, "chart", "--date", date, "--lat", str(lat), "--lon", str(lon), "--house-system",
                            system, "--zodiac", "sidereal", "--with-points")
        cusps, ascmc = swe.houses_ex(document["jd_ut"], lat, lon, system.encode(), swe.FLG_SIDEREAL)
        assert max(separation(a, b) for a, b in zip(document["cusps"], cusps)) < 0.2 * ARCSEC
        assert separation(document["angles"]["asc"], ascmc[0]) < 0.2 * ARCSEC
        assert separation(document["angles"]["mc"], ascmc[1]) < 0.2 * ARCSEC
        for body in document["bodies"]:
            start, end = document["cusps"][body["house"] - 1], document["cusps"][body["house"] % 12]
            assert (body["longitude"] - start) % 360.0 < (end - start) % 360.0


def test_sidereal_chart_record(positions):
    chart = calculate_chart(DATES[3], 28.6, 77.2, "W", positions, zodiac="sidereal", ayanamsa="Raman")
    tropical = calculate_chart(DATES[3], 28.6, 77.2, "W", positions)
    assert chart.zodiac == "sidereal" and chart.ayanamsa.name == "raman"
    assert tropical.zodiac == "tropical" and tropical.ayanamsa is None
    value = chart.ayanamsa.degrees
    assert separation(chart.angles.asc, tropical.angles.asc - value) < 1e-9
    assert chart.angles.armc == tropical.angles.armc
    # Whole signs start at the sidereal sign of the sidereal ascendant.
    assert chart.cusps[0] == 30.0 * math.floor(chart.angles.asc / 30.0)
    for ours, theirs in zip(chart.bodies, tropical.bodies):
        assert separation(ours.longitude, theirs.longitude - value) < 1e-9
        assert ours.speed == pytest.approx(theirs.speed - chart.ayanamsa.speed, abs=1e-12)


def test_sidereal_ingresses(capsys):
    """The Sun enters sidereal Aries (Lahiri) on 2024-04-13: at the event
    its tropical longitude less the peer's ayanamsa is 0."""
    swe.set_sid_mode(swe.SIDM_LAHIRI)
    document = run_json(capsys, "events", "--from", "2024-04-01", "--to", "2024-05-01", "--body", "sun",
                        "--zodiac", "sidereal")
    assert document["ayanamsa"]["name"] == "lahiri"
    (event,) = document["events"]
    assert (event["event"], event["sign"], event["utc"][:10]) == ("ingress", "Aries", "2024-04-13")
    with PlanetaryPositions() as opened:
        when = instant(event["utc"])
        (sun,) = opened.at(when, ["Sun"])
    ayanamsa = swe.get_ayanamsa_ex_ut(when.jd_ut1, swe.FLG_MOSEPH)[1]
    # The event's time is written to the millisecond: the Sun moves 0.04" in it.
    assert separation(sun.longitude - ayanamsa, 0.0) < 1.0 * ARCSEC
    assert separation(event["longitude"], 0.0) < 1e-6


@pytest.mark.parametrize("arguments, message", [
    (["positions", "--body", "Chiron"], "unknown body 'Chiron': expected one of Sun, "),
    (["positions", "--ayanamsa", "lahiri"], "the ayanamsa lahiri applies to the sidereal zodiac only"),
    (["chart", "--lat", "0", "--lon", "0", "--zodiac", "sidereal", "--ayanamsa", "hindu"], "unknown ayanamsa 'hindu'"),
    (["events", "--from", "2024-01-01", "--to", "2024-02-01", "--body", "lilith"], "unknown body 'lilith'"),
])
def test_bad_names_are_one_line_errors(capsys, arguments, message):
    command, *rest = arguments
    extra = ["--date", DATES[3]] if command != "events" else []
    assert cli.main([command, *extra, *rest]) == 1
    captured = capsys.readouterr()
    assert captured.out == ""
    assert captured.err.startswith(f"tavrin-native: error: {message}") and captured.err.count("\n") == 1
