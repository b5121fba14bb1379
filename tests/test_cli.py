"""The command-line program."""

import subprocess
import sys

from tavrin_native import cli


def test_catalog_of_the_default_kernel(capsys):
    assert cli.main(["catalog"]) == 0
    lines = capsys.readouterr().out.splitlines()
    segments = [line for line in lines if "1899-07-29 00:00:00  2053-10-09 00:00:00" in line]
    assert len(segments) == 15
    assert any("MOON (301)" in line and "EARTH BARYCENTER (3)" in line and "J2000" in line for line in segments)


def test_module_entry_runs_the_default_command():
    result = subprocess.run([sys.executable, "-m", "tavrin_native"], capture_output=True, text=True, check=True)
    assert result.stdout.count("2053-10-09") == 15


def test_bad_kernel_gives_one_line_error(tmp_path, capsys):
    bad = tmp_path / "bad.bsp"
    bad.write_bytes(b"not a kernel")
    assert cli.main(["catalog", "--kernel", str(bad)]) == 1
    err = capsys.readouterr().err
    assert err == "tavrin-native: error: failed to read full DAF record\n"


def test_tdb_calendar_conversion():
    assert cli.tdb_calendar(0.0) == "2000-01-01 12:00:00"
    assert cli.tdb_calendar(-43200.0) == "2000-01-01 00:00:00"
