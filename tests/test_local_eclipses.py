"""Eclipses seen from a place (`find_local_eclipses` and ``eclipses --lat
--lon``) against Swiss Ephemeris in its Moshier mode (no files), compared in
TT: the peer's UT plus its own ΔT, so that the two ΔT models do not count.
Moshier's lunar theory differs from DE440 by about an arcsecond, a few
seconds of time at a contact; grazing contacts (a partial eclipse of tiny
magnitude, a barely total one) magnify that, and the cases below avoid
them."""

import datetime as dt
import json

import pytest
import swisseph as swe

from tavrin_native import cli
from tavrin_native.ephemeris import Ephemeris
from tavrin_native.local_eclipses import HORIZON_DEG, find_local_eclipses
from tavrin_native.timescale import instant

UTC = dt.timezone.utc


@pytest.fixture(scope="module")
def de440():
    with Ephemeris("de440") as ephemeris:
        yield ephemeris


def swiss_tt(jd_ut):
    return jd_ut + swe.deltat(jd_ut)


def swiss_solar_eclipses(latitude, longitude, elevation, first, last):
    """(flags, times, attributes) of each solar eclipse Swiss Ephemeris sees
    from the site with its maximum in [first, last) (datetimes)."""
    found, t = [], instant(first).jd_ut1
    end = instant(last).jd_ut1
    while True:
        flags, times, attributes = swe.sol_eclipse_when_loc(t, (longitude, latitude, elevation), swe.FLG_MOSEPH)
        if times[0] >= end:
            return found
        found.append((flags, times, attributes))
        t = times[0] + 20.0


def swiss_local_type(flags):
    return "total" if flags & swe.ECL_TOTAL else "annular" if flags & swe.ECL_ANNULAR else "partial"


# Well-known eclipses at places that saw a good part of them, several at
# height: (date of the eclipse, latitude, longitude, elevation in m).
SOLAR_CASES = [
    ("2024-04-08", 32.78, -96.80, 140),  # total, Dallas
    ("2017-08-21", 36.16, -86.78, 150),  # total, Nashville
    ("1999-08-11", 48.14, 11.58, 520),  # total, Munich
    ("2006-03-29", 36.77, 31.39, 0),  # total, Side
    ("2015-03-20", 78.22, 15.65, 0),  # total, Longyearbyen, Sun 11 degrees high
    ("2010-07-11", -27.15, -109.43, 50),  # total, Easter Island
    ("2001-06-21", -15.42, 28.28, 1280),  # total, Lusaka
    ("2027-08-02", 25.69, 32.64, 80),  # total, Luxor
    ("2023-10-14", 35.08, -106.65, 1500),  # annular, Albuquerque
    ("2012-05-20", 35.68, 139.77, 40),  # annular, Tokyo
    ("2005-10-03", 40.42, -3.70, 650),  # annular, Madrid
    ("2021-06-10", 51.50, -0.13, 11),  # partial, London
    ("2022-10-25", 55.75, 37.62, 150),  # partial, Moscow
]


@pytest.mark.parametrize("day, latitude, longitude, elevation", SOLAR_CASES)
def test_solar_circumstances_agree_with_swiss_ephemeris(de440, day, latitude, longitude, elevation):
    first = dt.datetime.fromisoformat(day).replace(tzinfo=UTC) - dt.timedelta(days=1)
    last = first + dt.timedelta(days=3)
    [ours] = find_local_eclipses(latitude, longitude, elevation, first, last, kind="solar", kernel=de440)
    [(flags, times, attributes)] = swiss_solar_eclipses(latitude, longitude, elevation, first, last)
    assert (ours.kind, ours.type) == ("solar", swiss_local_type(flags))
    assert abs(ours.local_max_jd_tt - swiss_tt(times[0])) * 86400.0 < 10.0
    for contact, theirs in zip((ours.c1, ours.c2, ours.c3, ours.c4), times[1:5]):
        assert (contact is None) == (theirs == 0.0)
        if contact is not None:
            assert abs(contact.jd_tt - swiss_tt(theirs)) * 86400.0 < 10.0
    assert ours.local_magnitude == pytest.approx(attributes[0], abs=0.005)
    # The peer's obscuration of a total eclipse is not 1 (it exceeds it).
    assert ours.obscuration == (1.0 if ours.type == "total" else pytest.approx(attributes[2], abs=0.005))
    assert ours.local_max_altitude == pytest.approx(attributes[5], abs=0.02)


@pytest.mark.parametrize("latitude, longitude, elevation", [
    (52.52, 13.40, 34),  # Berlin
    (40.71, -74.01, 10),  # New York: three partial eclipses at sunrise or sunset
    (-33.87, 151.21, 30),  # Sydney
    (64.15, -21.94, 0),  # Reykjavik
])
def test_solar_eclipses_seen_over_twenty_years_are_swiss_ephemeris_ones(de440, latitude, longitude, elevation):
    first, last = dt.datetime(2000, 1, 1, tzinfo=UTC), dt.datetime(2020, 1, 1, tzinfo=UTC)
    ours = find_local_eclipses(latitude, longitude, elevation, first, last, kind="solar", kernel=de440)
    theirs = swiss_solar_eclipses(latitude, longitude, elevation, first, last)
    # Matched by their first contacts: where the maximum is below the
    # horizon the peer gives sunrise or sunset as its maximum instead.
    assert len(ours) == len(theirs)
    for eclipse, (_, times, _) in zip(ours, theirs):
        assert abs(eclipse.c1.jd_tt - swiss_tt(times[1])) * 86400.0 < 60.0


@pytest.mark.parametrize("longitude, seen", [(0.0, True), (-0.5, False)])
def test_an_eclipse_seen_only_by_the_upper_limb_at_sunrise(de440, longitude, seen):
    # 4 December 2002 at latitude 20 N: at the last contact the Sun's centre
    # is below the -34' horizon, its upper limb just above it at longitude 0
    # (the Sun rose seconds before); half a degree west it rises too late.
    # The peer lists neither.
    found = find_local_eclipses(20.0, longitude, 0.0, dt.datetime(2002, 12, 3, tzinfo=UTC),
                                dt.datetime(2002, 12, 5, tzinfo=UTC), kind="solar", kernel=de440)
    assert bool(found) == seen
    if seen:
        [eclipse] = found
        semi_diameter = 0.27
        assert eclipse.c1.altitude < eclipse.local_max_altitude < eclipse.c4.altitude < HORIZON_DEG
        assert eclipse.c4.altitude + semi_diameter > HORIZON_DEG


@pytest.mark.parametrize("latitude, longitude, elevation", [
    (52.52, 13.40, 34),  # Berlin
    (-33.87, 151.21, 30),  # Sydney
    (-77.85, 166.67, 0),  # McMurdo
])
def test_lunar_eclipses_seen_and_their_contacts_agree_with_swiss_ephemeris(de440, latitude, longitude, elevation):
    first, last = dt.datetime(2000, 1, 1, tzinfo=UTC), dt.datetime(2020, 1, 1, tzinfo=UTC)
    ours = find_local_eclipses(latitude, longitude, elevation, first, last, kind="lunar", kernel=de440)
    seen, t = [], instant(first).jd_ut1
    while (found := swe.lun_eclipse_when_loc(t, (longitude, latitude, elevation), swe.FLG_MOSEPH))[1][0] < \
            instant(last).jd_ut1:
        seen.append(found[1][0])
        t = found[1][0] + 20.0
    assert len(ours) == len(seen)
    for eclipse, jd in zip(ours, seen):
        flags, times = swe.lun_eclipse_when(jd - 1.0, swe.FLG_MOSEPH, 0)
        assert abs(eclipse.local_max_jd_tt - swiss_tt(times[0])) * 86400.0 < 60.0
        # The peer's order: u1, u4, u2, u3, p1, p4 from index 2.
        contacts = {"u1": 2, "u4": 3, "u2": 4, "u3": 5, "p1": 6, "p4": 7}
        if eclipse.u2 is not None and eclipse.u3.jd_tt - eclipse.u2.jd_tt < 15.0 / 1440.0:
            # A barely total eclipse: the edge of the umbra to an arcsecond
            # (the peer enlarges the shadow its own way) moves u2 and u3 by
            # a minute or more.
            del contacts["u2"], contacts["u3"]
        for name, index in contacts.items():
            contact = getattr(eclipse, name)
            assert (contact is None) == (times[index] == 0.0), name
            if contact is not None:
                assert abs(contact.jd_tt - swiss_tt(times[index])) * 86400.0 < 60.0, name


def test_command_table_and_json(capsys):
    argv = ["eclipses", "--from", "2024-03-01", "--to", "2024-05-01", "--lat", "32.78", "--lon", "-96.8",
            "--elevation", "140"]
    assert cli.main(argv) == 0
    lines = capsys.readouterr().out.splitlines()
    assert lines[0] == ("Eclipses seen from 32°47' N, 96°48' W, elevation 140 m; "
                        "times in UTC (Universal Time before 1972)")
    assert "lunar eclipse, penumbral: magnitude 0.9557" in lines
    assert "solar eclipse, total here: magnitude 1.0152, obscuration 1.0000" in lines
    assert lines[-3].split() == ["maximum", "2024-04-08", "18:42:39", "Sun", "+64°37'"]
    assert lines[-4].startswith("  totality begins (c2)") and lines[-2].startswith("  totality ends (c3)")

    assert cli.main([*argv, "--kind", "solar", "--json", "--tz", "America/Chicago"]) == 0
    document = json.loads(capsys.readouterr().out)
    assert list(document) == ["from", "to", "latitude", "longitude", "elevation", "kernel", "kernel_paths",
                              "eclipses"]
    [eclipse] = document["eclipses"]
    assert list(eclipse) == ["kind", "type", "local_max_utc", "local_max_local", "local_max_jd_tt",
                             "local_max_jd_ut", "local_max_altitude", "local_magnitude", "obscuration",
                             "c1", "c2", "c3", "c4"]
    assert eclipse["local_max_local"].startswith("2024-04-08T13:42:") and eclipse["local_max_local"].endswith("-05:00")
    assert list(eclipse["c2"]) == ["utc", "local", "jd_tt", "jd_ut", "altitude"]
    assert eclipse["c1"]["jd_tt"] < eclipse["c2"]["jd_tt"] < eclipse["local_max_jd_tt"] < eclipse["c3"]["jd_tt"]

    # A partial lunar eclipse has no totality; the eclipses that stay below
    # the horizon are left out.
    assert cli.main(["eclipses", "--from", "2024-09-01", "--to", "2024-10-31", "--lat", "32.78", "--lon", "-96.8",
                     "--json"]) == 0
    [lunar] = json.loads(capsys.readouterr().out)["eclipses"]
    assert (lunar["kind"], lunar["type"], lunar["u2"], lunar["u3"]) == ("lunar", "partial", None, None)
    assert all(lunar[name]["altitude"] > 0.0 for name in ("p1", "u1", "u4", "p4"))


@pytest.mark.parametrize("options, message", [
    (["--lat", "90.5", "--lon", "0"], "--lat must be a number from -90 to 90 degrees, not 90.5"),
    (["--lat", "nan", "--lon", "0"], "--lat must be a number from -90 to 90 degrees, not nan"),
    (["--lat", "0", "--lon", "360"], "--lon must be a number from -180 up to (not including) 360 degrees, not 360.0"),
    (["--lat", "0", "--lon", "-180.5"], "--lon must be a number from -180 up to (not including) 360 degrees"),
    (["--lat", "0", "--lon", "0", "--elevation", "-501"], "--elevation must be a number from -500 to 10000 metres"),
    (["--lat", "0", "--lon", "0", "--elevation", "10001"], "--elevation must be a number from -500 to 10000 metres"),
    (["--lat", "0"], "--lat and --lon go together"),
    (["--elevation", "100"], "--lat and --lon go together, and --elevation needs them"),
    (["--lat", "0", "--lon", "0", "--to", "2024-01-01"], "the end 2024-01-01 must come after the start 2024-06-01"),
    (["--lat", "0", "--lon", "0", "--to", "2024-06-01"], "the end 2024-06-01 must come after the start 2024-06-01"),
    (["--lat", "0", "--lon", "0", "--from", "1500-01-01"], "1500-01-01 (J) is outside the ephemeris (DE440 covers"),
])
def test_bad_input_is_one_line(capsys, options, message):
    argv = ["eclipses", "--from", "2024-06-01", "--to", "2025-06-01"]
    argv += options
    assert cli.main(argv) == 1
    err = capsys.readouterr().err
    assert err.startswith(f"tavrin-native: error: {message}") and err.count("\n") == 1


@pytest.mark.parametrize("arguments, message", [
    ((91.0, 0.0, 0.0), "latitude must be a number from -90 to 90 degrees, not 91.0"),
    ((0.0, True, 0.0), "longitude must be a number from -180 up to (not including) 360 degrees, not True"),
    ((0.0, 0.0, "0"), "elevation must be a number from -500 to 10000 metres, not 0"),
])
def test_function_refuses_a_bad_site_before_any_work(arguments, message):
    with pytest.raises(ValueError) as refused:
        find_local_eclipses(*arguments, "2024-01-01", "2025-01-01", kernel="/nonexistent.bsp")
    assert str(refused.value) == message


def test_native_circumstances_refuse_bad_arguments(native, de440):
    earth, sun, moon = (native.TtToTdbEvaluator(de440.barycentric(name)) for name in ("Earth", "Sun", "Moon"))
    good = dict(earth=earth, sun=sun, moon=moon, latitude_deg=10.0, longitude_deg=0.0, height_m=0.0,
                epoch_jd_tt=2460409.3, delta_t_seconds=69.0, r_sun_km=696000.0, r_moon_km=1738.0, horizon_deg=-0.5)
    for bad, message in [({"moon": None}, "require Earth, Sun and Moon evaluators"),
                         ({"latitude_deg": float("nan")}, "latitude must be in [-90, 90]"),
                         ({"height_m": float("inf")}, "longitude and height must be finite"),
                         ({"delta_t_seconds": float("nan")}, "epoch, delta T and horizon must be finite"),
                         ({"r_moon_km": 0.0}, "radii must be positive and finite")]:
        with pytest.raises(ValueError, match=message.replace("[", r"\[").replace("]", r"\]")):
            native.local_solar_eclipse_circumstances(**{**good, **bad})
    # Far from any new moon the discs do not meet.
    assert native.local_solar_eclipse_circumstances(**{**good, "epoch_jd_tt": 2460420.0}) is None
