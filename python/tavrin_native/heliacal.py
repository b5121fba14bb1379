"""Heliacal phases of the bright stars at a site, by the arcus-visionis rule.

A rising or setting of a star counts as seen when, at the instant the star
stands on the apparent horizon (geometric altitude −0°34′: the star is
computed without refraction and the horizon lowered by its mean value), the
Sun is at least the arcus visionis below the horizon. The crossing is a
morning one when the Sun's altitude is increasing at that instant, an evening
one otherwise. Over the star's risings, and separately over its settings, in
time order:

- heliacal rising (morning first): a seen morning rising after a rising that
  was not seen: the star is back in the dawn after its time near the Sun;
- heliacal setting (evening last): a seen evening setting before a setting
  that is not: the star's last setting seen at dusk before it joins the Sun;
- acronychal rising (evening last rising): a seen evening rising before a
  rising that is not: the last time the star is seen rising at dusk;
- cosmic setting (morning first setting): a seen morning setting after a
  setting that was not: the first time the star is seen setting at dawn.

Each phase is the first one from the start within the span. A star that
never sets at the site (circumpolar) or never rises there has none of them.

The arcus visionis, the Sun's depression needed to see the star, comes from
the star's magnitude, a limiting magnitude and an extinction coefficient
(`_tavrin_native.arcus_visionis`).

Places: the star from the built-in table (proper motion and radial velocity
carried from J2000.0, seen from the geocentre) and the Sun from the
ephemeris (geometric), both with annual aberration and neither with light
time or deflection, taken to the true equator and equinox of date (IAU
2006/2000A) and turned with the apparent sidereal time of UT1 at the WGS-84
site. ΔT = TT − UT1 comes from the time layer at nodes a month apart, linear
between them.

The search is the native `find_heliacal_phases`: every rising and setting of
the span is first placed from the star's apparent place interpolated between
nodes eight days apart; the crossings whose Sun altitude lies near the
threshold, and those that decide a phase, are refined with the module's
Brent root finder on the star's full topocentric altitude, and the Sun's
altitude there comes from the same altitude code. Against skyfield's
risings and settings on the same horizon (apparent places without
deflection) the phases fall on the same crossing within a few milliseconds,
the Sun's altitude within 0.0001°."""

import math
from typing import NamedTuple

import _tavrin_native as native

from .ephemeris import borrowed_or_opened
from .calendar import CivilTime
from .formatting import TimeFormat
from .nutation_tables import ensure_nutation_tables
from .sites import LATITUDE, LONGITUDE, Range, signed_longitude
from .stars import star_named
from .timescale import SECONDS_PER_DAY, delta_t, instant, instant_from_tt, parse_date

# The star on the apparent horizon: geometric altitude −34′, the mean
# refraction there.
HORIZON_DEG = -34.0 / 60.0
PHASES = ("heliacal_rising", "heliacal_setting", "acronychal_rising", "cosmic_setting")
MAX_DAYS = 36600
# ΔT nodes: a month apart, ΔT's curvature leaves under a millisecond.
_DELTA_T_NODE_DAYS = 30.0
# The native scan reads the ephemeris from 1.5 days before the span to 1.5
# days after it; the coverage is checked with room to spare.
_COVERAGE_MARGIN_DAYS = 2.0

# Reasons for a phase that is None.
CIRCUMPOLAR = "circumpolar"
NEVER_RISES = "never rises"
NOT_IN_SPAN = "not within the span"


class HeliacalPhase(NamedTuple):
    """One phase: the instant the star crosses the apparent horizon."""
    utc: CivilTime  # UTC (Universal Time before 1972)
    jd_ut: float  # UT1 Julian day
    sun_altitude: float  # the Sun's geometric topocentric altitude then, degrees (at most -arcus_visionis)
    star_azimuth: float  # the star's azimuth then, degrees from north through east


class HeliacalEvents(NamedTuple):
    """The four phases of a star at a site; `reasons` says, for each phase
    that is None, why: "circumpolar", "never rises" or "not within the
    span"."""
    star: str
    latitude: float  # degrees, north positive
    longitude: float  # degrees east, in [-180, 180)
    arcus_visionis: float  # degrees
    heliacal_rising: HeliacalPhase | None
    heliacal_setting: HeliacalPhase | None
    acronychal_rising: HeliacalPhase | None
    cosmic_setting: HeliacalPhase | None
    reasons: dict[str, str]
    kernel: str  # name of the kernels, such as "DE440"
    kernel_paths: tuple[str, ...]


# The ranges of the inputs that set the search and the arcus visionis.
DAYS = Range(1, MAX_DAYS, f"a whole number from 1 to {MAX_DAYS}", integer=True)
LIMITING_MAGNITUDE = Range(-2.0, 8.0, "a magnitude from -2 to 8")
EXTINCTION = Range(0.0, 2.0, "from 0 to 2 magnitudes per airmass")


def check_inputs(latitude, longitude, days, limiting_magnitude, extinction, names=None) -> None:
    """Raises ValueError, naming the input (by `names`, a mapping from these
    parameter names to the caller's own, e.g. command-line options) and its
    range, for the first input out of range."""
    names = names or {}
    for key, value, limits in (("latitude", latitude, LATITUDE), ("longitude", longitude, LONGITUDE),
                               ("days", days, DAYS), ("limiting_magnitude", limiting_magnitude, LIMITING_MAGNITUDE),
                               ("extinction", extinction, EXTINCTION)):
        limits.check(names.get(key, key), value)


def _delta_t_nodes(first_tt: float, last_tt: float) -> tuple[list[float], list[float]]:
    """(UT1 Julian days, ΔT seconds) from the time layer, at most a month
    apart from TT `first_tt` to `last_tt`."""
    count = math.ceil((last_tt - first_tt) / _DELTA_T_NODE_DAYS) + 1
    step = (last_tt - first_tt) / (count - 1)
    epochs_ut, seconds = [], []
    for i in range(count):
        jd_tt = first_tt + i * step
        value = delta_t(jd_tt)
        epochs_ut.append(jd_tt - value / SECONDS_PER_DAY)
        seconds.append(value)
    return epochs_ut, seconds


def _phase(found) -> HeliacalPhase | None:
    if not found.is_found:
        return None
    return HeliacalPhase(instant_from_tt(found.jd_tt).utc, found.jd_ut, found.sun_altitude, found.star_azimuth)


def heliacal_events(star: str, latitude: float, longitude: float, start=None, days: int = 366,
                    limiting_magnitude: float = 6.5, extinction: float = 0.25, kernel=None,
                    calendar: str = "auto") -> HeliacalEvents:
    """The heliacal rising, heliacal setting, acronychal rising and cosmic
    setting of a star of the built-in table (name case-insensitive) at a site
    (geodetic latitude in [-90, 90], east longitude in [-180, 360) degrees),
    each the first from `start` (a moment as `instant` reads it, text in
    `calendar`; default now)
    within `days` days (1 to 36600). `limiting_magnitude` (-2 to 8) and
    `extinction` (0 to 2 magnitudes per airmass) set the arcus visionis.
    `kernel` is a kernel path or name, a list of them, an open `Ephemeris`
    or None for JPL DE440. Inputs out
    of range raise ValueError before any work."""
    bright = star_named(star)
    check_inputs(latitude, longitude, days, limiting_magnitude, extinction)
    longitude = signed_longitude(longitude)
    when = instant(parse_date(None) if start is None else start, calendar)
    dates = TimeFormat(calendar)
    arcus = native.arcus_visionis(bright.magnitude, limiting_magnitude, extinction)
    with borrowed_or_opened(kernel) as ephemeris:
        span = (when.jd_tdb - _COVERAGE_MARGIN_DAYS, when.jd_tdb + days + _COVERAGE_MARGIN_DAYS)
        ephemeris.require(span[0], dates.date_label(when.utc), calendar)
        ephemeris.require(span[1], f"{dates.date_label(when.utc)} + {days} days", calendar)
        ensure_nutation_tables()
        sun = native.TtToTdbEvaluator(ephemeris.geocentric("Sun", *span))
        earth = native.TtToTdbEvaluator(ephemeris.barycentric("Earth", *span))
        node_ut, node_seconds = _delta_t_nodes(when.jd_tt - _COVERAGE_MARGIN_DAYS,
                                               when.jd_tt + days + _COVERAGE_MARGIN_DAYS)
        found = native.find_heliacal_phases(bright.evaluator(), sun, earth, when.jd_ut1, when.jd_ut1 + days,
                                            latitude, longitude, arcus, HORIZON_DEG, node_ut, node_seconds)
    phases = {name: _phase(getattr(found, name)) for name in PHASES}
    why = {"circumpolar": CIRCUMPOLAR, "never_rises": NEVER_RISES}.get(found.horizon, NOT_IN_SPAN)
    reasons = {name: why for name, phase in phases.items() if phase is None}
    return HeliacalEvents(bright.name, float(latitude), longitude, arcus, **phases, reasons=reasons,
                          kernel=ephemeris.name, kernel_paths=tuple(ephemeris.paths))
