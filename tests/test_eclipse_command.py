"""The eclipse finder of the companion package and the ``eclipses`` command,
against Swiss Ephemeris (Moshier mode) over the span of DE421, and the
searches on a kernel cut in time."""

import datetime as dt
import json

import pytest
import spk_writers
from swiss_eclipses import swiss_eclipses

from tavrin_native import cli
from tavrin_native.eclipses import find_eclipses
from tavrin_native.ephemeris import Ephemeris, named_kernel_path
from tavrin_native.formatting import utc_table
from tavrin_native.heliacal import heliacal_events
from tavrin_native.positions import PlanetaryPositions
from tavrin_native.timescale import instant

UTC = dt.timezone.utc


def test_eclipses_1900_to_2050_agree_with_swiss_ephemeris():
    first = instant(dt.datetime(1900, 1, 1, tzinfo=UTC))
    last = instant(dt.datetime(2050, 1, 1, tzinfo=UTC))
    ours = find_eclipses(first, last, ephemeris="de421")
    theirs = swiss_eclipses(first, last)
    assert [(e.kind, e.type) for e in ours] == [(e[0], e[1]) for e in theirs]
    assert len(ours) > 600
    for e, (_, _, jd_tt, magnitude) in zip(ours, theirs):
        assert abs(e.jd_tt - jd_tt) * 86400.0 < 60.0
        assert e.magnitude == pytest.approx(magnitude, abs=0.01)
        assert abs(e.gamma) < 1.6
        assert first.jd_tt <= e.jd_tt < last.jd_tt
    assert [e.jd_tt for e in ours] == sorted(e.jd_tt for e in ours)


def test_well_known_eclipses():
    found = find_eclipses(dt.datetime(2024, 1, 1), dt.datetime(2025, 1, 1))
    assert [(e.kind, e.type, utc_table(e.utc)[:16]) for e in found] == [
        ("lunar", "penumbral", "2024-03-25 07:12"),
        ("solar", "total", "2024-04-08 18:17"),
        ("lunar", "partial", "2024-09-18 02:44"),
        ("solar", "annular", "2024-10-02 18:45"),
    ]
    total = found[1]
    # Greatest eclipse of 8 April 2024: magnitude 1.0566, gamma 0.3431.
    assert total.magnitude == pytest.approx(1.0566, abs=0.002)
    assert total.gamma == pytest.approx(0.3431, abs=0.001)
    # The shadow axis of a lunar eclipse passing south of the centre.
    assert found[2].gamma < 0 < found[0].gamma
    assert [e.kind for e in find_eclipses(dt.datetime(2024, 1, 1), dt.datetime(2025, 1, 1), "solar")] == ["solar"] * 2


@pytest.mark.parametrize("args, message", [
    ((dt.datetime(2024, 1, 1), dt.datetime(2025, 1, 1), "umbral"), "unknown eclipse kind 'umbral'"),
    ((dt.datetime(2025, 1, 1), dt.datetime(2024, 1, 1)), "the end 2024-01-01 must come after the start 2025-01-01"),
    ((dt.datetime(1880, 1, 1), dt.datetime(1901, 1, 1)), "1880-01-01 is outside the ephemeris (DE421 covers"),
    ((dt.datetime(2040, 1, 1), dt.datetime(2053, 10, 8)), "2053-10-08 is outside the ephemeris"),
])
def test_finder_errors(args, message):
    with pytest.raises(ValueError) as excinfo:
        find_eclipses(*args, ephemeris="de421")
    assert str(excinfo.value).startswith(message)


def test_command_table_and_json(capsys):
    assert cli.main(["eclipses", "--from", "2024-03-01", "--to", "2024-05-01"]) == 0
    lines = capsys.readouterr().out.splitlines()
    assert lines[3].split() == ["2024-03-25", "07:13", "lunar", "penumbral", "0.9557", "+1.0609"]
    assert lines[4].split()[2:4] == ["solar", "total"] and len(lines) == 5
    assert cli.main(["eclipses", "--from", "2024-04-01", "--to", "2024-04-30", "--kind", "solar", "--json"]) == 0
    document = json.loads(capsys.readouterr().out)
    assert list(document) == ["from", "to", "kernel", "kernel_paths", "eclipses"]
    assert (document["from"], document["to"], document["kernel"]) == (
        "2024-04-01T00:00:00.000Z", "2024-04-30T00:00:00.000Z", "DE440")
    [eclipse] = document["eclipses"]
    assert set(eclipse) == {"kind", "type", "utc", "jd_tt", "magnitude", "gamma"}
    assert eclipse["utc"].startswith("2024-04-08T18:17:") and eclipse["utc"].endswith("Z")
    assert (eclipse["kind"], eclipse["type"]) == ("solar", "total")


@pytest.mark.parametrize("argv, message", [
    (["--from", "2024-13-01", "--to", "2025-01-01"], "cannot read the date '2024-13-01'"),
    (["--from", "1500-01-01", "--to", "1901-01-01"], "1500-01-01 (J) is outside the ephemeris (DE440 covers 1549-12-21 (J)"),
    (["--from", "1899-07-30T06:00", "--to", "1901-01-01", "--kernel", "de421"],
     "1899-07-30 06:00:00 UT is outside the ephemeris"),
    (["--from", "2025-01-01", "--to", "2024-01-01"], "the end 2024-01-01 must come after the start 2025-01-01"),
    (["--from", "2024-01-01", "--to", "2024-01-01"], "the end 2024-01-01 must come after the start 2024-01-01"),
    (["--from", "2024-01-01", "--to", "2025-01-01", "--kernel", "/nonexistent.bsp"], "cannot open kernel"),
])
def test_command_errors_are_one_line(capsys, argv, message):
    assert cli.main(["eclipses", *argv]) == 1
    captured = capsys.readouterr()
    assert captured.out == ""
    assert captured.err.startswith("tavrin-native: error: " + message) and captured.err.count("\n") == 1


def seconds_past_j2000(*date):
    return (instant(dt.datetime(*date)).jd_tdb - 2451545.0) * 86400.0


@pytest.fixture(scope="module")
def cut_kernel(tmp_path_factory):
    """DE421 over 2024, every pair in two segments that meet on 2024-06-15,
    as kernels split in time are."""
    return str(spk_writers.write_cut_copy(tmp_path_factory.mktemp("cut") / "cut.bsp", named_kernel_path("de421"),
                                          [seconds_past_j2000(*d) for d in ((2024, 1, 1), (2024, 6, 15),
                                                                            (2025, 1, 1))]))


def test_a_kernel_cut_in_time_serves_each_side_of_the_cut(cut_kernel):
    first, last = dt.datetime(2024, 7, 1), dt.datetime(2024, 12, 20)
    with Ephemeris(cut_kernel) as cut, Ephemeris("de421") as whole:
        assert cut.coverage_text() == "cut.bsp covers 2024-01-01 to 2025-01-01"
        found = find_eclipses(first, last, "both", cut)
        assert [(e.kind, e.type) for e in found] == [("lunar", "partial"), ("solar", "annular")]
        # The copied segments agree with DE421's to about 10 micrometres.
        for ours, theirs in zip(found, find_eclipses(first, last, "both", whole), strict=True):
            assert (ours.kind, ours.type) == (theirs.kind, theirs.type)
            assert abs(ours.jd_tt - theirs.jd_tt) * 86400.0 < 0.01
            assert (ours.magnitude, ours.gamma) == pytest.approx((theirs.magnitude, theirs.gamma), abs=1e-8)
        jd = instant(dt.datetime(2024, 9, 1)).jd_tdb
        assert cut.geocentric("Moon", jd, jd + 1.0).evaluate(jd) == pytest.approx(
            whole.geocentric("Moon").evaluate(jd), abs=1e-4)
        ours, theirs = PlanetaryPositions(cut).at(first), PlanetaryPositions(whole).at(first)
        assert [p.longitude for p in ours] == pytest.approx([p.longitude for p in theirs], abs=1e-9)
        rising = [heliacal_events("Sirius", 30.0, 31.2, dt.datetime(2024, 7, 1), 60, kernel=k).heliacal_rising
                  for k in (cut, whole)]
        assert rising[0].utc.date()[1] == 8 and rising[0].jd_ut == pytest.approx(rising[1].jd_ut, abs=1e-7)
        # Across the cut the Moon is read from one segment, then the other.
        jd = instant(dt.datetime(2024, 6, 15)).jd_tdb
        for t in (jd - 0.5, jd, jd + 0.5):
            assert cut.barycentric("Moon").evaluate(t) == pytest.approx(whole.barycentric("Moon").evaluate(t), abs=1e-4)


def test_a_search_across_the_cut_equals_the_whole_kernels(cut_kernel, capsys):
    assert cli.main(["eclipses", "--from", "2024-03-01", "--to", "2024-10-01", "--kernel", cut_kernel]) == 0
    across = capsys.readouterr().out.splitlines()[3:]
    assert cli.main(["eclipses", "--from", "2024-03-01", "--to", "2024-10-01", "--kernel", "de421"]) == 0
    assert across == capsys.readouterr().out.splitlines()[3:] and len(across) == 3
