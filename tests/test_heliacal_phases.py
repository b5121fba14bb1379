"""The four heliacal phases of a star (`heliacal_events`, the `heliacal`
command and the native scan behind them) against an independent day-by-day
computation with skyfield.

Like with like: skyfield's risings and settings on the same horizon (−34′,
geometric, no refraction) of a `Star` built from the same catalogue values,
observed as apparent places without deflection (its `find_risings` uses
annual aberration and no deflectors), and the Sun's apparent altitude and its
rate from skyfield at those instants. Ours: the star with annual aberration
and no parallax, the Sun geometric with annual aberration. What differs (the
star's parallax, under 0.4″; light time and deflection of the Sun, under
0.3″) moves a crossing by well under a second."""

import json

import pytest
from skyfield import almanac
from skyfield.api import Star, load, wgs84
from skyfield.jpllib import SpiceKernel

from lock_release import other_thread_runs_during
from tavrin_native import cli, register_nutation_tables
from tavrin_native.ephemeris import Ephemeris
from tavrin_native.formatting import utc_iso
from tavrin_native.heliacal import HORIZON_DEG, PHASES, heliacal_events
from tavrin_native.stars import star_named
from tavrin_native.timescale import instant, parse_date

START = "2025-01-01"
DAYS = 366
CAIRO = (30.0444, 31.2357)
NEW_YORK = (40.7128, -74.0060)
SYDNEY = (-33.8688, 151.2093)
TROMSO = (69.6492, 18.9553)
LATITUDE_30 = (30.0, 31.0)
LONDON = (51.5074, -0.1278)


@pytest.fixture(scope="module")
def ephemeris():
    with Ephemeris() as opened:
        yield opened


@pytest.fixture(scope="module")
def sky(ephemeris):
    kernel = SpiceKernel(ephemeris.path)
    yield load.timescale(), kernel
    kernel.close()


def skyfield_phases(sky, name, lat, lon, start_ut1, days, arcus):
    """The four phases by the same rule, from skyfield's crossings: the
    crossing before the span and the one after it decide the phases at its
    edges. Returns {phase: (UT1 Julian day, Sun altitude, star azimuth, UTC
    date) or None}."""
    ts, kernel = sky
    bright = star_named(name)
    star = Star(ra_hours=bright.ra_deg / 15.0, dec_degrees=bright.dec_deg, ra_mas_per_year=bright.pmra_mas,
                dec_mas_per_year=bright.pmdec_mas, parallax_mas=bright.parallax_mas,
                radial_km_per_s=bright.rv_km_s or 0.0)
    site = wgs84.latlon(lat, lon)
    observer = kernel["earth"] + site
    found = {}
    for finder, morning_first, evening_last in ((almanac.find_risings, "heliacal_rising", "acronychal_rising"),
                                                (almanac.find_settings, "cosmic_setting", "heliacal_setting")):
        times, crosses = finder(observer, star, ts.ut1_jd(start_ut1 - 1.1), ts.ut1_jd(start_ut1 + days + 1.1),
                                horizon_degrees=HORIZON_DEG)
        times = times[crosses]
        sun_alt, _, _, sun_rate, _, _ = observer.at(times).observe(kernel["sun"]).apparent() \
            .frame_latlon_and_rates(site)
        _, star_az, _ = observer.at(times).observe(star).apparent().altaz()
        seen = sun_alt.degrees <= -arcus
        morning = sun_rate.degrees.per_day > 0.0
        ut1 = times.ut1
        in_span = (ut1 >= start_ut1) & (ut1 <= start_ut1 + days)
        first = [i for i in range(1, len(ut1)) if in_span[i] and seen[i] and morning[i] and not seen[i - 1]]
        last = [i for i in range(len(ut1) - 1) if in_span[i] and seen[i] and not morning[i] and not seen[i + 1]]
        for phase, indices in ((morning_first, first), (evening_last, last)):
            i = indices[0] if indices else None
            found[phase] = None if i is None else (ut1[i], sun_alt.degrees[i], star_az.degrees[i],
                                                   times[i].utc_strftime("%Y-%m-%d"))
    return found


CASES = {
    "Sirius at Cairo": ("Sirius", *CAIRO),
    "Regulus at New York": ("Regulus", *NEW_YORK),
    "Regulus at New York, longitude 285.994": ("Regulus", NEW_YORK[0], NEW_YORK[1] + 360.0),
    "Aldebaran at Sydney": ("Aldebaran", *SYDNEY),
    "Spica at Tromso": ("Spica", *TROMSO),
    "Vega at latitude 30": ("Vega", *LATITUDE_30),
}


@pytest.mark.parametrize("name, lat, lon", CASES.values(), ids=CASES)
def test_phases_match_skyfield_crossings(ephemeris, sky, name, lat, lon):
    events = heliacal_events(name, lat, lon, parse_date(START), DAYS, kernel=ephemeris)
    reference = skyfield_phases(sky, name, lat, lon, instant(parse_date(START)).jd_ut1, DAYS,
                                events.arcus_visionis)
    assert events.longitude == pytest.approx((lon + 180.0) % 360.0 - 180.0, abs=1e-12)
    for phase in PHASES:
        ours, theirs = getattr(events, phase), reference[phase]
        if theirs is None:
            assert ours is None and events.reasons[phase] == "not within the span", phase
            continue
        assert ours is not None and phase not in events.reasons, phase
        # Same crossing: a neighbour is a day away. The agreement is a few
        # milliseconds; a second would already show a fault of the reduction.
        assert abs(ours.jd_ut - theirs[0]) * 86400.0 < 1.0, phase
        assert ours.sun_altitude == pytest.approx(theirs[1], abs=1e-3) and ours.sun_altitude <= -events.arcus_visionis
        assert ours.star_azimuth == pytest.approx(theirs[2], abs=1e-3)
        assert utc_iso(ours.utc)[:10] == theirs[3], phase


def test_the_issues_cases_are_no_longer_at_opposition(ephemeris):
    # Regulus at New York was reported setting on 2025-02-17, near its
    # opposition, and Vega at latitude 30 rising on 2025-01-06.
    regulus = heliacal_events("Regulus", *NEW_YORK, parse_date(START), DAYS, kernel=ephemeris)
    assert utc_iso(regulus.heliacal_setting.utc)[:7] == "2025-07"
    assert utc_iso(regulus.heliacal_rising.utc)[:7] == "2025-09"
    vega = heliacal_events("Vega", *LATITUDE_30, parse_date("2024-11-01"), 90, kernel=ephemeris)
    assert utc_iso(vega.heliacal_rising.utc)[:9] == "2024-12-0"


def test_each_phase_is_the_next_one_after_the_start(ephemeris):
    # Sirius at Cairo rises heliacally on 2025-08-01 at 02:38 UTC.
    before = heliacal_events("Sirius", *CAIRO, parse_date("2025-08-01T02:00"), 30, kernel=ephemeris)
    assert utc_iso(before.heliacal_rising.utc)[:13] == "2025-08-01T02"
    after = heliacal_events("Sirius", *CAIRO, parse_date("2025-08-01T03:00"), DAYS, kernel=ephemeris)
    assert utc_iso(after.heliacal_rising.utc)[:8] in ("2026-07-", "2026-08-")
    short = heliacal_events("Sirius", *CAIRO, parse_date("2025-08-01T03:00"), 30, kernel=ephemeris)
    assert short.heliacal_rising is None and short.reasons["heliacal_rising"] == "not within the span"


@pytest.mark.parametrize("name, lat, lon, reason", [
    ("Polaris", *LONDON, "circumpolar"),
    ("Canopus", *LONDON, "never rises"),
    ("Polaris", 90.0, 0.0, "circumpolar"),
    ("Sirius", 90.0, 0.0, "never rises"),
    ("Acrux", -90.0, 0.0, "circumpolar"),
])
def test_stars_that_never_cross_the_horizon_have_no_phases(ephemeris, capsys, name, lat, lon, reason):
    events = heliacal_events(name, lat, lon, parse_date(START), DAYS, kernel=ephemeris)
    assert [getattr(events, phase) for phase in PHASES] == [None] * 4
    assert events.reasons == dict.fromkeys(PHASES, reason)
    argv = ["heliacal", "--star", name, "--lat", str(lat), "--lon", str(lon), "--from", START]
    assert cli.main([*argv, "--json"]) == 0
    printed = json.loads(capsys.readouterr().out)
    assert [printed[phase] for phase in PHASES] == [None] * 4 and printed["reason"] == events.reasons
    assert cli.main(argv) == 0
    words = {"circumpolar": "never sets here (circumpolar)", "never rises": "never rises here"}[reason]
    assert capsys.readouterr().out.count(words) == 4


def test_command_prints_the_phases_in_json_and_in_words(capsys):
    argv = ["heliacal", "--star", "sirius", "--lat", str(CAIRO[0]), "--lon", str(CAIRO[1]), "--from", START]
    assert cli.main([*argv, "--json"]) == 0
    printed = json.loads(capsys.readouterr().out)
    assert list(printed) == ["star", "latitude", "longitude", "arcus_visionis", "kernel", "kernel_paths", *PHASES,
                             "reason"]
    assert (printed["star"], printed["arcus_visionis"], printed["reason"]) == ("Sirius", 7.5, {})
    assert printed["heliacal_rising"]["utc"].startswith("2025-08-01T02:3")
    assert set(printed["cosmic_setting"]) == {"utc", "jd_ut", "sun_altitude", "star_azimuth"}
    assert cli.main(argv) == 0
    table = capsys.readouterr().out.splitlines()
    assert table[0] == "Heliacal phases of Sirius at 30°03' N, 31°14' E, arcus visionis 7.50°"
    words = ["heliacal rising (morning first)", "heliacal setting (evening last)",
             "acronychal rising (evening last rising)", "cosmic setting (morning first setting)"]
    assert [row[:len(name)] for row, name in zip(table[4:], words, strict=True)] == words
    assert table[4].split()[4:6] == ["2025-08-01", printed["heliacal_rising"]["utc"][11:19]]


BASE = ["heliacal", "--star", "Sirius", "--lat", "30", "--lon", "31", "--kernel", "/nonexistent/de.bsp"]


@pytest.mark.parametrize("option, value, message", [
    ("--days", "0", "--days must be a whole number from 1 to 36600, not 0"),
    ("--days", "36601", "--days must be a whole number from 1 to 36600, not 36601"),
    ("--days", "2147483648", "--days must be a whole number from 1 to 36600, not 2147483648"),
    ("--days", "1000000000", "--days must be a whole number from 1 to 36600, not 1000000000"),
    ("--extinction", "-1", "--extinction must be from 0 to 2 magnitudes per airmass, not -1.0"),
    ("--extinction", "nan", "--extinction must be from 0 to 2 magnitudes per airmass, not nan"),
    ("--extinction", "1000", "--extinction must be from 0 to 2 magnitudes per airmass, not 1000.0"),
    ("--limiting-magnitude", "100", "--limiting-magnitude must be a magnitude from -2 to 8, not 100.0"),
    ("--limiting-magnitude", "-50", "--limiting-magnitude must be a magnitude from -2 to 8, not -50.0"),
    ("--limiting-magnitude", "inf", "--limiting-magnitude must be a magnitude from -2 to 8, not inf"),
    ("--lat", "91", "--lat must be a number from -90 to 90 degrees, not 91.0"),
    ("--lat", "nan", "--lat must be a number from -90 to 90 degrees, not nan"),
    ("--lon", "360", "--lon must be a number from -180 up to (not including) 360 degrees, not 360.0"),
    ("--lon", "-180.5", "--lon must be a number from -180 up to (not including) 360 degrees, not -180.5"),
])
def test_bad_option_values_are_one_line_before_any_work(capsys, option, value, message):
    # The kernel does not exist: the option is refused before it is opened.
    assert cli.main([*BASE, option, value]) == 1
    assert capsys.readouterr().err == f"tavrin-native: error: {message}\n"
    parameter = {"--lat": "latitude", "--lon": "longitude", "--days": "days", "--extinction": "extinction",
                 "--limiting-magnitude": "limiting_magnitude"}[option]
    arguments = {"star": "Sirius", "latitude": 30.0, "longitude": 31.0, "kernel": "/nonexistent/de.bsp",
                 parameter: int(value) if option == "--days" else float(value)}
    with pytest.raises(ValueError, match="^" + parameter + " must be "):
        heliacal_events(**arguments)


@pytest.mark.parametrize("argv, message", [
    (["--star", "Vulcan", "--lat", "30", "--lon", "31"], "unknown star 'Vulcan'"),
    (["--star", "Sirius", "--lat", "30", "--lon", "31", "--from", "2653-06-01"], "outside the ephemeris"),
    (["--star", "Sirius", "--lat", "30", "--lon", "31", "--from", "2650-01-01", "--days", "60"],
     "error: 2650-01-01 + 60 days is outside the ephemeris (DE440 covers"),
    (["--star", "Sirius", "--lat", "30", "--lon", "31", "--from", "1899-07-30T06:00", "--kernel", "de421"],
     "error: 1899-07-30 06:00:00 UT is outside the ephemeris (DE421 covers"),
    (["--star", "Sirius", "--lat", "30", "--lon", "31", "--from", "1500-01-01", "--calendar", "gregorian"],
     "error: 1500-01-01 is outside the ephemeris (DE440 covers 1549-12-31 to 2650-01-25)"),
    (["--star", "Sirius", "--lat", "30", "--lon", "31", "--from", "1 May"], "cannot read the date"),
])
def test_other_command_errors_are_one_line(capsys, argv, message):
    assert cli.main(["heliacal", *argv]) == 1
    err = capsys.readouterr().err
    assert err.startswith("tavrin-native: error: ") and message in err and err.count("\n") == 1


# --- the native scan -------------------------------------------------------------


@pytest.fixture(scope="module")
def scan_arguments(ephemeris):
    import _tavrin_native as native

    register_nutation_tables()
    sun = native.TtToTdbEvaluator(ephemeris.geocentric("Sun"))
    earth = native.TtToTdbEvaluator(ephemeris.barycentric("Earth"))
    start = instant(parse_date(START)).jd_ut1
    return dict(star_eval=star_named("Sirius").evaluator(), sun_eval=sun, earth_eval=earth, jd_ut_start=start,
                jd_ut_end=start + DAYS, lat=CAIRO[0], lon=CAIRO[1], arcus_visionis_val=7.5,
                horizon_deg=HORIZON_DEG, delta_t_jd_ut=[start - 10.0, start + 400.0],
                delta_t_seconds=[69.2, 69.3])


NAN = float("nan")


@pytest.mark.parametrize("bad, message", [
    (dict(star_eval=None), "star_eval is required"),
    (dict(earth_eval=None), "earth_eval is required"),
    (dict(jd_ut_end=NAN), "jd_ut_start and jd_ut_end must be finite"),
    (dict(jd_ut_end=2460000.0), "the span from jd_ut_start to jd_ut_end must be 0 to 36600 days"),
    (dict(jd_ut_end=2460676.5 + 36601.0), "the span from jd_ut_start to jd_ut_end must be 0 to 36600 days"),
    (dict(lat=90.5), r"latitude must be finite and in \[-90, 90\]"),
    (dict(lon=200.0), r"longitude must be finite and in \[-180, 180\]"),
    (dict(arcus_visionis_val=0.0), "arcus_visionis must be positive and finite"),
    (dict(horizon_deg=90.0), r"horizon_deg must be finite and in \(-90, 90\)"),
    (dict(delta_t_seconds=[69.2]), "delta_t nodes: the Julian days and the values must be two sequences"),
    (dict(delta_t_jd_ut=[2460700.0, 2460600.0]), "delta_t nodes: the Julian days must strictly increase"),
    (dict(delta_t_seconds=[69.2, NAN]), "delta_t nodes must be finite"),
])
def test_native_scan_refuses_bad_arguments(scan_arguments, bad, message):
    import _tavrin_native as native

    with pytest.raises(ValueError, match=message):
        native.find_heliacal_phases(**{**scan_arguments, **bad})


def test_native_scan_releases_the_lock(scan_arguments):
    import _tavrin_native as native

    assert other_thread_runs_during(lambda: native.find_heliacal_phases(**scan_arguments))
