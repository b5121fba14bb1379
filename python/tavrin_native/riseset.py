"""Risings, settings, upper transits and twilights of the Sun, Moon and
planets at a site.

Places are apparent and topocentric: the body one light time before the
instant as seen from the site (geodetic latitude and east longitude on the
WGS-84 ellipsoid, at an elevation above it), with annual and diurnal
aberration, on the true equator and equinox of date, without refraction and
without gravitational deflection. The site turns with the apparent sidereal
time of UT1 (ΔT from the package's time layer); polar motion is neglected.

- Rising and setting: the upper limb of the Sun or Moon, or the centre of a
  planet, at a geometric altitude of −34′ (the standard refraction at the
  horizon: a body on that line is seen on the horizon). The upper limb lies
  asin(R / d) above the centre, d the topocentric distance, R 696000 km for
  the Sun and 1737.4 km (the IAU mean radius) for the Moon; the Moon's
  parallax is in its topocentric place. No dip of the horizon is applied
  for the elevation.
- Upper transit: the body on the local meridian, its local apparent hour
  angle (apparent sidereal time plus east longitude minus the apparent right
  ascension of date) zero.
- Twilights, for the Sun: its centre at −6° (civil), −12° (nautical) and
  −18° (astronomical) of geometric altitude, rising (dawn) or setting (dusk).

A day on which an event does not happen (midnight Sun, polar night, a Moon
that does not rise) simply has none.

The search is the module's `find_horizon_events`: places every quarter day
or less, each upper and lower culmination refined on the hour angle, each
altitude crossing bracketed by the culminations around it (or the true
extremum near one, where the body grazes the altitude) and refined with
Brent's root finder, to about 0.1 ms; the bodies are searched in parallel
with the interpreter lock released. The Earth's orientation comes from nodes
a day apart (under 1 mas and 1 µs). Against skyfield's `almanac`
(`find_risings`, `find_settings`, `find_transits` on the same horizon, and
`dark_twilight_day`) on the same kernel the times agree within 2
milliseconds."""

import math
from collections.abc import Sequence
from typing import NamedTuple

import _tavrin_native as native

from .calendar import SECONDS_PER_DAY, CivilTime
from .ephemeris import borrowed_or_opened
from .events import body_names
from .formatting import TimeFormat
from .nutation_tables import ensure_nutation_tables
from .progress import Progress
from .sites import check_site, signed_longitude
from .timescale import UTC_START, delta_t, instant, instant_from_tt

DEFAULT_BODIES = ("Sun", "Moon")
HORIZON_DEG = -34.0 / 60.0
# Radii whose upper limb rises and sets (km); other bodies rise by the centre.
LIMB_RADII_KM = {"Sun": 696000.0, "Moon": 1737.4}
TWILIGHTS = (("civil", -6.0), ("nautical", -12.0), ("astronomical", -18.0))
TWILIGHT_EVENTS = tuple(f"{name}_{part}" for part in ("dawn", "dusk") for name, _ in TWILIGHTS)

# The Earth-orientation nodes: a day apart, from two days before the span to
# two days after it (the search reads 0.75 day either side, and each cubic
# spans four nodes).
_NODE_STEP_DAYS = 1.0
_NODE_MARGIN_DAYS = 2.0
# The ephemeris is read from about a day before the span to a day after it.
_COVERAGE_MARGIN_DAYS = 3.0
# Long spans are searched a year at a time, to show progress.
_CHUNK_DAYS = 366.0
_KINDS = ("rise", "set", "transit")
# Records are built from complete rows, without the keyword handling of the
# generated constructor.
_new_event = tuple.__new__


class RiseSetEvent(NamedTuple):
    """One event: ``event`` is "rise", "transit", "set", or for the Sun with
    twilights "civil_dawn", "nautical_dawn", "astronomical_dawn",
    "civil_dusk", "nautical_dusk", "astronomical_dusk". ``azimuth`` (degrees
    from north through east, of the centre) is given for risings, settings
    and twilights, ``altitude`` (degrees, of the centre, without refraction)
    for transits; the other is None."""
    body: str
    event: str
    utc: CivilTime  # UTC (Universal Time before 1972)
    jd_tt: float
    jd_ut: float  # UT1 Julian day
    azimuth: float | None
    altitude: float | None


def _utc_of(first, last):
    """A function from (TT, UT1 Julian day) to the UTC moment, for events
    between the instants `first` and `last`: from 1972 on, TT less the
    constant TT − UTC when no leap second falls between them; UT1 before."""
    def offset(found) -> float:
        return round((found.jd_tt - found.utc.julian_day) * SECONDS_PER_DAY - 32.184) + 32.184

    if first.utc.day >= UTC_START.day:
        seconds = offset(first)
        if offset(last) == seconds:
            days = seconds / SECONDS_PER_DAY
            return lambda jd_tt, _jd_ut1: CivilTime.from_julian_day(jd_tt - days)
        return lambda jd_tt, _jd_ut1: instant_from_tt(jd_tt).utc
    if last.utc.day < UTC_START.day:
        return lambda _jd_tt, jd_ut1: CivilTime.from_julian_day(jd_ut1)
    return lambda jd_tt, _jd_ut1: instant_from_tt(jd_tt).utc


def _event_name(body: str, kind: int, level: int) -> str:
    if kind < 3:
        return _KINDS[kind]
    return f"{TWILIGHTS[level][0]}_{'dawn' if kind == 3 else 'dusk'}"


def _search_chunk(ephemeris, chosen, twilight, latitude, longitude, elevation, start_tt, end_tt, span):
    """The native search over [start_tt, end_tt): rows per body."""
    count = math.ceil((end_tt - start_tt + 2.0 * _NODE_MARGIN_DAYS) / _NODE_STEP_DAYS) + 1
    first = start_tt - _NODE_MARGIN_DAYS
    seconds = [delta_t(first + i * _NODE_STEP_DAYS) for i in range(count)]
    requests = []
    for body in chosen:
        levels = [level for _, level in TWILIGHTS] if twilight and body == "Sun" else []
        requests.append((ephemeris.barycentric(body, *span), LIMB_RADII_KM.get(body, 0.0), levels))
    return native.find_horizon_events(requests, ephemeris.barycentric("Earth", *span), latitude, longitude,
                                      elevation, start_tt, end_tt, first, _NODE_STEP_DAYS, seconds, HORIZON_DEG)


def find_rise_set(latitude: float, longitude: float, start, end, bodies: Sequence[str] | None = None,
                  elevation: float = 0.0, twilight: bool = False, kernel=None, progress: Progress | None = None,
                  calendar: str = "auto") -> list[RiseSetEvent]:
    """Every rising, upper transit and setting of the chosen bodies (default:
    the Sun and Moon; any of the ten, any case) in [start, end), and with
    `twilight` the Sun's civil, nautical and astronomical dawns and dusks,
    by time, at a site: geodetic latitude in [-90, 90], east longitude in
    [-180, 360) degrees, elevation in [-500, 10000] metres above the WGS-84
    ellipsoid. `start` and `end` are moments as `instant` reads them (text in
    `calendar`); `kernel` is a kernel path or name, a list of them, an open
    `Ephemeris` or None for JPL DE440; `progress` receives the fraction done.
    Inputs out of range, an unknown body and an empty or reversed span raise
    ValueError before any work."""
    check_site(latitude, longitude, elevation)
    chosen = body_names(bodies) if bodies else DEFAULT_BODIES
    dates = TimeFormat(calendar)
    first, last = instant(start, calendar), instant(end, calendar)
    dates.check_span(first, last)
    longitude = signed_longitude(longitude)
    utc_of = _utc_of(first, last)
    events: list[RiseSetEvent] = []
    with borrowed_or_opened(kernel) as ephemeris:
        span = (first.jd_tdb - _COVERAGE_MARGIN_DAYS, last.jd_tdb + _COVERAGE_MARGIN_DAYS)
        ephemeris.require(span[0], dates.date_label(first.utc), calendar)
        ephemeris.require(span[1], dates.date_label(last.utc), calendar)
        ensure_nutation_tables()
        total = last.jd_tt - first.jd_tt
        chunk_start = first.jd_tt
        while chunk_start < last.jd_tt:
            chunk_end = min(last.jd_tt, chunk_start + _CHUNK_DAYS)
            rows = _search_chunk(ephemeris, chosen, twilight, latitude, longitude, elevation, chunk_start,
                                 chunk_end, span)
            for body, body_rows in zip(chosen, rows):
                for jd_tt, jd_ut1, kind, level, azimuth, altitude in body_rows:
                    transit = kind == 2
                    events.append(_new_event(RiseSetEvent, (body, _event_name(body, kind, level), utc_of(jd_tt, jd_ut1),
                                                            jd_tt, jd_ut1, None if transit else azimuth,
                                                            altitude if transit else None)))
            if progress is not None:
                progress.update((chunk_end - first.jd_tt) / total)
            chunk_start = chunk_end
    events.sort(key=lambda e: e.jd_tt)
    return events
