"""The one time layer of the package: instants as UTC, TT, TDB and UT1.

From 1972-01-01 on, UTC becomes TT through the package's leap-seconds
kernel. Before 1972 a given time is Universal Time (UT1) and TT = UT + ΔT.
UT1 (for the Earth's rotation: sidereal time, house cusps, local altitudes)
is UTC + (UT1 - UTC) where the IERS data cover the date, else TT - ΔT."""

import datetime as _dt
from typing import NamedTuple

import _tavrin_native as native

from .delta_t import delta_t_model
from .leap_seconds import ensure_leap_seconds

J2000 = 2451545.0
SECONDS_PER_DAY = 86400.0
UTC = _dt.timezone.utc

_DATE_EXAMPLE = "expected an ISO-8601 date such as 2024-03-20, 2024-03-20T14:30 or 2024-03-20T14:30:00+01:00"


class Instant(NamedTuple):
    """One instant in the scales the package uses. ``utc`` is an aware
    datetime in UTC (Universal Time before 1972); the others are Julian days."""
    utc: _dt.datetime
    jd_tt: float
    jd_tdb: float
    jd_ut1: float


def parse_date(text: str | None) -> _dt.datetime:
    """An ISO-8601 date or date and time as an aware UTC datetime; without an
    offset it is UTC. None means now."""
    if text is None:
        return _dt.datetime.now(UTC)
    try:
        moment = _dt.datetime.fromisoformat(text.strip())
    except ValueError:
        raise ValueError(f"cannot read the date {text!r}: {_DATE_EXAMPLE}") from None
    if moment.tzinfo is None:
        moment = moment.replace(tzinfo=UTC)
    return moment.astimezone(UTC)


def _julian_day(moment: _dt.datetime) -> float:
    hours = moment.hour + (moment.minute + (moment.second + moment.microsecond / 1e6) / 60.0) / 60.0
    return native.julian_day(moment.year, moment.month, moment.day, hours)


def tdb_from_tt(jd_tt: float) -> float:
    """TDB Julian day of a TT Julian day."""
    return native.TtToTdbEvaluator.convert(jd_tt)


def tt_from_tdb(jd_tdb: float) -> float:
    """TT Julian day of a TDB Julian day (inverts the TT-to-TDB conversion;
    the difference changes by far less than a day per day)."""
    jd_tt = jd_tdb
    for _ in range(2):
        jd_tt = jd_tdb - (tdb_from_tt(jd_tt) - jd_tt)
    return jd_tt


UTC_START = _dt.datetime(1972, 1, 1, tzinfo=UTC)
_J2000_MOMENT = _dt.datetime(2000, 1, 1, 12, tzinfo=UTC)


def delta_t(jd_tt: float) -> float:
    """ΔT = TT − UT1 in seconds at a TT Julian day."""
    return delta_t_model()(jd_tt)


def _moment_from_jd(jd: float) -> _dt.datetime:
    return _J2000_MOMENT + _dt.timedelta(days=jd - J2000)


def instant(moment: "_dt.datetime | Instant") -> Instant:
    """The instant of an aware datetime (a naive one is taken as UTC). From
    1972 on the time is UTC; before 1972 it is Universal Time (UT1). An
    `Instant` is returned as it is."""
    if isinstance(moment, Instant):
        return moment
    if moment.tzinfo is None:
        moment = moment.replace(tzinfo=UTC)
    elif moment.tzinfo is not UTC:
        moment = moment.astimezone(UTC)
    model = delta_t_model()
    jd = _julian_day(moment)
    if moment >= UTC_START:
        ensure_leap_seconds()
        jd_tdb = J2000 + native.jd_utc_to_et_seconds_past_j2000(jd) / SECONDS_PER_DAY
        jd_tt = tt_from_tdb(jd_tdb)
        return Instant(moment, jd_tt, jd_tdb, jd_tt - model(jd_tt) / SECONDS_PER_DAY)
    # Universal Time: ΔT is a function of TT, which it defines; it changes by
    # well under a millisecond a day, so one correction settles it.
    jd_tt = jd + model(jd + model(jd) / SECONDS_PER_DAY) / SECONDS_PER_DAY
    return Instant(moment, jd_tt, tdb_from_tt(jd_tt), jd)


def instant_from_tt(jd_tt: float) -> Instant:
    """The instant of a TT Julian day (as found by a search), with its UTC
    (Universal Time before 1972)."""
    model = delta_t_model()
    jd_ut1 = jd_tt - model(jd_tt) / SECONDS_PER_DAY
    moment = _moment_from_jd(jd_ut1)
    if moment < UTC_START:
        return Instant(moment, jd_tt, tdb_from_tt(jd_tt), jd_ut1)
    # UTC differs from UT1 by under a second: correct the UTC guess by the
    # TT error of its instant until it stays put (once, but at a leap second).
    for _ in range(3):
        found = instant(moment)
        error = found.jd_tt - jd_tt
        # A Julian day in one double resolves about 40 µs.
        if abs(error) * SECONDS_PER_DAY < 5e-5:
            break
        moment = moment - _dt.timedelta(days=error)
    return found._replace(jd_tt=jd_tt)


def ut1_minus_utc(moment: _dt.datetime) -> float:
    """UT1 − UTC in seconds at a UTC datetime from 1972 on: the whole leap
    seconds of TT − UTC less ΔT, so that it keeps the precision of ΔT."""
    found = instant(moment)
    if found.utc < UTC_START:
        raise ValueError("UT1 - UTC is defined from 1972 on")
    tt_minus_utc = (found.jd_tt - _julian_day(found.utc)) * SECONDS_PER_DAY
    return round(tt_minus_utc - 32.184) + 32.184 - delta_t(found.jd_tt)
