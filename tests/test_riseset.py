"""Risings, transits, settings and twilights against skyfield's almanac on
the same kernel (DE440) and the same horizon, and the command's errors."""

import json

import numpy as np
import pytest

from tavrin_native import cli
from tavrin_native.ephemeris import Ephemeris
from tavrin_native.riseset import LIMB_RADII_KM, find_rise_set

skyfield_api = pytest.importorskip("skyfield.api")
almanac = pytest.importorskip("skyfield.almanac")

SKYFIELD_NAMES = {"Sun": "sun", "Moon": "moon", "Venus": "venus", "Jupiter": "jupiter barycenter"}
HORIZON = np.radians(-34.0 / 60.0)


@pytest.fixture(scope="module")
def sky(de440_path):
    eph = skyfield_api.load_file(de440_path)
    with Ephemeris(de440_path) as ours:
        yield eph, skyfield_api.load.timescale(), ours


def _same_horizon(target):
    """skyfield's horizon for our definition: the upper limb of the Sun
    (696000 km) and Moon (1737.4 km) from the topocentric distance, the
    centre of a planet, at -34'."""
    radius = LIMB_RADII_KM.get({10: "Sun", 301: "Moon"}.get(getattr(target, "target", None)), 0.0)
    return lambda distance: HORIZON - np.arcsin(radius / distance.km)


# (site, latitude, longitude, first day, days): the equator, middle
# latitudes north and south, 65° N near both solstices (the Sun grazing the
# horizon), and Svalbard in the midnight Sun and the polar night, where the
# Sun neither rises nor sets and the Moon misses days.
SITES = [
    ("equator", 0.0, -78.5, (2025, 3, 1), 12),
    ("Paris", 48.85, 2.35, (2025, 9, 1), 12),
    ("Sydney", -33.9, 151.2, (2024, 12, 20), 12),
    ("65N summer", 65.0, 25.0, (2025, 6, 10), 20),
    ("65N winter", 65.0, 25.0, (2025, 12, 10), 20),
    ("Svalbard summer", 78.2, 15.6, (2025, 6, 1), 15),
    ("Svalbard winter", 78.2, 15.6, (2025, 12, 1), 15),
]


@pytest.mark.parametrize("name, latitude, longitude, first, days", SITES, ids=[s[0] for s in SITES])
def test_rise_transit_set_agree_with_skyfield(sky, monkeypatch, name, latitude, longitude, first, days):
    eph, ts, ours = sky
    monkeypatch.setattr(almanac, "build_horizon_function", _same_horizon)
    t0 = ts.utc(*first)
    t1 = ts.utc(first[0], first[1], first[2] + days)
    events = find_rise_set(latitude, longitude, t0.utc_datetime(), t1.utc_datetime(), list(SKYFIELD_NAMES),
                           kernel=ours)
    observer = eph["earth"] + skyfield_api.wgs84.latlon(latitude, longitude)
    worst = 0.0
    for body, target in SKYFIELD_NAMES.items():
        for event, search in (("rise", almanac.find_risings), ("set", almanac.find_settings),
                              ("transit", almanac.find_transits)):
            found = search(observer, eph[target], t0, t1)
            expected = found.tt if event == "transit" else found[0].tt[found[1]]
            expected = expected[(expected >= t0.tt) & (expected < t1.tt)]
            mine = np.array([e.jd_tt for e in events if e.body == body and e.event == event])
            assert len(mine) == len(expected), (body, event)
            if len(mine):
                worst = max(worst, np.abs(mine - expected).max() * 86400.0)
    assert worst < 1.0
    sun = [e for e in events if e.body == "Sun"]
    if name.startswith("Svalbard"):
        assert {e.event for e in sun} == {"transit"}


@pytest.mark.parametrize("latitude, longitude, first", [(48.85, 2.35, (2025, 3, 18)), (65.0, 25.0, (2025, 8, 1)),
                                                         (-33.9, 151.2, (2025, 6, 20))])
def test_twilights_agree_with_skyfield(sky, latitude, longitude, first):
    eph, ts, ours = sky
    t0 = ts.utc(*first)
    t1 = ts.utc(first[0], first[1], first[2] + 6)
    events = find_rise_set(latitude, longitude, t0.utc_datetime(), t1.utc_datetime(), ["Sun"], twilight=True,
                           kernel=ours)
    times, states = almanac.find_discrete(t0, t1, almanac.dark_twilight_day(
        eph, skyfield_api.wgs84.latlon(latitude, longitude)))
    # The changes between night and the three twilights (the change to day
    # is sunrise on skyfield's fixed -50' horizon, not ours).
    names = {1: "astronomical", 2: "nautical", 3: "civil"}
    expected = []
    previous = almanac.dark_twilight_day(eph, skyfield_api.wgs84.latlon(latitude, longitude))(t0)
    for t, state in zip(times.tt, states):
        if state < previous and previous != 4:
            expected.append((f"{names[previous]}_dusk", t))
        elif state > previous and state != 4:
            expected.append((f"{names[state]}_dawn", t))
        previous = state
    mine = [(e.event, e.jd_tt) for e in events if e.event.endswith(("dawn", "dusk"))]
    assert [e for e, _ in mine] == [e for e, _ in expected]
    assert max(abs(a - b) for (_, a), (_, b) in zip(mine, expected)) * 86400.0 < 1.0


def test_twilights_vanish_in_the_white_nights():
    # At 60° N in mid June the Sun stays above -12°: civil twilight only.
    events = find_rise_set(60.0, 30.0, "2025-06-18", "2025-06-21", ["Sun"], twilight=True)
    kinds = {e.event for e in events}
    assert {"civil_dawn", "civil_dusk", "rise", "set", "transit"} == kinds


def test_command_json_lists_events_in_time_order(capsys):
    assert cli.main(["riseset", "--lat", "51.5", "--lon", "-0.13", "--elevation", "20", "--from", "2025-03-20",
                     "--to", "2025-03-21", "--twilight", "--json", "--body", "sun", "--body", "Venus"]) == 0
    document = json.loads(capsys.readouterr().out)
    assert (document["latitude"], document["longitude"], document["elevation"]) == (51.5, -0.13, 20.0)
    assert document["kernel"] == "DE440"
    events = document["events"]
    assert [e["jd_ut"] for e in events] == sorted(e["jd_ut"] for e in events)
    sun = [e["event"] for e in events if e["body"] == "Sun"]
    assert sun == ["astronomical_dawn", "nautical_dawn", "civil_dawn", "rise", "transit", "set", "civil_dusk",
                   "nautical_dusk", "astronomical_dusk"]
    for e in events:
        assert e["utc"].startswith("2025-03-20")
        assert ("altitude" in e) == (e["event"] == "transit") != ("azimuth" in e)
    rise = next(e for e in events if e["body"] == "Sun" and e["event"] == "rise")
    assert 85.0 < rise["azimuth"] < 95.0  # at the equinox the Sun rises due east


def test_command_table(capsys):
    assert cli.main(["riseset", "--lat", "65", "--lon", "25", "--from", "2025-06-21", "--to", "2025-06-22",
                     "--tz", "Europe/Helsinki"]) == 0
    out = capsys.readouterr().out.splitlines()
    assert out[0].startswith("Risings, transits and settings at 65")
    assert any("Sun" in line and "transit" in line for line in out)


@pytest.mark.parametrize("arguments, message", [
    (["--lat", "91", "--lon", "0"], "--lat must be a number from -90 to 90 degrees, not 91.0"),
    (["--lat", "0", "--lon", "360"], "--lon must be a number from -180 up to (not including) 360 degrees"),
    (["--lat", "0", "--lon", "-180.5"], "--lon must be"),
    (["--lat", "0", "--lon", "0", "--elevation", "10001"], "--elevation must be a number from -500 to 10000 metres"),
    (["--lat", "0", "--lon", "0", "--elevation", "nan"], "--elevation must be"),
    (["--lat", "0", "--lon", "0", "--body", "Vulcan"], "unknown body 'Vulcan'"),
    (["--lat", "0", "--lon", "0", "--from", "2025-01-02", "--to", "2025-01-01"], "must come after the start"),
    (["--lat", "0", "--lon", "0", "--from", "2025-01-01", "--to", "2025-01-01"], "must come after the start"),
    (["--lat", "0", "--lon", "0", "--from", "1500-01-01", "--to", "1500-01-02"], "is outside the ephemeris"),
])
def test_command_refuses_bad_input_in_one_line(capsys, arguments, message):
    span = [] if "--from" in arguments else ["--from", "2025-01-01", "--to", "2025-01-02"]
    assert cli.main(["riseset", *arguments, *span]) == 1
    err = capsys.readouterr().err
    assert err.startswith("tavrin-native: error: ") and message in err
    assert err.count("\n") == 1
