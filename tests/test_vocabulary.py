"""Every command's JSON uses exactly the keys the README's vocabulary table
gives it: a key a command prints is documented for that command, and a key
documented for a command is printed by one of the runs below."""

import json
import re
from pathlib import Path

import pytest

from tavrin_native import cli
from tavrin_native.commands import COMMANDS

README = Path(__file__).resolve().parent.parent / "README.md"

# Runs of each command that between them print every key it can print: a
# time zone brings "local", dates before 1582 bring "calendar". A command
# added to the program needs its runs here and its keys in the README.
RUNS = {
    "positions": [["--date", "2024-03-20T12:00", "--tz", "Europe/Paris"], ["--date", "1560-03-01"]],
    "chart": [["--date", "2024-03-20T12:00", "--lat", "48.85", "--lon", "2.35", "--tz", "Europe/Paris"],
              ["--date", "1560-03-01", "--lat", "48.85", "--lon", "2.35"]],
    "events": [["--from", "2024-03-01", "--to", "2024-03-20", "--tz", "Europe/Paris"],
               ["--from", "1560-03-01", "--to", "1560-03-05"]],
    "eclipses": [["--from", "2024-03-01", "--to", "2024-05-01", "--tz", "Europe/Paris"],
                 ["--from", "1560-01-01", "--to", "1560-12-01"]],
    "heliacal": [["--star", "Sirius", "--lat", "30", "--lon", "31", "--from", "2025-01-01", "--tz", "Africa/Cairo"],
                 ["--star", "Sirius", "--lat", "30", "--lon", "31", "--from", "1560-01-01"],
                 ["--star", "Capella", "--lat", "60", "--lon", "10", "--from", "2025-01-01"]],
    "catalog": [[]],
    "riseset": [["--lat", "48.85", "--lon", "2.35", "--from", "2024-03-20", "--to", "2024-03-22", "--twilight",
                 "--tz", "Europe/Paris"],
                ["--lat", "48.85", "--lon", "2.35", "--from", "1560-03-20", "--to", "1560-03-21", "--body", "venus"]],
}
# A site brings the horizontal places and the local eclipse circumstances,
# the points and the sidereal zodiac their keys, a chart its aspects.
RUNS["positions"].append(["--date", "2024-03-20T12:00", "--lat", "48.85", "--lon", "2.35", "--with-points",
                          "--zodiac", "sidereal"])
RUNS["chart"].append(["--date", "2024-03-20T12:00", "--lat", "48.85", "--lon", "2.35", "--with-points", "--zodiac",
                      "sidereal", "--minor-aspects"])
RUNS["events"].append(["--from", "2024-03-01", "--to", "2024-03-20", "--with-points", "--zodiac", "sidereal"])
RUNS["eclipses"] += [["--from", "2024-01-01", "--to", "2025-01-01", "--lat", "32", "--lon", "-100", "--tz",
                      "America/Chicago"],
                     ["--from", "2018-01-01", "--to", "2019-01-01", "--lat", "48.85", "--lon", "2.35"]]


def documented_keys() -> dict[str, set[str]]:
    """Command -> keys, from the rows of the README's vocabulary table."""
    text = README.read_text(encoding="utf-8")
    table = text.split("### JSON vocabulary", 1)[1].split("\n\n")
    rows = next(block for block in table if block.startswith("| Key |")).splitlines()[2:]
    by_command: dict[str, set[str]] = {}
    for row in rows:
        key, _meaning, commands = (cell.strip() for cell in row.strip("|").rsplit("|", 2))
        for command in re.findall(r"`([a-z-]+)`", commands):
            by_command.setdefault(command, set()).add(key.strip("`"))
    return by_command


def keys_of(document, found: set[str]) -> set[str]:
    if isinstance(document, dict):
        for key, value in document.items():
            found.add(key)
            keys_of(value, found)
    elif isinstance(document, list):
        for value in document:
            keys_of(value, found)
    return found


def test_every_command_has_runs_and_documented_keys():
    assert set(RUNS) == set(COMMANDS) == set(documented_keys())


@pytest.mark.parametrize("command", sorted(RUNS))
def test_json_keys_are_the_documented_ones(capsys, command):
    printed: set[str] = set()
    for arguments in RUNS[command]:
        assert cli.main([command, *arguments, "--json"]) == 0
        keys_of(json.loads(capsys.readouterr().out), printed)
    documented = documented_keys()[command]
    assert printed - documented == set(), "printed but not in the README's table for this command"
    assert documented - printed == set(), "in the README's table for this command but never printed"
