"""The command-line program."""

import json
import subprocess
import sys

import numpy as np
import pytest
import spk_writers
from descriptors import descriptors_on

import _tavrin_native
from tavrin_native import cli
from tavrin_native.commands.catalog import tdb_calendar
from tavrin_native.ephemeris import Ephemeris
from tavrin_native.formatting import TimeFormat
from tavrin_native.positions import PlanetaryPositions


def test_catalog_of_the_default_kernel(capsys):
    # DE440 from 1549-12-31 (Gregorian), written in the Julian calendar before the reform.
    assert cli.main(["catalog"]) == 0
    lines = capsys.readouterr().out.splitlines()
    segments = [line for line in lines if "1549-12-21 00:00:00 (J)  2650-01-25 00:00:00" in line]
    assert len(segments) == 14
    assert any("MOON (301)" in line and "EARTH BARYCENTER (3)" in line and "J2000" in line for line in segments)


def test_module_entry_runs_the_default_command():
    result = subprocess.run([sys.executable, "-m", "tavrin_native"], capture_output=True, text=True, check=True)
    assert "Apparent geocentric positions" in result.stdout
    for body in ("Sun", "Moon", "Mercury", "Venus", "Mars", "Jupiter", "Saturn", "Uranus", "Neptune", "Pluto"):
        assert f"\n{body} " in result.stdout


def test_positions_for_a_fixed_date(capsys):
    assert cli.main(["positions", "--date", "2000-01-01T12:00:00Z"]) == 0
    lines = capsys.readouterr().out.splitlines()
    table = {line.split()[0]: line for line in lines[3:]}
    assert list(table) == ["Sun", "Moon", "Mercury", "Venus", "Mars", "Jupiter", "Saturn", "Uranus", "Neptune",
                           "Pluto"]
    # The Sun at 280.37 degrees (10 Capricorn 22') at J2000, moving forward.
    assert "10\u00b022' Capricorn" in table["Sun"] and not table["Sun"].endswith(" R")


def test_positions_as_json(capsys):
    assert cli.main(["positions", "--date", "2024-03-20T03:06:00", "--json"]) == 0
    document = json.loads(capsys.readouterr().out)
    assert document["utc"] == "2024-03-20T03:06:00.000Z"
    sun = document["positions"][0]
    assert sun["body"] == "Sun" and min(sun["longitude_deg"], 360 - sun["longitude_deg"]) < 0.01
    assert [p["body"] for p in document["positions"]][-1] == "Pluto"
    assert all(p["retrograde"] == (p["speed"] < 0) for p in document["positions"])
    # The keys of earlier releases stay for one release beside the shared ones.
    assert all((p["longitude_deg"], p["latitude_deg"], p["speed_deg_per_day"]) == (p["longitude"], p["latitude"],
                                                                                  p["speed"])
               for p in document["positions"])


@pytest.mark.parametrize("argv, message", [
    (["positions", "--date", "2700-01-01"], "2700-01-01 is outside the ephemeris (DE440 covers 1549-12-21 (J) to 2650-01-25)"),
    (["positions", "--date", "2100-01-01", "--kernel", "de421"],
     "2100-01-01 is outside the ephemeris (DE421 covers 1899-07-29 to 2053-10-09)"),
    (["positions", "--date", "yesterday"], "cannot read the date 'yesterday': expected an ISO-8601 date such as"),
])
def test_positions_errors_are_one_line(capsys, argv, message):
    assert cli.main(argv) == 1
    err = capsys.readouterr().err
    assert err.startswith("tavrin-native: error: ") and message in err and err.count("\n") == 1


@pytest.mark.parametrize("argv, message", [
    (["positions", "--date", "1899-07-29T02:00"], "1899-07-29 02:00:00 UT is too close to the edge of the ephemeris"),
    (["chart", "--date", "1899-07-29T03:00", "--lat", "10", "--lon", "10"],
     "1899-07-29 03:00:00 UT is too close to the edge of the ephemeris"),
    (["events", "--from", "1899-07-29T02:00", "--to", "1899-08-02"],
     "1899-07-29 02:00:00 UT is outside the ephemeris"),
])
def test_hours_after_the_start_of_the_kernel_are_named(capsys, argv, message):
    # Light time (Pluto's, some 6.5 hours) reaches back before the first epoch of DE421.
    assert cli.main([*argv, "--kernel", "de421"]) == 1
    err = capsys.readouterr().err
    assert err.startswith(f"tavrin-native: error: {message}") and err.count("\n") == 1
    assert err.endswith("(DE421 covers 1899-07-29 to 2053-10-09)\n")


def test_bad_kernel_gives_one_line_error(tmp_path, capsys):
    bad = tmp_path / "bad.bsp"
    bad.write_bytes(b"not a kernel")
    assert cli.main(["catalog", "--kernel", str(bad)]) == 1
    err = capsys.readouterr().err
    assert err == f"tavrin-native: error: cannot read kernel {bad}: failed to read full DAF record\n"


@pytest.mark.parametrize("kernel, reason", [("/nonexistent/de999.bsp", "no such file"), ("{tmp}", "it is a directory")])
def test_catalog_names_a_kernel_it_cannot_open(tmp_path, capsys, kernel, reason):
    kernel = kernel.replace("{tmp}", str(tmp_path))
    assert cli.main(["catalog", "--kernel", kernel]) == 1
    assert capsys.readouterr().err == f"tavrin-native: error: cannot open kernel {kernel}: {reason}\n"


def test_a_kernel_refused_at_set_up_is_closed(tmp_path, de421_path, monkeypatch):
    # `refused` holds the error while counting: its traceback reaches the half-built object.
    one_body = spk_writers.write_chebyshev(tmp_path / "one.bsp", 2, np.zeros((2, 3, 3)), init=0.0, intlen=86400.0)
    with pytest.raises(ValueError, match="has no chain of segments") as refused:
        Ephemeris(one_body)
    assert descriptors_on(one_body) == 0

    def no_evaluator(kernel):
        raise RuntimeError("no evaluator")

    monkeypatch.setattr(_tavrin_native, "NativePlanetaryEvaluator", no_evaluator)
    before = descriptors_on(de421_path)
    with pytest.raises(RuntimeError, match="no evaluator") as refused:
        PlanetaryPositions(de421_path)
    assert descriptors_on(de421_path) == before


def test_tdb_calendar_conversion():
    assert tdb_calendar(0.0, TimeFormat()) == "2000-01-01 12:00:00"
    assert tdb_calendar(-43200.0, TimeFormat()) == "2000-01-01 00:00:00"


@pytest.mark.parametrize("argv, message", [
    (["events", "--from", "2024-01-01"], "tavrin-native events: error: the following arguments are required: --to"),
    (["chart", "--date", "2024-01-01", "--lat", "10", "--lon", "1", "--house-system", "Q"],
     "tavrin-native chart: error: argument --house-system: unknown house system 'Q'"),
    (["bogus"], "tavrin-native: error: argument command: invalid choice: 'bogus'"),
])
def test_command_line_mistakes_are_one_line_with_status_1(capsys, argv, message):
    with pytest.raises(SystemExit) as stopped:
        cli.main(argv)
    err = capsys.readouterr().err
    assert stopped.value.code == 1 and err.startswith(message) and err.endswith("--help)\n") and err.count("\n") == 1
