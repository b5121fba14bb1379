"""The events command and `find_events`, against skyfield's almanac on DE421."""

import datetime as dt
import json

import numpy as np
import pytest
from skyfield import almanac
from skyfield.api import load, load_file
from skyfield.framelib import ecliptic_frame
from skyfield.searchlib import find_discrete

from tavrin_native import cli
from tavrin_native.events import find_events
from tavrin_native.formatting import SIGNS

UTC = dt.timezone.utc
START, END = dt.datetime(2024, 1, 1, tzinfo=UTC), dt.datetime(2025, 1, 1, tzinfo=UTC)
SECOND = 1.0  # agreement required with skyfield, seconds


@pytest.fixture(scope="module")
def sky(de421_path):
    return load.timescale(builtin=True), load_file(de421_path)


@pytest.fixture(scope="module")
def year():
    return find_events(START, END, kernel="de421")


def seconds_apart(ours, theirs):
    """Largest time difference in seconds between paired events."""
    assert len(ours) == len(theirs)
    return max(abs((a.to_datetime() - b).total_seconds()) for a, b in zip(ours, theirs))


def apparent_longitude(sky, body):
    ts, eph = sky
    earth, target = eph["earth"], eph[body]

    def longitude(t):
        return earth.at(t).observe(target).apparent().frame_latlon(ecliptic_frame)[1].degrees

    return longitude


def test_lunar_phases_match_the_almanac(sky, year):
    ts, eph = sky
    times, phases = almanac.find_discrete(ts.from_datetime(START), ts.from_datetime(END), almanac.moon_phases(eph))
    ours = [e for e in year if e.body == "Moon" and e.event.endswith(("moon", "quarter"))]
    names = ("new_moon", "first_quarter", "full_moon", "last_quarter")
    assert [e.event for e in ours] == [names[p] for p in phases]
    assert seconds_apart([e.utc for e in ours], times.utc_datetime()) < SECOND


def test_lunar_phases_before_1972_are_in_universal_time(sky):
    ts, eph = sky
    start, end = dt.datetime(1960, 1, 1, tzinfo=UTC), dt.datetime(1960, 4, 1, tzinfo=UTC)
    times, _phases = almanac.find_discrete(ts.from_datetime(start), ts.from_datetime(end), almanac.moon_phases(eph))
    ours = [e.utc for e in find_events(start, end, ["Moon"], "de421") if e.event != "ingress"]
    ut1 = [dt.datetime(2000, 1, 1, 12, tzinfo=UTC) + dt.timedelta(days=jd - 2451545.0) for jd in times.ut1]
    assert seconds_apart(ours, ut1) < SECOND


def test_equinoxes_and_solstices_are_sun_ingresses(sky, year):
    ts, eph = sky
    times, seasons = almanac.find_discrete(ts.from_datetime(START), ts.from_datetime(END), almanac.seasons(eph))
    cardinal = [e for e in year if e.body == "Sun" and e.sign in ("Aries", "Cancer", "Libra", "Capricorn")]
    assert [e.sign for e in cardinal] == [("Aries", "Cancer", "Libra", "Capricorn")[s] for s in seasons]
    assert seconds_apart([e.utc for e in cardinal], times.utc_datetime()) < SECOND
    assert len([e for e in year if e.body == "Sun"]) == 12


def test_moon_ingresses_match_find_discrete(sky, year):
    ts, _eph = sky
    longitude = apparent_longitude(sky, "moon")

    def sign(t):
        return (longitude(t) // 30.0).astype(int) % 12

    sign.step_days = 0.5
    times, signs = find_discrete(ts.from_datetime(START), ts.from_datetime(END), sign)
    ours = [e for e in year if e.body == "Moon" and e.event == "ingress"]
    assert [e.sign for e in ours] == [SIGNS[s] for s in signs]
    assert seconds_apart([e.utc for e in ours], times.utc_datetime()) < SECOND
    assert all(min(e.longitude % 30.0, 30.0 - e.longitude % 30.0) < 1e-6 for e in ours)


def test_mercury_retrograde_loop_of_august_2024(sky):
    ts, _eph = sky
    events = find_events(dt.datetime(2024, 7, 20, tzinfo=UTC), dt.datetime(2024, 9, 20, tzinfo=UTC), ["mercury"],
                         "de421")
    # Into Virgo, back into Leo (entered backwards), forward into Virgo again.
    assert [(e.event, e.sign) for e in events] == [
        ("ingress", "Virgo"), ("station_retrograde", None), ("ingress", "Leo"), ("station_direct", None),
        ("ingress", "Virgo")]
    longitude = apparent_longitude(sky, "mercury")

    # Stations: the speed of `positions` is the difference of longitudes an
    # hour either side.
    def forward(t):
        return (((longitude(t + 1 / 24) - longitude(t - 1 / 24) + 180.0) % 360.0 - 180.0) > 0.0).astype(int)

    forward.step_days = 1.0
    times, moving = find_discrete(ts.from_datetime(events[0].utc.to_datetime()),
                                  ts.from_datetime(events[-1].utc.to_datetime()), forward)
    assert list(moving) == [0, 1]
    stations = [e.utc for e in events if e.event.startswith("station")]
    assert seconds_apart(stations, times.utc_datetime()) < SECOND
    for e in events:
        if e.event == "ingress":
            after = longitude(ts.from_datetime(e.utc.to_datetime() + dt.timedelta(hours=1)))
            assert SIGNS[int(after // 30.0)] == e.sign


def test_bodies_select_events(year):
    only_mars = find_events(START, END, ["MARS", "mars"], "de421")
    assert only_mars == [e for e in year if e.body == "Mars"]
    assert {e.event for e in find_events(START, dt.datetime(2024, 3, 1, tzinfo=UTC), ["Sun", "Jupiter"], "de421")} <= {
        "ingress", "station_retrograde", "station_direct"}
    with pytest.raises(ValueError, match="^the end 2024-01-01 must come after the start 2024-01-01$"):
        find_events(START, START)
    kinds = {e.event for e in year}
    assert kinds == {"ingress", "station_retrograde", "station_direct", "new_moon", "first_quarter", "full_moon",
                     "last_quarter"}
    assert not any(e.event.startswith("station") and e.body in ("Sun", "Moon") for e in year)
    assert [e.jd_tt for e in year] == sorted(e.jd_tt for e in year)
    assert all(START <= e.utc.to_datetime() < END for e in year)


def test_events_as_json(capsys, year):
    assert cli.main(["events", "--from", "2024-01-01", "--to", "2025-01-01", "--json", "--kernel", "de421"]) == 0
    captured = capsys.readouterr()
    document = json.loads(captured.out)
    assert captured.err == ""
    assert list(document) == ["from", "to", "kernel", "kernel_paths", "zodiac", "ayanamsa", "events"]
    assert document["kernel"] == "DE421" and len(document["events"]) == len(year)
    for item, event in zip(document["events"], year):
        expected = {"event", "body", "utc", "jd_tt", "longitude"} | ({"sign"} if event.event == "ingress" else set())
        assert set(item) == expected
        assert item["jd_tt"] == event.jd_tt and item["longitude"] == event.longitude
        assert item["utc"].endswith("Z") and len(item["utc"]) == len("2024-01-01T00:00:00.000Z")
    equinox = next(i for i in document["events"] if i["body"] == "Sun" and i.get("sign") == "Aries")
    assert equinox["utc"].startswith("2024-03-20T03:06:")


def test_events_table(capsys):
    assert cli.main(["events", "--from", "2024-03-19", "--to", "2024-03-21", "--body", "sun"]) == 0
    lines = capsys.readouterr().out.splitlines()
    assert lines[-1].startswith("2024-03-20 03:06:") and "Sun" in lines[-1] and "ingress" in lines[-1]
    assert lines[-1].split()[-2:] == ["0\u00b000'", "Aries"] and " Aries " in lines[-1]


@pytest.mark.parametrize("argv, message", [
    (["--from", "2024-01-01", "--to", "2700-01-01"], "2700-01-01 is outside the ephemeris (DE440 covers"),
    (["--from", "2024-01-01", "--to", "2100-01-01", "--kernel", "de421"],
     "2100-01-01 is outside the ephemeris (DE421 covers"),
    (["--from", "soon", "--to", "2024-02-01"], "cannot read the date 'soon'"),
    (["--from", "2024-01-01", "--to", "2024-02-01", "--body", "Vulcan"], "unknown body 'Vulcan'"),
    (["--from", "2024-02-01", "--to", "2024-01-01"], "the end 2024-01-01 must come after the start 2024-02-01"),
    (["--from", "2024-02-01", "--to", "2024-02-01"], "the end 2024-02-01 must come after the start 2024-02-01"),
])
def test_events_errors_are_one_line(capsys, argv, message):
    assert cli.main(["events", *argv]) == 1
    captured = capsys.readouterr()
    assert captured.out == ""
    assert captured.err.startswith("tavrin-native: error: ") and message in captured.err
    assert captured.err.count("\n") == 1
