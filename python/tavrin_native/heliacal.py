"""Heliacal rising and setting of the bright stars at a site.

The first morning on which a star is seen again in the dawn twilight after
its time near the Sun (heliacal rising), and the last morning on which it is
still seen at dawn before it is lost (heliacal setting), from the native
searches with the Sun from the ephemeris (annual aberration included), the
star from the built-in table, and the arcus visionis from the star's
magnitude. ΔT comes from the time layer at both ends of the span and drifts
linearly between them."""

from typing import NamedTuple

import _tavrin_native as native

from .ephemeris import borrowed_or_opened
from .formatting import date_label
from .nutation_tables import ensure_nutation_tables
from .stars import star_named
from .calendar import CivilTime
from .timescale import SECONDS_PER_DAY, civil_time, instant, instant_from_tt, parse_date


class HeliacalMorning(NamedTuple):
    utc: CivilTime  # the Sun at -arcus_visionis on that morning
    jd_ut: float  # the same instant as a UT1 Julian day
    elongation: float  # degrees from the Sun at local noon, negative west
    star_altitude: float  # geometric topocentric altitude at that instant, degrees
    day_offset: int  # local days from the one holding the start


class HeliacalEvents(NamedTuple):
    star: str
    latitude: float  # degrees, north positive
    longitude: float  # degrees, east positive
    arcus_visionis: float  # degrees
    rising: HeliacalMorning | None
    setting: HeliacalMorning | None


class TimeScale(NamedTuple):
    """UT1 Julian day of the start, ΔT there (seconds) and its drift
    (seconds per day), as the native searches take them."""
    jd_start: float
    delta_t: float
    delta_t_rate: float

    def delta_t_at(self, jd_ut: float) -> float:
        return self.delta_t + self.delta_t_rate * (jd_ut - self.jd_start)


def time_scale(start, days: int) -> TimeScale:
    """ΔT = TT - UT1 at the start (a moment as `instant` reads it) and at the
    end of a span of `days` days."""
    start = civil_time(start)
    first = instant(start)
    last = instant(start.plus_days(days))
    delta_first = (first.jd_tt - first.jd_ut1) * SECONDS_PER_DAY
    delta_last = (last.jd_tt - last.jd_ut1) * SECONDS_PER_DAY
    return TimeScale(first.jd_ut1, delta_first, (delta_last - delta_first) / (last.jd_ut1 - first.jd_ut1))


def _morning(event, scale: TimeScale) -> HeliacalMorning | None:
    if not event.is_found:
        return None
    utc = instant_from_tt(event.jd_ut + scale.delta_t_at(event.jd_ut) / SECONDS_PER_DAY).utc
    return HeliacalMorning(utc, event.jd_ut, event.elongation, event.star_altitude, event.day_offset)


def heliacal_events(star: str, latitude: float, longitude: float, start=None,
                    days: int = 366, limiting_magnitude: float = 6.5, extinction: float = 0.25,
                    kernel=None) -> HeliacalEvents:
    """The first heliacal rising and the heliacal setting of a star of the
    built-in table (name case-insensitive) at a site (geodetic degrees, east
    longitude positive), each searched over `days` local days from `start`
    (an aware datetime, default now); None where a search finds nothing.
    `kernel` is a path, an open `Ephemeris` or None for JPL DE421."""
    bright = star_named(star)
    if not -90.0 <= latitude <= 90.0:
        raise ValueError(f"latitude {latitude} is outside -90 to 90 degrees")
    if not -180.0 <= longitude <= 180.0:
        raise ValueError(f"longitude {longitude} is outside -180 to 180 degrees")
    if days < 1:
        raise ValueError(f"the number of days must be positive, not {days}")
    start = civil_time(start) if start is not None else parse_date(None)
    with borrowed_or_opened(kernel) as ephemeris:
        # The searches look at the day before the start and up to a day past
        # the end; the refusal names the span as the user gave it.
        span = (instant(start.plus_days(-2)).jd_tdb, instant(start.plus_days(days + 2)).jd_tdb)
        ephemeris.require(span[0], date_label(start))
        ephemeris.require(span[1], f"{date_label(start)} + {days} days")
        scale = time_scale(start, days)
        ensure_nutation_tables()
        sun = native.TtToTdbEvaluator(ephemeris.geocentric("Sun", *span))
        earth = native.TtToTdbEvaluator(ephemeris.barycentric("Earth", *span))
        star_eval = bright.evaluator()
        arcus = native.arcus_visionis(bright.magnitude, limiting_magnitude, extinction)
        # Both searches ask for the nutation of the same local noons.
        cache = native.NutationEpochCache()
        common = dict(star_eval=star_eval, sun_eval=sun, jd_start=scale.jd_start, lat=latitude, lon=longitude,
                      arcus_visionis_val=arcus, search_days=days, delta_t=scale.delta_t, earth_eval=earth,
                      delta_t_rate_seconds_per_day=scale.delta_t_rate, nutation_cache=cache)
        rising = native.search_heliacal_rising(**common)
        setting = native.search_heliacal_setting(**common)
    return HeliacalEvents(bright.name, latitude, longitude, arcus, _morning(rising, scale), _morning(setting, scale))
