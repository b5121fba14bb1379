"""Topocentric positions, horizontal places and phenomena against skyfield
on the same kernel (DE440), and loosely against pyswisseph's `pheno_ut`."""

import json
import math
from types import SimpleNamespace

import numpy as np
import pytest

from tavrin_native import cli
from tavrin_native.phenomena import refracted_altitude, refraction
from tavrin_native.positions import BODIES, PlanetaryPositions
from tavrin_native.timescale import J2000, instant

skyfield_api = pytest.importorskip("skyfield.api")
almanac = pytest.importorskip("skyfield.almanac")
framelib = pytest.importorskip("skyfield.framelib")
magnitudelib = pytest.importorskip("skyfield.magnitudelib")

SKYFIELD_NAMES = {"Sun": "sun", "Moon": "moon", "Mercury": "mercury", "Venus": "venus",
                  "Mars": "mars barycenter", "Jupiter": "jupiter barycenter", "Saturn": "saturn barycenter",
                  "Uranus": "uranus barycenter", "Neptune": "neptune barycenter", "Pluto": "pluto barycenter"}
NAIF = {"Mercury": 199, "Venus": 299, "Mars": 499, "Jupiter": 599, "Saturn": 699, "Uranus": 799, "Neptune": 899}

# (moment, latitude, longitude, elevation in metres)
SITES = [("2025-03-20T18:00:00Z", 48.85, 2.35, 35.0), ("2024-08-01T03:00:00Z", -33.9, 151.2, 0.0),
         ("2030-01-05T12:00:00Z", 65.0, 210.0, 1000.0), ("1960-07-01T00:00:00Z", 0.0, -78.5, 2800.0)]


@pytest.fixture(scope="module")
def sky(de440_path):
    eph = skyfield_api.load_file(de440_path)
    with PlanetaryPositions(de440_path) as positions:
        yield eph, skyfield_api.load.timescale(), positions


def _wrap(degrees):
    return (degrees + 180.0) % 360.0 - 180.0


@pytest.mark.parametrize("moment, latitude, longitude, elevation", SITES)
def test_topocentric_places_agree_with_skyfield(sky, moment, latitude, longitude, elevation):
    eph, ts, positions = sky
    when = instant(moment)
    t = ts.tt_jd(when.jd_tt)
    site = eph["earth"] + skyfield_api.wgs84.latlon(latitude, longitude, elevation)
    for o in positions.observe(when, latitude, longitude, elevation):
        apparent = site.at(t).observe(eph[SKYFIELD_NAMES[o.body]]).apparent()
        altitude, azimuth, distance = apparent.altaz()
        assert abs(o.altitude - altitude.degrees) * 3600.0 < 1.0, o.body
        assert abs(_wrap(o.azimuth - azimuth.degrees)) * 3600.0 * math.cos(math.radians(o.altitude)) < 1.0, o.body
        assert o.distance_km == pytest.approx(distance.km, rel=1e-8)
        ecliptic_latitude, ecliptic_longitude, _ = apparent.frame_latlon(framelib.ecliptic_frame)
        assert abs(_wrap(o.longitude - ecliptic_longitude.degrees)) * 3600.0 < 1.0, o.body
        assert abs(o.latitude - ecliptic_latitude.degrees) * 3600.0 < 1.0, o.body
        if o.altitude > 5.0:
            refracted = apparent.altaz(temperature_C=10.0, pressure_mbar=1010.0)[0].degrees
            assert abs(o.altitude_refracted - refracted) * 3600.0 < 2.0, o.body


def test_the_moon_shows_its_parallax_and_elevation_moves_the_observer(sky):
    _, _, positions = sky
    when = instant("2025-03-20T18:00:00Z")
    moon = positions.observe(when, 0.0, 0.0, 0.0, ["Moon"])[0]
    geocentric = positions.at(when, ["Moon"])[0]
    # Up to about a degree between the geocentric and topocentric Moon.
    shift = math.hypot(_wrap(moon.longitude - geocentric.longitude), moon.latitude - geocentric.latitude)
    assert 0.1 < shift < 1.1
    high = positions.observe(when, 0.0, 0.0, 5000.0, ["Moon"])[0]
    assert high.distance_km != moon.distance_km and high.altitude != moon.altitude


def test_refraction_solves_bennett_for_the_apparent_altitude():
    for altitude in (-0.9, 0.0, 5.0, 30.0, 80.0):
        apparent = refracted_altitude(altitude)
        assert apparent - refraction(apparent) == pytest.approx(altitude, abs=1e-9)
    # The standard refraction at the horizon is close to 34'.
    assert 0.45 < refracted_altitude(0.0) < 0.6
    assert refracted_altitude(-2.0) == -2.0 and refracted_altitude(89.95) == 89.95


def test_geocentric_positions_are_those_of_at(sky, capsys):
    _, _, positions = sky
    when = instant("2024-03-20T03:06:00Z")
    observed = positions.observe(when)
    assert [o[:6] for o in observed] == [tuple(p) for p in positions.at(when)]
    assert all(o.azimuth is None and o.altitude is None for o in observed)
    assert cli.main(["positions", "--date", "2024-03-20T03:06:00", "--json"]) == 0
    document = json.loads(capsys.readouterr().out)
    assert "latitude" not in document and document["frame"] == "true ecliptic and equinox of date"
    for item, p in zip(document["positions"], positions.at(when)):
        assert (item["longitude"], item["latitude"], item["distance_km"], item["speed"]) == (
            p.longitude, p.latitude, p.distance_km, p.speed)
        assert "azimuth" not in item and "magnitude" in item


@pytest.mark.parametrize("moment", ["2025-03-20T18:00:00Z", "2024-08-01T03:00:00Z", "2026-01-05T12:00:00Z"])
def test_phenomena_agree_with_skyfield(sky, moment):
    eph, ts, positions = sky
    when = instant(moment)
    t = ts.tt_jd(when.jd_tt)
    earth = eph["earth"].at(t)
    sun = earth.observe(eph["sun"]).apparent()
    for o in positions.observe(when):
        if o.body == "Sun":
            assert (o.elongation, o.phase_angle, o.illuminated_fraction) == (0.0, 0.0, 1.0)
            continue
        name = SKYFIELD_NAMES[o.body]
        phase = almanac.phase_angle(eph, name, t).degrees
        assert abs(o.phase_angle - phase) * 3600.0 < 1.0, o.body
        assert o.illuminated_fraction == pytest.approx(almanac.fraction_illuminated(eph, name, t), abs=1e-5)
        separation = earth.observe(eph[name]).apparent().separation_from(sun).degrees
        assert abs(abs(o.elongation) - separation) * 3600.0 < 1.0, o.body


def test_magnitudes_agree_with_skyfield_formulas(sky):
    """skyfield's `planetary_magnitude` puts the Sun at the barycentre; given
    the heliocentric geometry it evaluates the same formulas."""
    eph, ts, positions = sky
    for moment in ("2025-03-20T18:00:00Z", "2024-08-01T03:00:00Z", "2017-10-01T00:00:00Z", "2040-05-01T00:00:00Z"):
        when = instant(moment)
        t = ts.tt_jd(when.jd_tt)
        for o in positions.observe(when):
            if o.body not in NAIF:
                continue
            astrometric = eph["earth"].at(t).observe(eph[SKYFIELD_NAMES[o.body]])
            sun = eph["sun"].at(ts.tt_jd(when.jd_tt - astrometric.light_time))
            heliocentric = SimpleNamespace(
                target=NAIF[o.body], xyz=astrometric.xyz, t=t,
                center_barycentric=SimpleNamespace(xyz=SimpleNamespace(au=astrometric.center_barycentric.xyz.au
                                                                       - sun.xyz.au)))
            expected = magnitudelib.planetary_magnitude(heliocentric)
            if np.isnan(expected):
                assert o.magnitude is None, o.body
            else:
                assert o.magnitude == pytest.approx(float(expected), abs=0.01), o.body


def test_sun_moon_and_pluto_magnitudes(sky):
    _, _, positions = sky
    sun, moon, *_, pluto = positions.observe(instant("2025-03-14T06:55:00Z"))  # a full moon
    assert sun.magnitude == pytest.approx(-26.74 + 5.0 * math.log10(sun.distance_km / 149597870.7))
    assert -12.9 < moon.magnitude < -12.5 and moon.illuminated_fraction > 0.99
    assert pluto.magnitude is None
    new_moon = positions.observe(instant("2025-03-29T10:58:00Z"), bodies=["Moon"])[0]
    assert new_moon.phase_angle > 150.0 and new_moon.magnitude is None


def test_phenomena_agree_loosely_with_pyswisseph(sky):
    swe = pytest.importorskip("swisseph")
    _, _, positions = sky
    codes = dict(zip(BODIES, (swe.SUN, swe.MOON, swe.MERCURY, swe.VENUS, swe.MARS, swe.JUPITER, swe.SATURN,
                              swe.URANUS, swe.NEPTUNE, swe.PLUTO)))
    for moment in ("2025-03-20T18:00:00Z", "2024-08-01T03:00:00Z"):
        when = instant(moment)
        for o in positions.observe(when)[1:]:
            phase, fraction, elongation, _, magnitude = swe.pheno_ut(when.jd_ut1, codes[o.body], swe.FLG_MOSEPH)[:5]
            assert o.phase_angle == pytest.approx(phase, abs=0.02), o.body
            assert abs(o.elongation) == pytest.approx(elongation, abs=0.001), o.body
            assert o.illuminated_fraction == pytest.approx(fraction, abs=1e-4), o.body
            if o.magnitude is not None:
                assert o.magnitude == pytest.approx(magnitude, abs=0.03), o.body


def test_positions_command_with_a_site(capsys):
    assert cli.main(["positions", "--date", "2025-03-20T18:00", "--lat", "48.85", "--lon", "362.35"]) == 1
    assert "--lon must be" in capsys.readouterr().err
    assert cli.main(["positions", "--date", "2025-03-20T18:00", "--lat", "48.85"]) == 1
    assert capsys.readouterr().err == "tavrin-native: error: --lat and --lon go together\n"
    assert cli.main(["positions", "--date", "2025-03-20T18:00", "--lat", "48.85", "--lon", "2.35", "--elevation",
                     "-600"]) == 1
    assert "--elevation must be a number from -500 to 10000 metres" in capsys.readouterr().err
    assert cli.main(["positions", "--date", "2025-03-20T18:00", "--lat", "48.85", "--lon", "2.35", "--json"]) == 0
    document = json.loads(capsys.readouterr().out)
    assert (document["latitude"], document["longitude"], document["elevation"]) == (48.85, 2.35, 0.0)
    sun = document["positions"][0]
    assert {"azimuth", "altitude", "altitude_refracted", "elongation", "phase_angle", "illuminated_fraction",
            "angular_diameter_arcsec", "magnitude"} <= set(sun)
    assert -1.0 < sun["altitude"] < 0.0 < sun["altitude_refracted"]  # sunset in Paris at the equinox
    assert cli.main(["positions", "--date", "2025-03-20T18:00", "--lat", "48.85", "--lon", "2.35"]) == 0
    table = capsys.readouterr().out.splitlines()
    assert "topocentric" in table[0] and "azimuth" in table[-11]


def test_a_site_with_points_and_the_sidereal_zodiac(capsys):
    argv = ["positions", "--date", "2025-03-20T18:00", "--lat", "48.85", "--lon", "2.35", "--json", "--body", "Moon",
            "--body", "mean node"]
    assert cli.main(argv) == 0
    tropical = {p["body"]: p for p in json.loads(capsys.readouterr().out)["positions"]}
    assert cli.main([*argv, "--zodiac", "sidereal", "--ayanamsa", "lahiri"]) == 0
    document = json.loads(capsys.readouterr().out)
    sidereal = {p["body"]: p for p in document["positions"]}
    ayanamsa = document["ayanamsa"]["degrees"]
    # The Moon is topocentric in both zodiacs; the node is geocentric and has no phenomena.
    for body in ("Moon", "Mean Node"):
        assert sidereal[body]["longitude"] == pytest.approx((tropical[body]["longitude"] - ayanamsa) % 360.0,
                                                            abs=1e-9)
    assert sidereal["Moon"]["altitude"] == tropical["Moon"]["altitude"] is not None
    assert sidereal["Mean Node"]["magnitude"] is None and sidereal["Mean Node"]["azimuth"] is None
