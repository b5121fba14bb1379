"""The package's time layer: ΔT and UT1 against skyfield's own timescale,
dates before 1972 through the whole positions chain, and the errors a
person sees from the command line."""

import datetime as dt
import subprocess
import sys

import numpy as np
import pytest
from skyfield.api import load as skyfield_load
from skyfield.api import load_file
from skyfield.framelib import ecliptic_frame

from tavrin_native import cli, leap_seconds_kernel_path, timescale
from tavrin_native.delta_t import delta_t_model
from tavrin_native.positions import PlanetaryPositions

UTC = dt.timezone.utc
MAS = 1.0 / 3.6e6
SKYFIELD_NAMES = {"Sun": "sun", "Moon": "moon", "Mercury": "mercury", "Venus": "venus", "Mars": "mars barycenter",
                  "Jupiter": "jupiter barycenter", "Saturn": "saturn barycenter", "Uranus": "uranus barycenter",
                  "Neptune": "neptune barycenter", "Pluto": "pluto barycenter"}


@pytest.fixture(scope="module")
def ts():
    return skyfield_load.timescale(builtin=True)


def test_delta_t_matches_skyfield_over_the_kernel_and_beyond(ts):
    epochs = np.concatenate([np.linspace(2415020.5, 2470000.5, 1501),  # 1900-2050
                             np.linspace(1000000.5, 2415020.5, 301),  # far past, through the patches
                             np.linspace(2470000.5, 2900000.5, 301)])  # far future
    ours = np.array([timescale.delta_t(jd) for jd in epochs])
    assert np.max(np.abs(ours - ts.tt_jd(epochs).delta_t)) < 1e-3


def test_ut1_minus_utc_matches_skyfield_while_iers_data_cover(ts):
    for day in range(0, 53 * 365, 97):
        moment = dt.datetime(1973, 1, 5, 7, 30, tzinfo=UTC) + dt.timedelta(days=day)
        t = ts.from_datetime(moment)
        assert abs(timescale.ut1_minus_utc(moment) - t.dut1) < 1e-4, moment


def test_delta_t_is_continuous_at_its_seams():
    model = delta_t_model()
    for seam in (model.daily_start, model.daily_end):
        for eps in (1e-3, 1e-6):
            assert abs(model(seam - eps) - model(seam + eps)) < 1e-4 + 2e-3 * eps


@pytest.mark.parametrize("text, scale", [
    ("1900-01-01", "ut1"), ("1950-06-15T12:00", "ut1"), ("1971-12-31T23:59:59", "ut1"),
    ("1972-01-01", "utc"), ("2024-03-20T03:06:00+02:00", "utc"), ("2050-01-01", "utc"),
])
def test_instants_agree_with_skyfield(ts, text, scale):
    moment = timescale.parse_date(text)
    found = timescale.instant(moment)
    reference = getattr(ts, scale)(*moment.fields("gregorian"))
    # One Julian-day double resolves about 40 microseconds.
    for ours, theirs in ((found.jd_tt, reference.tt), (found.jd_tdb, reference.tdb), (found.jd_ut1, reference.ut1)):
        assert abs(ours - theirs) * 86400.0 < 1e-4
    back = timescale.instant_from_tt(found.jd_tt)
    assert back.utc.day == moment.day and abs(back.utc.seconds - moment.seconds) < 1e-4


def test_positions_before_1972_match_skyfield_at_the_same_tt(ts, de421_path):
    planets = load_file(de421_path)
    ephemeris = PlanetaryPositions(de421_path)
    try:
        for text in ("1900-01-01", "1931-09-18T06:00", "1950-06-15T12:00", "1969-07-20T20:17"):
            when = timescale.instant(timescale.parse_date(text))
            t = ts.tt_jd(when.jd_tt)
            for p in ephemeris.at(when):
                apparent = planets["earth"].at(t).observe(planets[SKYFIELD_NAMES[p.body]]).apparent()
                latitude, longitude, _ = apparent.frame_latlon(ecliptic_frame)
                assert abs((p.longitude - longitude.degrees + 180.0) % 360.0 - 180.0) < MAS, (text, p.body)
                assert abs(p.latitude - latitude.degrees) < MAS, (text, p.body)
    finally:
        ephemeris.close()


@pytest.mark.parametrize("argv, message", [
    (["positions", "--date", "2100-01-01", "--kernel", "de421"],
     "2100-01-01 is outside the ephemeris (DE421 covers 1899-07-29 to 2053-10-09)"),
    (["positions", "--date", "1850-03-01T06:00", "--kernel", "de421"],
     "1850-03-01 06:00:00 UT is outside the ephemeris (DE421 covers 1899-07-29 to 2053-10-09)"),
    (["positions", "--date", "1500-03-01T06:00"],
     "1500-03-01 06:00:00 (J) UT is outside the ephemeris (DE440 covers 1549-12-21 (J) to 2650-01-25)"),
    (["positions", "--date", "1500-03-01T06:00", "--calendar", "gregorian"],
     "1500-03-01 06:00:00 UT is outside the ephemeris (DE440 covers 1549-12-31 to 2650-01-25)"),
    (["positions", "--date", "15 March 1990"], "cannot read the date '15 March 1990': expected an ISO-8601 date "
                                               "such as 2024-03-20, 2024-03-20T14:30, 2024-03-20T14:30:00+01:00 or "
                                               "-0500-03-01 (year 0 is 1 BC)"),
    (["positions", "--kernel", "/nonexistent/de999.bsp"], "cannot open kernel /nonexistent/de999.bsp: no such file"),
    (["positions", "--kernel", "{tmp}"], "cannot open kernel {tmp}: it is a directory"),
    (["positions", "--kernel", "{tmp}/junk.bsp"], "cannot read kernel {tmp}/junk.bsp: failed to read full DAF record"),
])
def test_errors_are_one_line_a_person_understands(capsys, tmp_path, argv, message):
    (tmp_path / "junk.bsp").write_bytes(b"not a kernel")
    argv = [arg.replace("{tmp}", str(tmp_path)) for arg in argv]
    assert cli.main(argv) == 1
    assert capsys.readouterr().err == f"tavrin-native: error: {message.replace('{tmp}', str(tmp_path))}\n"


def test_dates_before_1972_work_in_the_positions_command(capsys):
    for date in ("1900-01-01", "1950-06-15T12:00", "2050-01-01"):
        assert cli.main(["positions", "--date", date, "--json"]) == 0
        assert '"utc"' in capsys.readouterr().out


def test_a_leap_seconds_kernel_the_user_loads_stays_in_force(tmp_path):
    # A table with one more leap second, at 2020 January 1. A fresh process:
    # the table is process-wide and the first instant() is what is tested.
    table = leap_seconds_kernel_path().read_text()
    assert "37, @2017-JAN-1 )" in table
    custom = tmp_path / "custom.tls"
    custom.write_text(table.replace("37, @2017-JAN-1 )", "37, @2017-JAN-1\n 38, @2020-JAN-1 )"))
    script = ("import datetime as dt, tavrin_native as t\n"
              f"t.load_leap_seconds({str(custom)!r})\n"
              "when = t.instant(dt.datetime(2024, 1, 1))\n"
              "print(round((when.jd_tt - 2460310.5) * 86400.0, 3))\n")
    run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, check=True)
    assert run.stdout == "70.184\n"  # TT - UTC: 38 s + 32.184 s
