"""The chart function and command, against pyswisseph's houses_ex."""

import datetime as dt
import json

import pytest
import swisseph as swe

from tavrin_native import cli
from tavrin_native.chart import HOUSE_SYSTEMS, calculate_chart, house_of
from tavrin_native.eclipses import find_eclipses
from tavrin_native.ephemeris import Ephemeris
from tavrin_native.events import find_events
from tavrin_native.heliacal import heliacal_events
from tavrin_native.positions import PlanetaryPositions
from tavrin_native.timescale import instant

PLACES = {"Paris": (48.8567, 2.3508), "Sydney": (-33.8688, 151.2093), "Reykjavik": (64.1466, -21.9426),
          "Quito": (-0.1807, -78.4678)}
DATE = "2024-03-20T14:30:00Z"


def separation(a, b):
    return abs((a - b + 180.0) % 360.0 - 180.0)


def chart_document(capsys, *arguments):
    assert cli.main(["chart", "--json", *arguments]) == 0
    return json.loads(capsys.readouterr().out)


@pytest.mark.parametrize("system", HOUSE_SYSTEMS)
@pytest.mark.parametrize("date", [DATE, "1955-07-01T06:00"])
def test_cusps_and_angles_against_swisseph(capsys, system, date):
    for lat, lon in PLACES.values():
        document = chart_document(capsys, "--date", date, "--lat", str(lat), "--lon", str(lon), "--house-system",
                                  system)
        cusps, ascmc = swe.houses_ex(document["jd_ut"], lat, lon, system.encode())
        assert len(document["cusps"]) == 12
        assert max(separation(a, b) for a, b in zip(document["cusps"], cusps)) < 1e-4
        angles = document["angles"]
        assert separation(angles["asc"], ascmc[0]) < 1e-4
        assert separation(angles["mc"], ascmc[1]) < 1e-4
        assert separation(angles["armc"], ascmc[2]) < 1e-4
        assert separation(angles["vertex"], ascmc[3]) < 1e-4


def test_json_document(capsys):
    document = chart_document(capsys, "--date", "2024-03-20T16:30:00+02:00", "--lat", "48.8567", "--lon", "2.3508")
    assert list(document) == ["utc", "jd_ut", "jd_tt", "latitude", "longitude", "house_system", "zodiac",
                              "ayanamsa", "kernel", "kernel_paths", "angles", "cusps", "bodies", "aspects"]
    assert document["kernel"] == "DE440"
    assert document["utc"] == "2024-03-20T14:30:00.000Z"
    assert (document["latitude"], document["longitude"], document["house_system"]) == (48.8567, 2.3508, "P")
    assert list(document["angles"]) == ["asc", "mc", "vertex", "east_point", "armc", "obliquity"]
    when = instant(dt.datetime(2024, 3, 20, 14, 30, tzinfo=dt.timezone.utc))
    assert (document["jd_ut"], document["jd_tt"]) == (when.jd_ut1, when.jd_tt)
    ephemeris = PlanetaryPositions()
    try:
        positions = ephemeris.at(when)
    finally:
        ephemeris.close()
    assert [b["body"] for b in document["bodies"]] == [p.body for p in positions]
    for body, position in zip(document["bodies"], positions):
        assert list(body) == ["body", "longitude", "latitude", "distance_km", "speed", "retrograde", "sign",
                              "degrees_in_sign", "house"]
        assert (body["longitude"], body["latitude"], body["distance_km"], body["speed"], body["retrograde"]) == (
            position.longitude, position.latitude, position.distance_km, position.speed, position.retrograde)
        start, end = document["cusps"][body["house"] - 1], document["cusps"][body["house"] % 12]
        assert (body["longitude"] - start) % 360.0 < (end - start) % 360.0


def test_house_of_wraps_through_aries():
    cusps = [350.0 + 30.0 * k for k in range(12)]
    assert [house_of(x, [c % 360.0 for c in cusps]) for x in (350.0, 359.9, 0.0, 19.9, 20.0, 349.9)] == [
        1, 1, 1, 1, 2, 12]


def test_table_for_people(capsys):
    assert cli.main(["chart", "--date", DATE, "--lat", "-33.8688", "--lon", "151.2093", "--house-system", "W"]) == 0
    lines = capsys.readouterr().out.splitlines()
    assert lines[0] == "Chart for 2024-03-20 14:30:00 UTC at 33°52' S, 151°13' E, Whole sign houses"
    assert any(line.startswith("Ascendant ") for line in lines)
    cusp_lines = lines[lines.index("house  cusp") + 1:][:12]
    assert [line.split()[0] for line in cusp_lines] == [str(k) for k in range(1, 13)]
    assert all(line.split()[1].endswith("00'") for line in cusp_lines)  # whole signs begin at 0 degrees
    rest = lines[lines.index("house  cusp") + 14:]
    bodies = {line.split()[0]: line for line in rest[:rest.index("")]}  # the aspects follow a blank line
    # On 2024-03-20 the Sun has just entered Aries.
    assert "0°28' Aries" in bodies["Sun"] and 1 <= int(bodies["Sun"].split()[-1]) <= 12


def test_retrograde_mark(capsys):
    # Mercury was retrograde on 2024-04-10.
    assert cli.main(["chart", "--date", "2024-04-10T00:00Z", "--lat", "52", "--lon", "13"]) == 0
    mercury = next(line for line in capsys.readouterr().out.splitlines() if line.startswith("Mercury "))
    assert " R " in mercury


def test_an_open_ephemeris_stays_open():
    with Ephemeris() as ephemeris:
        chart = calculate_chart(dt.datetime(2001, 5, 6, 7, 8), 10.0, 20.0, "E", ephemeris)
        assert (chart.kernel, chart.kernel_paths) == ("DE440", (ephemeris.path,))
        assert len(ephemeris.handle.catalog()["summaries"]) > 0
    assert chart.cusps == tuple((chart.angles.asc + 30.0 * k) % 360.0 for k in range(12))


def positions_in_a_block(kernel):
    with PlanetaryPositions(kernel):
        pass


CALLS_WITH_A_KERNEL = {
    "calculate_chart": lambda k: calculate_chart(dt.datetime(2001, 5, 6, 7, 8), 10.0, 20.0, "E", k),
    "find_events": lambda k: find_events(dt.datetime(2024, 1, 1), dt.datetime(2024, 1, 3), ["Sun"], k),
    "find_events on positions": lambda k: find_events(dt.datetime(2024, 1, 1), dt.datetime(2024, 1, 3), ["Sun"],
                                                      PlanetaryPositions(k)),
    "find_eclipses": lambda k: find_eclipses(dt.datetime(2024, 3, 1), dt.datetime(2024, 4, 1), "both", k),
    "heliacal_events": lambda k: heliacal_events("Sirius", 30.0, 31.0, dt.datetime(2024, 7, 1), 5, kernel=k),
    "PlanetaryPositions": lambda k: PlanetaryPositions(k).close(),
    "with PlanetaryPositions": positions_in_a_block,
}


@pytest.mark.parametrize("call", CALLS_WITH_A_KERNEL.values(), ids=CALLS_WITH_A_KERNEL)
def test_a_callers_ephemeris_is_left_open(call):
    # The catalogue is kept in memory; reading a segment needs the file open.
    with Ephemeris() as ephemeris:
        call(ephemeris)
        assert ephemeris.load(ephemeris.segment(10, 0)).evaluate(2451545.0)


def test_placidus_at_polar_latitudes_is_one_line_and_exit_1(capsys):
    assert cli.main(["chart", "--date", DATE, "--lat", "70", "--lon", "20"]) == 1
    error = capsys.readouterr().err
    assert error.count("\n") == 1
    assert error.startswith("tavrin-native: error: Placidus houses are undefined at latitude 70")
    assert "another house system" in error
    assert cli.main(["chart", "--date", DATE, "--lat", "70", "--lon", "20", "--house-system", "O"]) == 0


@pytest.mark.parametrize("latitude, longitude, message", [
    (91.0, 0.0, "latitude must be a number from -90 to 90 degrees, not 91.0"),
    (float("nan"), 0.0, "latitude must be a number from -90 to 90 degrees, not nan"),
    (10.0, 360.0, "longitude must be a number from -180 up to (not including) 360 degrees, not 360.0"),
])
def test_invalid_places(latitude, longitude, message):
    with pytest.raises(ValueError) as refused:
        calculate_chart(DATE, latitude, longitude, kernel="/nonexistent/de.bsp")
    assert str(refused.value) == message
