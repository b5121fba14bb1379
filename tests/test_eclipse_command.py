"""The eclipse finder of the companion package and the ``eclipses`` command,
against Swiss Ephemeris (Moshier mode) over the span of DE421, and the
searches on a kernel cut in time."""

import datetime as dt
import json

import pytest
import spk_writers

from tavrin_native import cli, default_kernel_path
from tavrin_native.eclipses import find_eclipses
from tavrin_native.ephemeris import Ephemeris
from tavrin_native.heliacal import heliacal_events
from tavrin_native.positions import PlanetaryPositions
from tavrin_native.timescale import instant

swe = pytest.importorskip("swisseph")

UTC = dt.timezone.utc


def swiss_eclipses(first, last):
    """(kind, type, TT Julian day, magnitude) of every eclipse Swiss
    Ephemeris finds with greatest eclipse in [first, last) (Instants).
    Solar magnitudes: the diameter ratio of a total, annular or hybrid
    eclipse, the covered fraction of the diameter of a partial one."""
    found = []
    t = first.jd_ut1 - 1.0
    while True:
        flags, times = swe.sol_eclipse_when_glob(t, swe.FLG_MOSEPH, 0)
        if times[0] + swe.deltat(times[0]) >= last.jd_tt:
            break
        kind = ("hybrid" if flags & swe.ECL_ANNULAR_TOTAL else "total" if flags & swe.ECL_TOTAL
                else "annular" if flags & swe.ECL_ANNULAR else "partial")
        attr = swe.sol_eclipse_where(times[0], swe.FLG_MOSEPH)[2]
        found.append(("solar", kind, times[0] + swe.deltat(times[0]), attr[0] if kind == "partial" else attr[1]))
        t = times[0] + 20.0
    t = first.jd_ut1 - 1.0
    while True:
        flags, times = swe.lun_eclipse_when(t, swe.FLG_MOSEPH, 0)
        if times[0] + swe.deltat(times[0]) >= last.jd_tt:
            break
        kind = "total" if flags & swe.ECL_TOTAL else "partial" if flags & swe.ECL_PARTIAL else "penumbral"
        attr = swe.lun_eclipse_how(times[0], (0.0, 0.0, 0.0), swe.FLG_MOSEPH)[1]
        found.append(("lunar", kind, times[0] + swe.deltat(times[0]), attr[1] if kind == "penumbral" else attr[0]))
        t = times[0] + 20.0
    return sorted((e for e in found if e[2] >= first.jd_tt), key=lambda e: e[2])


def test_eclipses_1900_to_2050_agree_with_swiss_ephemeris():
    first = instant(dt.datetime(1900, 1, 1, tzinfo=UTC))
    last = instant(dt.datetime(2050, 1, 1, tzinfo=UTC))
    ours = find_eclipses(first, last)
    theirs = swiss_eclipses(first, last)
    assert [(e.kind, e.type) for e in ours] == [(e[0], e[1]) for e in theirs]
    assert len(ours) > 600
    for e, (_, _, jd_tt, magnitude) in zip(ours, theirs):
        assert abs(e.when.jd_tt - jd_tt) * 86400.0 < 60.0
        assert e.magnitude == pytest.approx(magnitude, abs=0.01)
        assert abs(e.gamma) < 1.6
        assert first.jd_tt <= e.when.jd_tt < last.jd_tt
    assert [e.when.jd_tt for e in ours] == sorted(e.when.jd_tt for e in ours)


def test_well_known_eclipses():
    found = find_eclipses(dt.datetime(2024, 1, 1), dt.datetime(2025, 1, 1))
    assert [(e.kind, e.type, f"{e.when.utc:%Y-%m-%d %H:%M}") for e in found] == [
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
    ((dt.datetime(2025, 1, 1), dt.datetime(2024, 1, 1)), "the end date must come after the start date"),
    ((dt.datetime(1880, 1, 1), dt.datetime(1901, 1, 1)), "1880-01-01 is outside the ephemeris (DE421 covers"),
    ((dt.datetime(2040, 1, 1), dt.datetime(2053, 10, 8)), "2053-10-08 is outside the ephemeris"),
])
def test_finder_errors(args, message):
    with pytest.raises(ValueError) as excinfo:
        find_eclipses(*args)
    assert str(excinfo.value).startswith(message)


def test_command_table_and_json(capsys):
    assert cli.main(["eclipses", "--from", "2024-03-01", "--to", "2024-05-01"]) == 0
    lines = capsys.readouterr().out.splitlines()
    assert lines[3].split() == ["2024-03-25", "07:12:51", "lunar", "penumbral", "0.9557", "+1.0609"]
    assert lines[4].split()[2:4] == ["solar", "total"] and len(lines) == 5
    assert cli.main(["eclipses", "--from", "2024-04-01", "--to", "2024-04-30", "--kind", "solar", "--json"]) == 0
    document = json.loads(capsys.readouterr().out)
    assert len(document) == 1
    assert set(document[0]) == {"kind", "type", "utc", "jd_tt", "magnitude", "gamma"}
    assert document[0]["utc"].startswith("2024-04-08T18:17:") and document[0]["utc"].endswith("Z")
    assert (document[0]["kind"], document[0]["type"]) == ("solar", "total")


@pytest.mark.parametrize("argv, message", [
    (["--from", "2024-13-01", "--to", "2025-01-01"], "cannot read the date '2024-13-01'"),
    (["--from", "1800-01-01", "--to", "1901-01-01"], "1800-01-01 is outside the ephemeris"),
    (["--from", "1899-07-30T06:00", "--to", "1901-01-01"], "1899-07-30 06:00:00 UTC is outside the ephemeris"),
    (["--from", "2025-01-01", "--to", "2024-01-01"], "the end date must come after the start date"),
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
    return str(spk_writers.write_cut_copy(tmp_path_factory.mktemp("cut") / "cut.bsp", default_kernel_path(),
                                          [seconds_past_j2000(*d) for d in ((2024, 1, 1), (2024, 6, 15),
                                                                            (2025, 1, 1))]))


def test_a_kernel_cut_in_time_serves_each_side_of_the_cut(cut_kernel):
    first, last = dt.datetime(2024, 7, 1), dt.datetime(2024, 12, 20)
    with Ephemeris(cut_kernel) as cut, Ephemeris() as whole:
        assert cut.coverage_text == "cut.bsp covers 2024-01-01 to 2025-01-01"
        found = find_eclipses(first, last, "both", cut)
        assert [(e.kind, e.type) for e in found] == [("lunar", "partial"), ("solar", "annular")]
        # The copied segments agree with DE421's to about 10 micrometres.
        for ours, theirs in zip(found, find_eclipses(first, last, "both", whole), strict=True):
            assert (ours.kind, ours.type) == (theirs.kind, theirs.type)
            assert abs(ours.when.jd_tt - theirs.when.jd_tt) * 86400.0 < 0.01
            assert (ours.magnitude, ours.gamma) == pytest.approx((theirs.magnitude, theirs.gamma), abs=1e-8)
        jd = instant(dt.datetime(2024, 9, 1)).jd_tdb
        assert cut.geocentric("Moon", jd, jd + 1.0).evaluate(jd) == pytest.approx(
            whole.geocentric("Moon").evaluate(jd), abs=1e-4)
        ours, theirs = PlanetaryPositions(cut).at(first), PlanetaryPositions(whole).at(first)
        assert [p.longitude for p in ours] == pytest.approx([p.longitude for p in theirs], abs=1e-9)
        rising = [heliacal_events("Sirius", 30.0, 31.2, dt.datetime(2024, 7, 1), 60, kernel=k).heliacal_rising
                  for k in (cut, whole)]
        assert rising[0].utc.month == 8 and rising[0].jd_ut == pytest.approx(rising[1].jd_ut, abs=1e-7)
        with pytest.raises(ValueError, match="^kernel cut.bsp passes to new segments for Moon on 2024-06-15, "):
            cut.barycentric("Moon")


def test_a_search_across_the_cut_is_one_line(cut_kernel, capsys):
    assert cli.main(["eclipses", "--from", "2024-03-01", "--to", "2024-10-01", "--kernel", cut_kernel]) == 1
    assert capsys.readouterr().err == (
        "tavrin-native: error: kernel cut.bsp passes to new segments for Sun on 2024-06-15, within the span asked "
        "for: ask for the dates on either side of it separately\n")
