"""Calendar conversions, leap-second kernels, UTC to ephemeris time, TT to TDB."""

import math
import random
import subprocess
import sys
import textwrap

import erfa
import numpy as np
import pytest
import spiceypy

from tavrin_native import leap_seconds_kernel_path, load_leap_seconds

J2000 = 2451545.0


# --- calendar ---------------------------------------------------------------


@pytest.mark.parametrize(
    "date, jd",
    [
        ((2000, 1, 1, 12.0), 2451545.0),
        ((1972, 1, 1), 2441317.5),
        ((2000, 1, 1), 2451544.5),
        ((1999, 12, 32), 2451544.5),        # a day beyond the month carries
        ((1999, 13, 1), 2451544.5),         # so does a thirteenth month
        ((1999, 12, 31, 24.0), 2451544.5),  # and an hour of 24
        ((2000, 3, 0), 2451603.5),          # day 0 is the last day of February
    ],
)
def test_julian_day_cases(native, date, jd):
    assert native.julian_day(*date) == jd


def test_gregorian_rule_applies_before_1582(native):
    assert native.julian_day(1582, 10, 15) - native.julian_day(1582, 10, 4) == 11.0
    assert native.julian_day(year=1000, month=3, day=1, hour=6.0) == pytest.approx(sum(erfa.cal2jd(1000, 3, 1)) + 0.25)


@pytest.mark.parametrize(
    "jd, date",
    [(2451545.0, (2000, 1, 1, 12.0)), (2451544.5, (2000, 1, 1, 0.0)), (2441317.5, (1972, 1, 1, 0.0)),
     (2460000.75, (2023, 2, 25, 6.0))],
)
def test_calendar_from_jd_cases(native, jd, date):
    result = native.calendar_from_jd(jd)
    assert result == date
    assert all(type(v) is int for v in result[:3]) and type(result[3]) is float


def test_calendar_against_erfa_over_random_gregorian_dates(native):
    rng = random.Random(11)
    for _ in range(5000):
        year, month, day = rng.randint(-4000, 9999), rng.randint(1, 12), rng.randint(1, 28)
        hour = rng.choice([0.0, 12.0, rng.uniform(0.0, 24.0)])
        djm0, djm = erfa.cal2jd(year, month, day)
        expected = djm0 + djm + hour / 24.0
        jd = native.julian_day(year, month, day, hour)
        assert jd == pytest.approx(expected, abs=1e-9)

        y, m, d, h = native.calendar_from_jd(jd)
        ey, em, ed, fd = erfa.jd2cal(jd, 0.0)
        assert (y, m, d) == (ey, em, ed)
        assert h == pytest.approx(fd * 24.0, abs=1e-6)
        assert (y, m, d) == (year, month, day)


def test_calendar_of_non_finite_day_does_not_fail(native):
    for jd in (math.nan, math.inf, -math.inf, 1e300):
        year, month, day, hour = native.calendar_from_jd(jd)
        assert isinstance(year, int)


# --- leap-second kernels ----------------------------------------------------

HEADER = """\
KPL/LSK
\\begindata
"""

STANDARD_TABLE = """\
DELTET/DELTA_AT = ( 10, @1972-JAN-1
                    11, @1972-JUL-1
                    37, @2017-JAN-1 )
"""


def reference_et(jd_utc, rows, delta_t_a=32.184, k=0.001657, eb=0.01671, m0=6.239996, m1=1.99096871e-7):
    """UTC to ephemeris time as the kernel's model defines it (six passes)."""
    delta_at = [s for jd, s in rows if jd <= jd_utc][-1]
    t = (jd_utc - J2000) * 86400.0
    et = delta_t_a + t + delta_at
    for _ in range(6):
        m = m0 + m1 * et
        e = m + eb * math.sin(m)
        et = k * math.sin(e) + (delta_t_a + delta_at) + t
    return et


STANDARD_ROWS = [(2441317.5, 10.0), (2441499.5, 11.0), (2457754.5, 37.0)]


@pytest.fixture
def write_lsk(tmp_path):
    counter = iter(range(1000))

    def write(text):
        path = tmp_path / f"kernel{next(counter)}.tls"
        path.write_text(text)
        return str(path)

    return write


@pytest.fixture
def restore_lsk():
    """Leaves the package's kernel loaded after a test that loads others."""
    yield
    load_leap_seconds()


@pytest.mark.parametrize(
    "body, constants",
    [
        # Fortran and C exponents, lower-case d, text after the number.
        ("DELTET/K = 1.657D-3\n", {}),
        ("DELTET/K = 1.0d0\n", {"k": 1.0}),
        ("DELTET/K = 2.5E-1 seconds\n", {"k": 0.25}),
        ("DELTET/DELTA_T_A = 30\nDELTET/EB = 0.5D0\n", {"delta_t_a": 30.0, "eb": 0.5}),
        ("DELTET/M = ( 1.0D0 2.0D-7 )\n", {"m0": 1.0, "m1": 2e-7}),
        ("DELTET/M = ( 1.0 2.0D-7\n", {"m0": 1.0, "m1": 2e-7}),  # no closing parenthesis
        # A comment line that begins with a key is taken as that key.
        ("\\begintext\nDELTET/K = 3.0\n", {"k": 3.0}),
        # A key must start the line.
        ("   x DELTET/K = 3.0\n", {}),
    ],
)
def test_kernel_constants_and_defaults(native, write_lsk, restore_lsk, body, constants):
    native.load_naif_lsk(write_lsk(HEADER + body + STANDARD_TABLE))
    for jd in (2441317.5, 2451545.25, 2460000.5):
        expected = reference_et(jd, STANDARD_ROWS, **constants)
        assert native.jd_utc_to_et_seconds_past_j2000(jd) == pytest.approx(expected, abs=1e-6)


@pytest.mark.parametrize(
    "table, rows",
    [
        # The first row on the key line, the closing parenthesis on the last row.
        (STANDARD_TABLE, STANDARD_ROWS),
        # Rows begin on the line after the key, blank lines inside, ")" alone.
        ("DELTET/DELTA_AT = (\n 10, @1972-JAN-1\n\n 11 , @ 1972 - JUL - 1\n)\n", STANDARD_ROWS[:2]),
        # After the closing parenthesis keys are read again.
        ("DELTET/DELTA_AT = ( 10, @1972-JAN-1\n 20, @1981-JUL-1 )\nDELTET/K = 0.0\n",
         [(2441317.5, 10.0), (2444786.5, 20.0)]),
    ],
)
def test_kernel_table_layouts(native, write_lsk, restore_lsk, table, rows):
    native.load_naif_lsk(write_lsk(HEADER + table))
    for jd in (2441317.5, 2441499.5, 2445000.5, 2460000.5):
        k = 0.0 if "DELTET/K = 0.0" in table else 0.001657
        assert native.jd_utc_to_et_seconds_past_j2000(jd) == pytest.approx(reference_et(jd, rows, k=k), abs=1e-6)


def test_table_on_the_key_line_keeps_table_mode_on(native, write_lsk, restore_lsk):
    # The closing parenthesis is only looked for on later lines: the next
    # line is read as a row, here a malformed one.
    path = write_lsk(HEADER + "DELTET/DELTA_AT = ( 10, @1972-JAN-1 )\nDELTET/K = 1.0\n")
    with pytest.raises(RuntimeError, match=r"^Malformed DELTET/DELTA_AT row in LSK: DELTET/K = 1\.0$"):
        native.load_naif_lsk(path)


@pytest.mark.parametrize(
    "text, exception, message",
    [
        ("DELTET/K = 1.0\n", RuntimeError, "NAIF LSK did not provide any DELTET/DELTA_AT entries: {path}"),
        ("DELTET/DELTA_AT = (\n)\n", RuntimeError, "NAIF LSK did not provide any DELTET/DELTA_AT entries: {path}"),
        ("DELTET/DELTA_AT = ( 37 @2017-JAN-1 )\n", RuntimeError,
         "Malformed DELTET/DELTA_AT row in LSK: 37 @2017-JAN-1 )"),
        ("DELTET/DELTA_AT = ( 37, @2017-jan-1 )\n", RuntimeError, "Unsupported NAIF month token in LSK: jan"),
        # Lines in table mode are rows even when they begin with a key.
        ("DELTET/DELTA_AT = ( 10, @1972-JAN-1\nDELTET/K = 1.0\n", RuntimeError,
         "Malformed DELTET/DELTA_AT row in LSK: DELTET/K = 1.0"),
        ("DELTET/DELTA_AT = ( 37, 2017-JAN-1 )\n", RuntimeError, "Invalid NAIF date token in LSK: 2017-JAN-1 )"),
        ("DELTET/DELTA_AT = ( 37, @\n", RuntimeError, "Invalid NAIF date token in LSK: @"),
        ("DELTET/DELTA_AT = ( 37, @2017-JAN\n", RuntimeError,
         "Unsupported NAIF date token format in LSK: @2017-JAN"),
        ("DELTET/DELTA_AT = ( 10, @1972-JAN-1 11, @1972-JUL-1\n", RuntimeError,
         "Unsupported NAIF date token format in LSK: @1972-JAN-1 11, @1972-JUL-1"),
        ("DELTET/DELTA_AT = ( 37, @-2017-JAN-1\n", RuntimeError,
         "Unsupported NAIF date token format in LSK: @-2017-JAN-1"),
        # Numbers that do not parse or that overflow: the standard conversion failures.
        ("DELTET/K = abc\n" + STANDARD_TABLE, ValueError, None),
        ("DELTET/M = ( 6.2 )\n" + STANDARD_TABLE, ValueError, None),
        ("DELTET/DELTA_AT = ( x, @2017-JAN-1 )\n", ValueError, None),
        ("DELTET/DELTA_AT = ( 37, @YEAR-JAN-1 )\n", ValueError, None),
        ("DELTET/K = 1D999\n" + STANDARD_TABLE, IndexError, None),
        ("DELTET/DELTA_AT = ( 37, @99999999999-JAN-1 )\n", IndexError, None),
    ],
)
def test_kernel_failures(native, write_lsk, text, exception, message):
    path = write_lsk(HEADER + text)
    with pytest.raises(exception) as caught:
        native.load_naif_lsk(path)
    if message is not None:
        assert str(caught.value) == message.format(path=path)


def test_missing_kernel_file(native, tmp_path):
    path = str(tmp_path / "absent.tls")
    with pytest.raises(RuntimeError, match="^Could not open NAIF LSK: .*absent.tls$"):
        native.load_naif_lsk(path)


def test_failed_load_keeps_the_previous_table(native, write_lsk, restore_lsk):
    native.load_naif_lsk(write_lsk(HEADER + "DELTET/DELTA_AT = ( 12, @1972-JAN-1 )\n"))
    before = native.jd_utc_to_et_seconds_past_j2000(2451545.0)
    with pytest.raises(RuntimeError):
        native.load_naif_lsk(write_lsk(HEADER + "DELTET/DELTA_AT = ( 37, @2017-jan-1 )\n"))
    assert native.jd_utc_to_et_seconds_past_j2000(2451545.0) == before
    assert before == pytest.approx(reference_et(2451545.0, [(2441317.5, 12.0)]), abs=1e-9)


def test_admission_at_and_before_the_first_row(native, write_lsk, restore_lsk):
    native.load_naif_lsk(write_lsk(HEADER + STANDARD_TABLE))
    # Exactly at a row's date the row's offset applies.
    for jd, delta_at in [(2441317.5, 10.0), (2441499.5, 11.0), (2441499.4, 10.0), (2457754.5, 37.0)]:
        et = native.jd_utc_to_et_seconds_past_j2000(jd)
        assert et == pytest.approx(reference_et(jd, [(0.0, delta_at)]), abs=1e-6)
    with pytest.raises(RuntimeError, match="^Native NAIF LSK time admission does not support pre-1972 UTC epochs$"):
        native.jd_utc_to_et_seconds_past_j2000(2441317.4)


def test_conversion_before_any_load_fails():
    script = textwrap.dedent(
        """
        import _tavrin_native
        try:
            _tavrin_native.jd_utc_to_et_seconds_past_j2000(2451545.0)
        except RuntimeError as error:
            print(error)
        """
    )
    result = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, check=True)
    assert result.stdout.strip() == "Native NAIF LSK is not loaded"


# --- the package's kernel against the public table and CSPICE ---------------


def kernel_rows(path):
    rows, in_table = [], False
    for line in path.read_text().splitlines():
        if "DELTET/DELTA_AT" in line:
            in_table, line = True, line.split("(", 1)[1]
        if in_table and "@" in line:
            seconds, date = line.replace(")", "").split(",")
            year, month, day = date.strip()[1:].split("-")
            rows.append((int(year), month, int(day), float(seconds)))
        if in_table and ")" in line:
            break
    return rows


def test_package_kernel_matches_erfa_leap_second_table():
    months = ["JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"]
    rows = kernel_rows(leap_seconds_kernel_path())
    assert rows[0][:3] == (1972, "JAN", 1) and rows[-1] == (2017, "JAN", 1, 37.0)
    for year, month, day, seconds in rows:
        assert erfa.dat(year, months.index(month) + 1, day, 0.0) == seconds
    # ERFA knows no other step from 1972 on.
    steps = []
    for year in range(1972, 2025):
        for month in (1, 7):
            prior = erfa.dat(year - 1, 12, 31, 0.0) if month == 1 else erfa.dat(year, 6, 30, 0.0)
            if (year, month) != (1972, 1) and erfa.dat(year, month, 1, 0.0) != prior:
                steps.append((year, months[month - 1]))
    assert steps == [(year, month) for year, month, _, _ in rows[1:]]


@pytest.fixture(scope="module")
def spice_with_package_kernel():
    path = str(load_leap_seconds())
    spiceypy.furnsh(path)
    yield
    spiceypy.unload(path)


def test_utc_to_et_agrees_with_cspice(native, spice_with_package_kernel):
    rng = random.Random(3)
    start, end = native.julian_day(1972, 1, 1), native.julian_day(2030, 1, 1)
    for _ in range(3000):
        jd = rng.uniform(start, end)
        ours = native.jd_utc_to_et_seconds_past_j2000(jd)
        theirs = spiceypy.str2et(f"JD {jd!r}")
        # The Julian-day argument itself resolves about 40 us.
        assert abs(ours - theirs) <= np.spacing(jd) * 86400.0
    # Epochs whose time of day is an exact binary fraction (multiples of 45
    # minutes, 1/32 day) agree to the resolution of the result.
    for _ in range(500):
        year, month, day = rng.randint(1972, 2029), rng.randint(1, 12), rng.randint(1, 28)
        minutes = rng.randrange(0, 1440, 45)
        jd = native.julian_day(year, month, day, minutes / 60.0)
        stamp = f"{year:04d}-{month:02d}-{day:02d}T{minutes // 60:02d}:{minutes % 60:02d}:00"
        ours = native.jd_utc_to_et_seconds_past_j2000(jd)
        assert abs(ours - spiceypy.utc2et(stamp)) <= 2 * abs(np.spacing(ours))


# --- TT to TDB --------------------------------------------------------------


def test_tt_to_tdb_against_cspice(testing, spice_with_package_kernel):
    assert abs(testing.tt_to_tdb(J2000) - J2000) * 86400.0 < 0.002
    rng = random.Random(9)
    for jd in [J2000] + [rng.uniform(2300000.0, 2600000.0) for _ in range(500)]:
        tdb = testing.tt_to_tdb(jd)
        seconds_tt = (jd - J2000) * 86400.0
        expected = jd + (spiceypy.unitim(seconds_tt, "TT", "TDB") - seconds_tt) / 86400.0
        assert abs(tdb - expected) <= 2 * np.spacing(jd)


@pytest.mark.parametrize("jd", [math.nan, math.inf, -math.inf])
def test_tt_to_tdb_refuses_non_finite_epochs(testing, jd):
    with pytest.raises(ValueError, match="^TT evaluator epoch must be finite$"):
        testing.tt_to_tdb(jd)
