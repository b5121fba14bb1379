"""The one time layer of the package: instants as UTC, TT, TDB and UT1.

From 1972-01-01 on, UTC becomes TT through the package's leap-seconds
kernel. Before 1972 a given time is Universal Time (UT1) and TT = UT + ΔT.
UT1 (for the Earth's rotation: sidereal time, house cusps, local altitudes)
is UTC + (UT1 - UTC) where the IERS data cover the date, else TT - ΔT. ΔT
is defined for every year (`delta_t`), so instants exist from year -99999 to
+99999; dates are read and written in the calendars of `calendar`."""

import datetime as _dt
import math
from typing import NamedTuple

import _tavrin_native as native

from .calendar import SECONDS_PER_DAY, CivilTime, check_calendar, parse_iso
from .delta_t import delta_t_model
from .leap_seconds import ensure_leap_seconds
from .zones import offset_of_local_time, time_zone

J2000 = 2451545.0

# 1972-01-01 0h, from which the given time is UTC.
UTC_START = CivilTime.from_fields(1972, 1, 1, calendar="gregorian")

_DATE_EXAMPLE = ("expected an ISO-8601 date such as 2024-03-20, 2024-03-20T14:30, 2024-03-20T14:30:00+01:00 "
                 "or -0500-03-01 (year 0 is 1 BC)")


class Instant(NamedTuple):
    """One instant in the scales the package uses. ``utc`` is the civil
    moment (UTC from 1972, Universal Time before); the others are Julian days."""
    utc: CivilTime
    jd_tt: float
    jd_tdb: float
    jd_ut1: float


def parse_date(text: str | None, calendar: str = "auto", tz=None) -> CivilTime:
    """The UTC moment of an ISO-8601 date or date and time, its date in
    `calendar` ("auto": Julian before 1582-10-15, Gregorian from then on;
    "gregorian"; "julian"), years in astronomical numbering (-0500 is 501 BC).
    Without an offset the time is in the zone `tz` (an IANA name such as
    "Europe/London", or a tzinfo; default UTC). None means now. A second of 60
    is accepted where the leap-seconds table has a leap second."""
    check_calendar(calendar)
    zone = time_zone(tz)
    if text is None:
        return CivilTime.from_datetime(_dt.datetime.now(_dt.timezone.utc))
    parsed = parse_iso(text.strip())
    if parsed is None:
        raise ValueError(f"cannot read the date {text!r}: {_DATE_EXAMPLE}")
    leap = parsed.second >= 60.0
    try:
        local = CivilTime.from_fields(parsed.year, parsed.month, parsed.day, parsed.hour, parsed.minute,
                                      parsed.second - 1.0 if leap else parsed.second, calendar)
    except ValueError as exc:
        raise ValueError(f"cannot read the date {text!r}: {exc}") from None
    offset = parsed.offset if parsed.offset is not None else offset_of_local_time(local, zone)
    moment = local.plus_seconds(-offset)
    if leap:
        if not (SECONDS_PER_DAY - 1.0 <= moment.seconds and has_leap_second(moment.day)):
            raise ValueError(f"{text.strip()} is not a leap second: the leap-seconds table has none at the end "
                             "of that UTC day")
        moment = CivilTime(moment.day, moment.seconds + 1.0)
    return moment


def has_leap_second(day: int) -> bool:
    """Whether the UTC day of a day number ends with a leap second."""
    if day < UTC_START.day:
        return False
    ensure_leap_seconds()
    to_et = native.jd_utc_to_et_seconds_past_j2000
    return to_et(day + 0.5) - to_et(day - 0.5) > SECONDS_PER_DAY + 0.5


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


def delta_t(jd_tt: float) -> float:
    """ΔT = TT − UT1 in seconds at a TT Julian day."""
    return delta_t_model()(jd_tt)


def civil_time(moment, calendar: str = "auto", tz=None) -> CivilTime:
    """The UTC moment of a `CivilTime`, a datetime (aware, or naive in `tz`,
    default UTC), an ISO-8601 text (read with `calendar` and `tz`) or an
    `Instant`."""
    if isinstance(moment, CivilTime):
        return moment
    if isinstance(moment, Instant):
        return moment.utc
    if isinstance(moment, str):
        return parse_date(moment, calendar, tz)
    if isinstance(moment, _dt.datetime):
        if moment.tzinfo is None and tz is not None:
            local = CivilTime.from_datetime(moment)
            return local.plus_seconds(-offset_of_local_time(local, time_zone(tz)))
        return CivilTime.from_datetime(moment)
    raise TypeError(f"a moment is a datetime, an ISO-8601 text, a CivilTime or an Instant, not "
                    f"{type(moment).__name__}")


def instant(moment, calendar: str = "auto", tz=None) -> Instant:
    """The instant of a moment (see `civil_time`). From 1972 on the time is
    UTC; before 1972 it is Universal Time (UT1). An `Instant` is returned as
    it is."""
    if isinstance(moment, Instant):
        return moment
    civil = civil_time(moment, calendar, tz)
    model = delta_t_model()
    if civil.day >= UTC_START.day:
        ensure_leap_seconds()
        if civil.seconds >= SECONDS_PER_DAY - 1.0:
            # The last second of a day, a leap second included, counts from
            # 23:59:59: the Julian day of 24:00 is the next midnight.
            et = native.jd_utc_to_et_seconds_past_j2000((civil.day - 0.5) + (SECONDS_PER_DAY - 1.0) / SECONDS_PER_DAY)
            et += civil.seconds - (SECONDS_PER_DAY - 1.0)
        else:
            et = native.jd_utc_to_et_seconds_past_j2000(civil.julian_day)
        jd_tdb = J2000 + et / SECONDS_PER_DAY
        jd_tt = tt_from_tdb(jd_tdb)
        return Instant(civil, jd_tt, jd_tdb, jd_tt - model(jd_tt) / SECONDS_PER_DAY)
    return _instant_from_ut(civil, civil.julian_day, model)


def _instant_from_ut(civil: CivilTime, jd: float, model) -> Instant:
    # Universal Time: ΔT is a function of TT, which it defines; it changes by
    # well under a millisecond a day, so one correction settles it.
    jd_tt = jd + model(jd + model(jd) / SECONDS_PER_DAY) / SECONDS_PER_DAY
    return Instant(civil, jd_tt, tdb_from_tt(jd_tt), jd)


def instant_from_tt(jd_tt: float) -> Instant:
    """The instant of a TT Julian day (as found by a search), with its UTC
    (Universal Time before 1972)."""
    if not math.isfinite(jd_tt):
        raise ValueError(f"TT Julian day {jd_tt} is not finite")
    model = delta_t_model()
    jd_ut1 = jd_tt - model(jd_tt) / SECONDS_PER_DAY
    moment = CivilTime.from_julian_day(jd_ut1)
    if moment.day < UTC_START.day:
        return Instant(moment, jd_tt, tdb_from_tt(jd_tt), jd_ut1)
    # UTC differs from UT1 by under a second: correct the UTC guess by the
    # TT error of its instant until it stays put (once, but at a leap second).
    for _ in range(3):
        found = instant(moment)
        error = found.jd_tt - jd_tt
        # A Julian day in one double resolves about 40 µs.
        if abs(error) * SECONDS_PER_DAY < 5e-5:
            break
        moment = moment.plus_seconds(-error * SECONDS_PER_DAY)
    return found._replace(jd_tt=jd_tt)


def instant_from_ut1(jd_ut1: float) -> Instant:
    """The instant of a UT1 Julian day (as the Earth's rotation gives it)."""
    if not math.isfinite(jd_ut1):
        raise ValueError(f"UT1 Julian day {jd_ut1} is not finite")
    model = delta_t_model()
    return instant_from_tt(jd_ut1 + model(jd_ut1 + model(jd_ut1) / SECONDS_PER_DAY) / SECONDS_PER_DAY)


def ut1_minus_utc(moment) -> float:
    """UT1 − UTC in seconds at a UTC moment from 1972 on: the whole leap
    seconds of TT − UTC less ΔT, so that it keeps the precision of ΔT."""
    found = instant(moment)
    if found.utc.day < UTC_START.day:
        raise ValueError("UT1 - UTC is defined from 1972 on")
    tt_minus_utc = (found.jd_tt - found.utc.julian_day) * SECONDS_PER_DAY
    return round(tt_minus_utc - 32.184) + 32.184 - delta_t(found.jd_tt)

