"""What a newcomer meets first: inputs refused with one line before any
work, output that agrees with itself, names in any case, the version, and a
start-up that loads only what the command needs."""

import importlib
import json
import math
import re
import subprocess
import sys
import tomllib
from pathlib import Path

import numpy as np
import pytest
from jplephem.spk import SPK

import tavrin_native
from tavrin_native import Ephemeris, PlanetaryPositions, calculate_chart, cli, data_cache
from tavrin_native.calendar import CivilTime
from tavrin_native.delta_t import DeltaT
from tavrin_native.events import find_events
from tavrin_native.formatting import TimeFormat, set_seconds, sign_degrees_minutes, zodiac
from tavrin_native.nutation_tables import skyfield_data_file

ROOT = Path(__file__).resolve().parent.parent
NO_KERNEL = ["--kernel", "/nonexistent/de.bsp"]
CHART = ["chart", "--date", "2024-03-20T12:00", *NO_KERNEL]
HELIACAL = ["heliacal", "--star", "Sirius", "--lat", "30", "--lon", "31", *NO_KERNEL]


def run(argv, capsys):
    """(exit status, standard output, standard error) of the program."""
    try:
        status = cli.main(argv)
    except SystemExit as stopped:
        status = stopped.code
    out, err = capsys.readouterr()
    return status, out, err


@pytest.fixture(autouse=True)
def minutes_after_each_test():
    yield
    set_seconds(False)


# The kernel named does not exist: each input is refused before it is read.
@pytest.mark.parametrize("argv, message", [
    ([*CHART, "--lat", "95", "--lon", "0"], "--lat must be a number from -90 to 90 degrees, not 95.0"),
    ([*CHART, "--lat", "nan", "--lon", "0"], "--lat must be a number from -90 to 90 degrees, not nan"),
    ([*CHART, "--lat", "north", "--lon", "0"], "--lat must be a number from -90 to 90 degrees, not 'north'"),
    ([*CHART, "--lat", "10", "--lon=-inf"], "--lon must be a number from -180 up to (not including) 360 degrees, "
                                            "not -inf"),
    ([*CHART, "--lat", "10", "--lon", "360"], "--lon must be a number from -180 up to (not including) 360 degrees, "
                                             "not 360.0"),
    (["riseset", "--lat", "10", "--lon", "0", "--elevation", "-501", "--from", "2024-01-01", "--to", "2024-01-02",
      *NO_KERNEL], "--elevation must be a number from -500 to 10000 metres, not -501.0"),
    (["eclipses", "--from", "2024-01-01", "--to", "2024-02-01", "--lat", "91", "--lon", "0", *NO_KERNEL],
     "--lat must be a number from -90 to 90 degrees, not 91.0"),
    ([*CHART, "--lat", "70", "--lon", "20", "--house-system", "k"], "Koch houses are undefined at latitude 70"),
    ([*CHART, "--lat", "-69.65", "--lon", "20", "--house-system", "K"],
     "Koch houses are undefined at latitude -69.65"),
    ([*CHART, "--lat", "10", "--lon", "20", "--house-system", "Q"],
     "argument --house-system: unknown house system 'Q': use one of P (Placidus), K (Koch)"),
    ([*HELIACAL, "--days", "2.5"], "--days must be a whole number from 1 to 36600, not '2.5'"),
    ([*HELIACAL, "--extinction", "3"], "--extinction must be from 0 to 2 magnitudes per airmass, not 3.0"),
    (["events", "--from", "2024-01-01", "--to", "2024-02-01", "--body", "Vulcan", *NO_KERNEL],
     "unknown body 'Vulcan': expected one of Sun, Moon, Mercury"),
])
def test_bad_input_is_one_line_with_status_1_and_nothing_printed(capsys, argv, message):
    status, out, err = run(argv, capsys)
    assert (status, out) == (1, "")
    assert err.count("\n") == 1 and re.match(r"tavrin-native( chart)?: error: ", err) and message in err


@pytest.mark.parametrize("latitude", [66.0, -66.0, 0.0])
def test_koch_inside_the_polar_circles_gives_advancing_cusps(latitude, de440_path):
    chart = calculate_chart("2024-03-20T12:00", latitude, 20.0, "k", de440_path)
    arcs = [(chart.cusps[(k + 1) % 12] - chart.cusps[k]) % 360.0 for k in range(12)]
    assert chart.house_system == "K" and min(arcs) > 1.0 and math.isclose(sum(arcs), 360.0)


@pytest.mark.parametrize("latitude", [70.0, -70.0, 89.0])
def test_koch_beyond_the_polar_circles_is_refused_by_the_function(latitude):
    with pytest.raises(ValueError, match=f"^Koch houses are undefined at latitude {latitude:g}: "):
        calculate_chart("2024-03-20T12:00", latitude, 20.0, "K", "/nonexistent/de.bsp")


def test_ingress_rows_write_the_longitude_in_the_sign_entered(capsys, de440_path):
    # Mars enters Cancer backwards on 2025-01-06 and Leo again on 2025-04-18.
    argv = ["events", "--from", "2024-12-01", "--to", "2025-05-01", "--body", "mars", "--kernel", de440_path]
    rows = {}
    for extra in ([], ["--dms"]):
        assert cli.main([*argv, *extra]) == 0
        rows[bool(extra)] = [line for line in capsys.readouterr().out.splitlines() if " ingress " in line]
    assert [row.split()[4:] for row in rows[False]] == [["Cancer", "29°59'", "Cancer"], ["Leo", "0°00'", "Leo"]]
    assert [row.split()[4:] for row in rows[True]] == [["Cancer", "29°59'59\"", "Cancer"],
                                                      ["Leo", "0°00'00\"", "Leo"]]
    events = find_events("2024-12-01", "2025-05-01", ["MARS"], de440_path)
    assert [(e.sign, zodiac(e.longitude)[0]) for e in events if e.event == "ingress"] == [("Cancer", "Cancer"),
                                                                                        ("Leo", "Leo")]


def test_dms_tables_agree_with_json_to_the_second(capsys, de440_path):
    argv = ["positions", "--date", "2024-04-10T05:17:31", "--kernel", de440_path]
    assert cli.main([*argv, "--dms"]) == 0
    table = capsys.readouterr().out.splitlines()[3:]
    assert cli.main([*argv, "--json"]) == 0
    positions = json.loads(capsys.readouterr().out)["positions"]
    pattern = re.compile(r"(\w+) +(\d+)°(\d\d)'(\d\d)\" (\w+) +([+-])(\d+)°(\d\d)'(\d\d)\" .* ([+-][\d.]+)( R)?$")
    for row, body in zip(table, positions, strict=True):
        name, d, m, s, sign, lat_sign, ld, lm, ls, speed, mark = pattern.match(row).groups()
        assert (name, sign, mark is not None) == (body["body"], body["sign"], body["retrograde"])
        assert abs(int(d) + int(m) / 60 + int(s) / 3600 - body["degrees_in_sign"]) <= 0.5 / 3600 + 1e-9
        latitude = (-1 if lat_sign == "-" else 1) * (int(ld) + int(lm) / 60 + int(ls) / 3600)
        assert abs(latitude - body["latitude"]) <= 0.5 / 3600 + 1e-9
        assert float(speed) == round(body["speed"], 4)


@pytest.mark.parametrize("longitude, seconds, text", [
    (59.99999, False, " 0°00' Gemini"),
    (59.99999, True, " 0°00'00\" Gemini"),
    (59.9998, True, "29°59'59\" Taurus"),
    (359.9999999, True, " 0°00'00\" Aries"),
])
def test_rounding_carries_into_the_next_sign(longitude, seconds, text):
    set_seconds(seconds)
    assert sign_degrees_minutes(longitude) == text


@pytest.mark.parametrize("moment, text", [
    (CivilTime(2460000, 43229.9), "2023-02-24 12:00"),
    (CivilTime(2460000, 86369.0), "2023-02-24 23:59"),
    (CivilTime(2460000, 86375.0), "2023-02-25 00:00"),
    (CivilTime(2457754, 86400.5), "2017-01-01 00:00"),  # in the leap second of 2016-12-31
])
def test_eclipse_tables_round_to_the_minute(moment, text):
    assert TimeFormat().table_minute(moment) == text


def test_catalog_json_matches_jplephem(capsys, de421_path):
    assert cli.main(["catalog", "--json", "--kernel", de421_path]) == 0
    document = json.loads(capsys.readouterr().out)
    assert (document["kernel"], document["kernel_paths"]) == ("DE421", [de421_path])
    [kernel] = document["kernels"]
    with SPK.open(de421_path) as reference:
        expected = [(s.target, s.center, s.data_type, s.start_jd, s.end_jd) for s in reference.segments]
    assert [(s["target"], s["center"], s["data_type"], s["start_jd_tdb"], s["end_jd_tdb"])
            for s in kernel["segments"]] == expected
    assert kernel["segments"][0]["start_tdb"] == "1899-07-29T00:00:00.000"


def test_version_of_the_program_and_the_package():
    result = subprocess.run([sys.executable, "-m", "tavrin_native", "--version"], capture_output=True, text=True)
    assert (result.returncode, result.stdout, result.stderr) == (0, f"tavrin-native {tavrin_native.__version__}\n", "")
    declared = tomllib.loads((ROOT / "pyproject.toml").read_text())["project"]["version"]
    assert tavrin_native.__version__ in (declared, f"{declared}+source")


def test_names_in_any_case_and_the_valid_ones_for_unknown_ones(de440_path):
    when = "2024-03-20T12:00"
    with Ephemeris(de440_path) as ephemeris:
        positions = PlanetaryPositions(ephemeris)
        assert positions.at(when, bodies=["moon", "SUN"]) == positions.at(when, bodies=["Moon", "Sun"])
        assert ephemeris.geocentric("moon").evaluate(2460390.0) == ephemeris.geocentric("Moon").evaluate(2460390.0)
        assert calculate_chart(when, 10.0, 20.0, "r", ephemeris) == calculate_chart(when, 10.0, 20.0, "R", ephemeris)
        for call, valid in [(lambda: positions.at(when, bodies=["Vulcan"]), "Sun, Moon, Mercury"),
                            (lambda: ephemeris.geocentric("vulcan"), "Pluto, Earth"),
                            (lambda: Ephemeris(de440_path, bodies=["Vulcan"]), "Pluto, Earth"),
                            (lambda: calculate_chart(when, 10.0, 20.0, "Q", ephemeris), "P (Placidus), K (Koch)")]:
            with pytest.raises(ValueError, match=f"^unknown .*{re.escape(valid)}"):
                call()


def test_positions_command_loads_no_numpy_skyfield_or_zoneinfo():
    unneeded = ("numpy", "skyfield", "zoneinfo", "dataclasses", "importlib.metadata", "pathlib", "shutil")
    script = ("import sys\nfrom tavrin_native.cli import main\nmain(['positions', '--json'])\n"
              f"print(sorted(m for m in {unneeded!r} if m in sys.modules))")
    result = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, check=True)
    assert result.stdout.splitlines()[-1] == "[]"


def test_delta_t_tables_read_without_numpy_are_numpys(tmp_path, monkeypatch):
    with np.load(skyfield_data_file("iers.npz")) as daily, \
            np.load(skyfield_data_file("delta_t.npz")) as splines:
        tt = daily["tt_jd_minus_arange"] + np.arange(len(daily["tt_jd_minus_arange"]))
        tables = (tt.tobytes(), (daily["delta_t_1e7"] / 1e7).round(7).tobytes(),
                  splines["Table-S15.2020.txt"].T.tolist())
    monkeypatch.setenv("XDG_CACHE_HOME", str(tmp_path / "ours"))
    built, from_cache = DeltaT(), DeltaT()
    assert (tmp_path / "ours" / "tavrin-native" / "delta_t.marshal").is_file()
    monkeypatch.setenv("XDG_CACHE_HOME", str(tmp_path / "numpy"))
    monkeypatch.setattr(importlib.import_module("tavrin_native.delta_t"), "_read_tables", lambda: tables)
    reference = DeltaT()
    for model in (built, from_cache):
        assert (model._daily_tt, model._daily_delta_t, model._pieces) == (
            reference._daily_tt, reference._daily_delta_t, reference._pieces)


def test_a_cache_that_does_not_match_its_sources_is_rebuilt(tmp_path, monkeypatch):
    monkeypatch.setenv("XDG_CACHE_HOME", str(tmp_path))
    source = tmp_path / "source.txt"
    source.write_text("one")
    assert data_cache.cached("table", [source], lambda: [1.5]) == [1.5]
    assert data_cache.cached("table", [source], lambda: pytest.fail("built again")) == [1.5]
    source.write_text("three")
    assert data_cache.cached("table", [source], lambda: [2.5]) == [2.5]
    (tmp_path / "tavrin-native" / "table.marshal").write_bytes(b"\x00garbage")
    assert data_cache.cached("table", [source], lambda: [3.5]) == [3.5]


def test_every_public_name_of_the_package_is_what_its_module_defines():
    for name in tavrin_native.__all__:
        if name != "__version__":
            module = importlib.import_module(f"tavrin_native.{tavrin_native._EXPORTS.get(name, 'timescale')}")
            assert getattr(tavrin_native, name) is getattr(module, name)
