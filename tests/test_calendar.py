"""Civil dates in the Julian and Gregorian calendars, years of any sign,
leap seconds and time zones, against ERFA, skyfield and zoneinfo."""

import datetime as dt
import json
import zoneinfo

import erfa
import numpy as np
import pytest
from skyfield.api import load as skyfield_load

from tavrin_native import cli
from tavrin_native.calendar import CivilTime, date_of_day_number, day_number
from tavrin_native.formatting import TimeFormat
from tavrin_native.timescale import instant, instant_from_tt, parse_date


@pytest.fixture(scope="module")
def ts():
    return skyfield_load.timescale(builtin=True)


def test_gregorian_day_numbers_match_erfa_and_round_trip():
    rng = np.random.default_rng(7)
    for year, month, day in zip(rng.integers(-4799, 99999, 400), rng.integers(1, 13, 400), rng.integers(1, 29, 400)):
        djm0, djm = erfa.cal2jd(year, month, day)
        assert day_number(int(year), int(month), int(day), "gregorian") == int(djm0 + djm + 0.5)
    for number in range(-38_000_000, 38_000_000, 99_991):
        for calendar in ("gregorian", "julian"):
            assert day_number(*date_of_day_number(number, calendar), calendar) == number


def test_auto_calendar_matches_skyfield_julian_cutoff(ts):
    # skyfield switches to the Julian calendar before the same reform.
    ts.julian_calendar_cutoff = 2299161
    for jd in np.linspace(1_000_000.5, 2_500_000.5, 301):
        year, month, day, *_ = ts.tt_jd(jd).tt_calendar()
        assert CivilTime.from_julian_day(jd).date("auto") == (int(year), int(month), int(day))


@pytest.mark.parametrize("text, calendar, jd", [
    ("-4712-01-01T12:00", "auto", 0.0),                 # the origin of Julian days
    ("-4713-11-24T12:00", "gregorian", 0.0),
    ("-0500-03-01T12:00", "auto", 1538493.0),           # 501 BC, Julian
    ("0000-01-01", "julian", 1721057.5),
    ("1582-10-04T12:00", "auto", 2299160.0),            # the last Julian day of the reform
    ("1582-10-15T12:00", "auto", 2299161.0),            # and the first Gregorian one
    ("1582-10-10", "gregorian", 2299155.5),
    ("2000-01-01T12:00", "julian", 2451558.0),
    ("+12000-01-01", "gregorian", 6103969.5),
])
def test_known_julian_days(ts, text, calendar, jd):
    moment = parse_date(text, calendar)
    assert moment.julian_day == jd
    # skyfield's calendar with the same reform (or none, for "gregorian").
    ts.julian_calendar_cutoff = {"auto": 2299161, "gregorian": None, "julian": 10**9}[calendar]
    assert ts.tt(*moment.fields(calendar)).tt == jd
    written = CivilTime.from_julian_day(jd).isoformat(calendar, 0, "")
    assert parse_date(written, calendar).julian_day == jd


def test_dates_are_written_in_the_chosen_calendar():
    moment = parse_date("-0500-03-01T12:00")
    assert moment.isoformat() == "-0500-03-01T12:00:00.000Z"
    assert moment.isoformat("gregorian") == "-0500-02-24T12:00:00.000Z"
    assert TimeFormat().table(moment) == "-0500-03-01 12:00:00 (J)"
    assert TimeFormat("gregorian").table(moment) == "-0500-02-24 12:00:00"
    assert parse_date("+99999-12-31T23:59:59").isoformat() == "+99999-12-31T23:59:59.000Z"


@pytest.mark.parametrize("text, calendar, message", [
    ("1582-10-10", "auto", "1582-10-10 does not exist: the calendar reform followed 1582-10-04 (Julian)"),
    ("1900-02-29", "auto", "1900-02-29 does not exist in the gregorian calendar"),
    ("+100000-01-01", "auto", "year 100000 is outside -99999 to +99999"),
    ("2024-13-01", "auto", "month 13 does not exist"),
    ("2016-12-30T23:59:60Z", "auto", "2016-12-30T23:59:60Z is not a leap second"),
    ("1969-12-31T23:59:60Z", "auto", "1969-12-31T23:59:60Z is not a leap second"),
    ("2024-03-20", "mayan", "unknown calendar 'mayan'"),
])
def test_dates_that_do_not_exist_are_refused(text, calendar, message):
    with pytest.raises(ValueError, match="^(cannot read the date .*: )?" + message.replace("(", r"\(")
                       .replace(")", r"\)").replace("+", r"\+")):
        parse_date(text, calendar)
    assert not CivilTime.from_fields(1900, 2, 29, calendar="julian").is_julian("gregorian")


def test_a_real_leap_second_is_read_and_written():
    leap = parse_date("2016-12-31T23:59:60.5Z")
    assert leap.isoformat() == "2016-12-31T23:59:60.500Z"
    assert parse_date("2017-01-01T00:59:60.5+01:00") == leap
    before, after = instant("2016-12-31T23:59:59.5Z"), instant("2017-01-01T00:00:00.5Z")
    # TT runs on through the leap second: one second from each neighbour.
    assert (instant(leap).jd_tt - before.jd_tt) * 86400.0 == pytest.approx(1.0, abs=1e-4)
    assert (after.jd_tt - instant(leap).jd_tt) * 86400.0 == pytest.approx(1.0, abs=1e-4)


def test_instants_far_from_the_present_round_trip():
    for text in ("-0500-03-01T12:00", "-4712-01-01T12:00", "1200-05-05T05:05:05", "+12000-06-01T00:00"):
        moment = parse_date(text)
        back = instant_from_tt(instant(moment).jd_tt).utc
        # A Julian day near 6e6 resolves about 0.1 ms.
        assert abs((back.day - moment.day) * 86400.0 + back.seconds - moment.seconds) < 1e-3


def test_time_zone_reads_and_writes_local_time_across_a_dst_change():
    london = zoneinfo.ZoneInfo("Europe/London")
    fmt = TimeFormat(tz="Europe/London")
    for local in ("2024-03-31T00:30", "2024-03-31T02:30", "2024-10-27T00:30", "2024-10-27T02:30"):
        moment = parse_date(local, tz="Europe/London")
        expected = dt.datetime.fromisoformat(local).replace(tzinfo=london).astimezone(dt.timezone.utc)
        assert moment.to_datetime() == expected
        offset = expected.astimezone(london).utcoffset()
        assert fmt.iso(moment) == (f"{local}:00.000+{offset.seconds // 3600:02d}:00")
    with pytest.raises(ValueError, match="unknown time zone 'Mars/Olympus'"):
        parse_date("2024-01-01", tz="Mars/Olympus")


def test_command_line_reads_negative_years_calendars_and_zones(capsys):
    # A date before year 1, typed as it is written.
    assert cli.main(["positions", "--date", "-0500-03-01", "--json"]) == 1
    assert "error: -0500-03-01 (J) is outside the ephemeris (DE440 covers 1549-12-21 (J) to" in capsys.readouterr().err
    assert cli.main(["positions", "--date", "1570-03-01T12:00", "--json"]) == 0
    document = json.loads(capsys.readouterr().out)
    assert document["utc"] == "1570-03-01T12:00:00.000Z" and document["calendar"] == "julian"
    assert document["jd_tt"] == pytest.approx(2294560.0, abs=0.01)
    assert cli.main(["positions", "--date", "1570-03-11T12:00", "--calendar", "gregorian", "--json"]) == 0
    gregorian = json.loads(capsys.readouterr().out)
    assert "calendar" not in gregorian and gregorian["jd_tt"] == document["jd_tt"]
    assert cli.main(["positions", "--date", "2024-07-01T12:00", "--tz", "Europe/London"]) == 0
    assert "2024-07-01 12:00:00 Europe/London" in capsys.readouterr().out
