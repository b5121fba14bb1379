"""JPL DE440 across its span and several kernels at once: apparent positions
against skyfield on the same file, eclipses of the 1600s and 2600s against
Swiss Ephemeris, a chart of 1650 against its houses, and kernels cut in time
or overlapping as NAIF's toolkit loads them."""

import json
from pathlib import Path

import daf_files
import pytest
import spk_writers
import swisseph as swe
from skyfield.api import load as skyfield_load
from skyfield.api import load_file
from skyfield.framelib import ecliptic_frame
from swiss_eclipses import swiss_eclipses

from tavrin_native import cli
from tavrin_native.eclipses import find_eclipses
from tavrin_native.ephemeris import Ephemeris
from tavrin_native.positions import PlanetaryPositions
from tavrin_native.timescale import instant

MAS = 1.0 / 3.6e6
SKYFIELD_NAMES = {"Sun": "sun", "Moon": "moon", "Mercury": "mercury", "Venus": "venus", "Mars": "mars barycenter",
                  "Jupiter": "jupiter barycenter", "Saturn": "saturn barycenter", "Uranus": "uranus barycenter",
                  "Neptune": "neptune barycenter", "Pluto": "pluto barycenter"}


@pytest.fixture(scope="module")
def de440(de440_path):
    with PlanetaryPositions(de440_path) as positions:
        yield positions


@pytest.mark.parametrize("date", ["1600-02-10T06:00", "1800-07-01", "2100-03-20T12:00", "2600-11-30T18:00"])
def test_apparent_positions_across_de440_match_skyfield(de440, de440_path, date):
    ts, planets = skyfield_load.timescale(builtin=True), load_file(de440_path)
    when = instant(date)
    t = ts.tt_jd(when.jd_tt)
    for p in de440.at(when):
        apparent = planets["earth"].at(t).observe(planets[SKYFIELD_NAMES[p.body]]).apparent()
        latitude, longitude, distance = apparent.frame_latlon(ecliptic_frame)
        assert abs((p.longitude - longitude.degrees + 180.0) % 360.0 - 180.0) < MAS, (date, p.body)
        assert abs(p.latitude - latitude.degrees) < MAS, (date, p.body)
        assert p.distance_km == pytest.approx(distance.km, rel=1e-9)


@pytest.mark.parametrize("start, end", [("1600-01-01", "1650-01-01"), ("2600-01-01", "2650-01-01")])
def test_eclipses_far_from_the_present_match_swiss_ephemeris(de440_path, start, end):
    first, last = instant(start), instant(end)
    ours = find_eclipses(first, last, ephemeris=de440_path)
    theirs = swiss_eclipses(first, last)
    assert [(e.kind, e.type) for e in ours] == [(e[0], e[1]) for e in theirs]
    assert len(ours) > 100
    for e, (_, _, jd_tt, _) in zip(ours, theirs):
        assert abs(e.jd_tt - jd_tt) * 86400.0 < 60.0, e


def test_a_chart_of_1650_matches_swiss_ephemeris_houses(capsys):
    assert cli.main(["chart", "--date", "1650-06-01T12:00", "--lat", "51.5", "--lon", "-0.12", "--json"]) == 0
    document = json.loads(capsys.readouterr().out)
    cusps, ascmc = swe.houses_ex(document["jd_ut"], 51.5, -0.12, b"P")
    assert max(abs((a - b + 180.0) % 360.0 - 180.0) for a, b in zip(document["cusps"], cusps)) < 1e-4
    assert abs((document["angles"]["asc"] - ascmc[0] + 180.0) % 360.0 - 180.0) < 1e-4
    assert document["kernel"] == "DE440" and "calendar" not in document


def seconds(date):
    return (instant(date).jd_tdb - 2451545.0) * 86400.0


@pytest.fixture(scope="module")
def halves(tmp_path_factory, de440_path):
    """DE440 in two files from its own records, the first covering up to
    2024-06-20, the second from 2024-06-10, as DE441's two files overlap."""
    folder = tmp_path_factory.mktemp("halves")
    first = daf_files.with_coverage(de440_path, folder / "first.bsp", end_et=seconds("2024-06-20"))
    second = daf_files.with_coverage(de440_path, folder / "second.bsp", start_et=seconds("2024-06-10"))
    return str(first), str(second)


def test_a_kernel_in_two_files_gives_the_whole_files_positions(halves, de440):
    with PlanetaryPositions(list(halves)) as split:
        assert split.ephemeris.name == "first.bsp + second.bsp"
        for date in ("2023-06-01", "2024-06-09T23:00", "2024-06-15", "2024-06-20T01:00", "2025-03-01T12:00"):
            assert split.at(date) == de440.at(date), date


def test_the_kernel_named_last_wins_where_kernels_overlap(de440_path, de421_path):
    date = "1990-05-05T05:00"
    with PlanetaryPositions(de440_path) as de440, PlanetaryPositions(de421_path) as de421:
        alone = {"de440": de440.at(date), "de421": de421.at(date)}
    assert alone["de440"] != alone["de421"]
    for kernels, winner in (([de421_path, de440_path], "de440"), ([de440_path, de421_path], "de421"),
                            ([de421_path, de440_path, de421_path], "de421")):
        with PlanetaryPositions(kernels) as both:
            assert both.at(date) == alone[winner]
            # The wider kernel still serves the dates only it covers.
            assert both.ephemeris.start < 2300000.0 and both.ephemeris.end > 2600000.0
    with Ephemeris([de440_path, de440_path]) as twice:
        assert twice.paths == [de440_path]


def written(path, data):
    path.write_bytes(data)
    return path


@pytest.mark.parametrize("make, message", [
    (lambda tmp, src: tmp / "missing.bsp", "cannot open kernel {path}: no such file"),
    (lambda tmp, src: tmp, "cannot open kernel {path}: it is a directory"),
    (lambda tmp, src: written(tmp / "empty.bsp", b""), "cannot read kernel {path}: the file is empty"),
    (lambda tmp, src: written(tmp / "junk.bsp", b"junk" * 300), "cannot read kernel {path}: file is not a recognized"),
    (lambda tmp, src: written(tmp / "cut.bsp", src.read_bytes()[:5000]),
     "cannot read kernel {path}: segment 1 (target 1, center 0) ends at byte"),
])
def test_kernel_errors_name_the_kernel_in_every_command(tmp_path, capsys, de421_path, make, message):
    path = make(tmp_path, Path(de421_path))
    for argv in (["catalog"], ["positions"], ["eclipses", "--from", "2000-01-01", "--to", "2000-02-01"]):
        assert cli.main([*argv, "--kernel", "de440", "--kernel", str(path)]) == 1
        captured = capsys.readouterr()
        assert captured.out == "" and captured.err.startswith("tavrin-native: error: " + message.format(path=path))
        assert captured.err.count("\n") == 1


def test_bodies_outside_a_kernel_are_named(tmp_path):
    one_body = spk_writers.write_chebyshev(tmp_path / "one.bsp", 2, [[[0.0, 1.0]] * 3] * 2, init=0.0, intlen=86400.0)
    with pytest.raises(ValueError, match=f"^kernel {one_body} has no chain of segments from Sun"):
        Ephemeris(one_body)
    with Ephemeris(["de440", str(one_body)]) as both, Ephemeris("de440") as alone:
        assert (both.start, both.end) == (alone.start, alone.end)
