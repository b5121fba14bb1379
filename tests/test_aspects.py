"""Aspects between the bodies of a chart: the rules on small fixtures, a
known configuration, applying and separating against the positions a little
later, and the orb options."""

import json
from typing import NamedTuple

import pytest

from tavrin_native import cli
from tavrin_native.aspects import ASPECTS, Aspect, aspect_orbs, find_aspects
from tavrin_native.chart import calculate_chart
from tavrin_native.positions import PlanetaryPositions
from tavrin_native.timescale import instant_from_ut1
from tavrin_native.zodiac import ALL_BODIES


class Body(NamedTuple):
    body: str
    longitude: float
    speed: float


@pytest.mark.parametrize("a, b, expected", [
    # (longitude, speed) of two bodies -> (aspect, angle, orb, applying) or None
    ((10.0, 1.0), (12.0, 0.1), ("conjunction", 2.0, 2.0, True)),  # the faster one behind closes in
    ((359.0, 1.0), (3.0, 0.1), ("conjunction", 4.0, 4.0, True)),  # across 0 Aries
    ((3.0, 1.0), (359.0, 0.1), ("conjunction", 4.0, 4.0, False)),
    ((0.0, 0.0), (181.5, -1.0), ("opposition", 178.5, 1.5, True)),  # 181.5 is 178.5 the other way round
    ((0.0, 0.0), (181.5, 1.0), ("opposition", 178.5, 1.5, False)),
    ((0.0, 0.0), (121.0, -0.5), ("trine", 121.0, 1.0, True)),
    ((0.0, 0.0), (97.0, 1.0), ("square", 97.0, 7.0, False)),  # the orb's edge belongs to it
    ((0.0, 0.0), (97.01, 1.0), None),
    ((200.0, 0.2), (140.0, 0.5), ("sextile", 60.0, 0.0, False)),  # exact: separating from now on
    ((0.0, 0.0), (45.0, 1.0), None),  # a minor aspect without the minor ones
])
def test_aspect_rules(a, b, expected):
    found = find_aspects([Body("A", *a), Body("B", *b)], aspect_orbs())
    if expected is None:
        assert found == ()
    else:
        (aspect,) = found
        assert (aspect.a, aspect.b, aspect.aspect, aspect.applying) == ("A", "B", expected[0], expected[3])
        assert (aspect.angle, aspect.orb) == pytest.approx(expected[1:3], abs=1e-12)


def test_minor_aspects_and_the_closest_match():
    orbs = aspect_orbs({"Sextile": 10.0, "semisextile": 1.0}, minor=True)
    # 53 degrees: 7 from a sextile, 8 from a semi-square (orb 2): the sextile.
    assert [a.aspect for a in find_aspects([Body("A", 0.0, 0.0), Body("B", 53.0, 0.0)], orbs)] == ["sextile"]
    # 46 degrees: within the semi-square's 2 and the sextile's 10; the closer wins.
    assert [a.aspect for a in find_aspects([Body("A", 0.0, 0.0), Body("B", 46.0, 0.0)], orbs)] == ["semi-square"]
    assert find_aspects([Body("A", 0.0, 0.0), Body("B", 31.5, 0.0)], orbs) == ()
    assert [a.aspect for a in find_aspects([Body("A", 0.0, 0.0), Body("B", 143.0, 0.0)], orbs)] == ["bi-quintile"]


def test_two_definitions_of_one_point_are_not_aspected():
    bodies = [Body("Mean Node", 10.0, -0.05), Body("True Node", 11.0, -0.1), Body("Sun", 12.0, 1.0)]
    assert [(a.a, a.b) for a in find_aspects(bodies, aspect_orbs())] == [("Mean Node", "Sun"), ("True Node", "Sun")]


def test_the_great_conjunction_of_2020():
    """Jupiter and Saturn met on 2020-12-21 at about 18 UT, 0.1 degree
    apart in latitude-free longitude at that hour: applying before it,
    separating after, in the chart record."""
    with PlanetaryPositions() as positions:
        before = calculate_chart("2020-12-21T06:00Z", 51.5, 0.0, kernel=positions)
        after = calculate_chart("2020-12-22T06:00Z", 51.5, 0.0, kernel=positions)
    for chart, applying in ((before, True), (after, False)):
        (aspect,) = [a for a in chart.aspects if (a.a, a.b) == ("Jupiter", "Saturn")]
        assert isinstance(aspect, Aspect)
        assert aspect.aspect == "conjunction" and aspect.orb < 0.15 and aspect.applying is applying


def test_applying_matches_the_orb_a_little_later():
    """Every aspect of busy charts with the points and the minor aspects: the
    orb from the positions an hour later is smaller exactly when the aspect
    is called applying."""
    with PlanetaryPositions() as positions:
        for date in ("2024-03-20T14:30Z", "1987-08-16T12:00Z", "2001-09-11T13:00Z"):
            now = calculate_chart(date, 48.85, 2.35, kernel=positions, minor_aspects=True, bodies=ALL_BODIES)
            later = {p.body: p.longitude for p in positions.at(instant_from_ut1(now.jd_ut + 1.0 / 24.0), ALL_BODIES)}
            assert len(now.aspects) > 10
            for a in now.aspects:
                angle = abs((later[a.a] - later[a.b] + 180.0) % 360.0 - 180.0)
                assert (abs(angle - ASPECTS[a.aspect][0]) < a.orb) == a.applying, (date, a)


def test_aspects_in_the_json_and_the_table(capsys):
    assert cli.main(["chart", "--date", "2020-12-21T06:00Z", "--lat", "51.5", "--lon", "0", "--json",
                     "--orb", "conjunction=1", "--minor-aspects"]) == 0
    document = json.loads(capsys.readouterr().out)
    assert all(list(a) == ["a", "b", "aspect", "angle", "orb", "applying"] for a in document["aspects"])
    assert all(a["orb"] <= 1.0 for a in document["aspects"] if a["aspect"] == "conjunction")
    assert {"a": "Jupiter", "b": "Saturn", "aspect": "conjunction"}.items() <= document["aspects"][
        [(a["a"], a["b"]) for a in document["aspects"]].index(("Jupiter", "Saturn"))].items()
    assert cli.main(["chart", "--date", "2020-12-21T06:00Z", "--lat", "51.5", "--lon", "0"]) == 0
    lines = capsys.readouterr().out.splitlines()
    assert any(line.split()[:4] == ["Jupiter", "-", "Saturn", "conjunction"] and line.endswith("applying")
               for line in lines)


@pytest.mark.parametrize("orb, message", [
    ("trine=0", "the orb of trine must be above 0 and at most 15 degrees, got 0"),
    ("square=15.5", "the orb of square must be above 0 and at most 15 degrees, got 15.5"),
    ("sextile=nan", "the orb of sextile must be above 0 and at most 15 degrees, got nan"),
    ("quintile=2", "the orb of quintile needs the minor aspects"),
    ("trine", "orb 'trine' is not ASPECT=DEGREES (such as trine=6)"),
    ("trine=wide", "orb 'trine=wide': 'wide' is not a number of degrees"),
    ("septile=1", "unknown aspect 'septile': use one of conjunction, opposition, trine"),
])
def test_bad_orbs_are_one_line_errors(capsys, orb, message):
    assert cli.main(["chart", "--date", "2024-01-01", "--lat", "0", "--lon", "0", "--orb", orb]) == 1
    captured = capsys.readouterr()
    assert captured.out == "" and captured.err.count("\n") == 1
    assert captured.err.startswith(f"tavrin-native: error: {message}")
