"""Text forms shared by the commands: zodiac signs, degrees and minutes, and
instants in a calendar and a time zone."""

import math

from .calendar import SECONDS_PER_DAY, CivilTime, check_calendar
from .timescale import UTC_START
from .zones import offset_at, time_zone, zone_name

SIGNS = ("Aries", "Taurus", "Gemini", "Cancer", "Leo", "Virgo", "Libra", "Scorpio", "Sagittarius", "Capricorn",
         "Aquarius", "Pisces")
KM_PER_AU = 149597870.7

# Marks a date written in the Julian calendar in tables.
JULIAN_MARK = " (J)"


def zodiac(longitude: float) -> tuple[str, float]:
    """Sign and degrees within it of an ecliptic longitude."""
    index = int(longitude // 30.0) % 12
    return SIGNS[index], longitude - 30.0 * index


# Whether tables write angles to the second ("--dms") rather than to the
# minute: one switch for the whole program, set by the commands from their
# options (`set_seconds`) and read by every angle written below.
_seconds = False


def set_seconds(on: bool) -> None:
    """Angles in tables to the second (True) or to the minute (False, the default)."""
    global _seconds
    _seconds = bool(on)


def _units() -> int:
    """Units of the last place written, per degree: 60 (minutes) or 3600 (seconds)."""
    return 3600 if _seconds else 60


def _text(units: int) -> str:
    """Whole degrees and minutes (and seconds) of a count of the last place."""
    if _seconds:
        minutes, seconds = divmod(units, 60)
        return f"{minutes // 60}\u00b0{minutes % 60:02d}'{seconds:02d}\""
    return f"{units // 60}\u00b0{units % 60:02d}'"


def degrees_minutes(value: float) -> str:
    """Unsigned degrees and whole minutes, rounded to the minute (to the
    whole second, with degrees, minutes and seconds, under `set_seconds`)."""
    return _text(round(abs(value) * _units()))


def signed_degrees_minutes(value: float) -> str:
    """Degrees and minutes (or seconds) with a sign, "+" when they round to zero."""
    return ("-" if value < 0 and round(abs(value) * _units()) else "+") + degrees_minutes(value)


def site(latitude: float, longitude: float) -> str:
    """A place as degrees and minutes with N or S and E or W."""
    return (f"{degrees_minutes(latitude)} {'S' if latitude < 0 else 'N'}, "
            f"{degrees_minutes(longitude)} {'W' if longitude < 0 else 'E'}")


def sign_degrees_minutes(longitude: float, sign: str | None = None) -> str:
    """An ecliptic longitude as degrees and minutes (or seconds) within its
    sign, e.g. " 9°05' Taurus"; rounding may carry into the next sign.

    With `sign` (the sign a body enters at an ingress, whose longitude lies
    on the boundary) the longitude is written within that sign, from 0°00'
    to its last minute (or second) before 30°: a sign entered backwards
    reads 29°59' and never as 0°00' of the sign left."""
    per_sign = 30 * _units()
    if sign is None:
        sign, within = zodiac(longitude % 360.0)
        units = round(within * _units())
        if units == per_sign:
            sign, units = SIGNS[(SIGNS.index(sign) + 1) % 12], 0
    else:
        within = _wrap_about_sign(longitude - 30.0 * SIGNS.index(sign))
        units = min(max(round(within * _units()), 0), per_sign - 1)
    text = _text(units)
    return f"{text:>{len(_text(per_sign - 1))}} {sign}"


def _wrap_about_sign(degrees: float) -> float:
    """Degrees from the start of a sign, reduced into [-165, 195)."""
    return (degrees + 165.0) % 360.0 - 165.0


def longitude_width() -> int:
    """Width of the longest `sign_degrees_minutes` text, for table columns."""
    return len(sign_degrees_minutes(0.0, "Sagittarius"))


def angle_width(largest: float) -> int:
    """Width of the text of angles up to `largest` in magnitude, signed when
    `largest` is negative, for table columns."""
    return len(signed_degrees_minutes(largest) if largest < 0 else degrees_minutes(largest))


class TimeFormat:
    """How instants are written: in a calendar ("auto", "gregorian" or
    "julian"; see `tavrin_native.calendar`) and a time zone (None for UTC, an
    IANA name or a tzinfo). Moments are `CivilTime`s in UTC."""

    def __init__(self, calendar: str = "auto", tz=None) -> None:
        self.calendar = check_calendar(calendar)
        self.zone = time_zone(tz)

    def _local(self, moment: CivilTime) -> tuple[CivilTime, float]:
        offset = offset_at(moment, self.zone)
        return (moment.plus_seconds(offset) if offset and moment.seconds < SECONDS_PER_DAY else moment), offset

    def is_julian(self, moment: CivilTime) -> bool:
        return self._local(moment)[0].is_julian(self.calendar)

    def iso(self, moment: CivilTime) -> str:
        """ISO 8601 to the millisecond: "2024-03-20T03:06:00.000Z", or with
        the zone's offset, "2024-03-20T04:06:00.000+01:00"."""
        local, offset = self._local(moment)
        if self.zone is None:
            return local.isoformat(self.calendar, 3, "Z")
        sign = "-" if offset < 0 else "+"
        minutes = round(abs(offset) / 60.0)
        return local.isoformat(self.calendar, 3, f"{sign}{minutes // 60:02d}:{minutes % 60:02d}")

    def json_times(self, moment: CivilTime) -> dict:
        """The JSON keys of an instant: "utc" (ISO 8601, UTC, in this
        calendar) and, when a zone is set, "local" (with the zone's offset)."""
        times = {"utc": moment.isoformat(self.calendar, 3, "Z") if self.zone is not None else self.iso(moment)}
        if self.zone is not None:
            times["local"] = self.iso(moment)
        return times

    def table(self, moment: CivilTime) -> str:
        """"YYYY-MM-DD HH:MM:SS" rounded to the second, marked " (J)" in the
        Julian calendar."""
        local = self._local(moment)[0]
        text = local.isoformat(self.calendar, 0, "").replace("T", " ")
        return text + (JULIAN_MARK if local._rounded(0).is_julian(self.calendar) else "")

    def table_minute(self, moment: CivilTime) -> str:
        """"YYYY-MM-DD HH:MM" rounded to the minute, for times known to a
        few seconds; marked " (J)" in the Julian calendar. A leap second
        rounds with the minute it ends."""
        local = self._local(moment)[0]
        minutes = round(min(local.seconds, SECONDS_PER_DAY) / 60.0)
        rounded = CivilTime(local.day, 60.0 * minutes) if minutes < 1440 else CivilTime(local.day + 1, 0.0)
        text = rounded.isoformat(self.calendar, 0, "").replace("T", " ")[:-3]
        return text + (JULIAN_MARK if rounded.is_julian(self.calendar) else "")

    def scale(self, moment: CivilTime) -> str:
        """The name of the time of a moment: the zone's, UTC from 1972, UT
        (Universal Time) before."""
        if self.zone is not None:
            return zone_name(self.zone)
        return "UTC" if moment >= UTC_START else "UT"

    def scale_name(self) -> str:
        """The name of the times written, for titles."""
        return zone_name(self.zone) if self.zone is not None else "UTC (Universal Time before 1972)"

    def label(self, moment: CivilTime) -> str:
        """An instant for titles: to the second with the name of its time."""
        return f"{self.table(moment)} {self.scale(moment)}"

    def date_label(self, moment: CivilTime) -> str:
        """A date as a person gave it: the day alone at midnight, else with
        the time and its name."""
        local = self._local(moment)[0]
        if local.seconds == 0.0:
            return self._date(local)
        return self.label(moment)

    def day(self, jd: float) -> str:
        """The calendar date of a Julian day, as the span of a kernel is given."""
        if not math.isfinite(jd):
            return str(jd)
        return self._date(CivilTime.from_julian_day(jd))

    def check_span(self, first, last) -> None:
        """Raises ValueError unless the instant `last` comes after `first`,
        naming both as this format writes them."""
        if not first.jd_tt < last.jd_tt:
            raise ValueError(f"the end {self.date_label(last.utc)} must come after the start "
                             f"{self.date_label(first.utc)}")

    def _date(self, moment: CivilTime) -> str:
        return moment.date_text(self.calendar) + (JULIAN_MARK if moment.is_julian(self.calendar) else "")


UTC_FORMAT = TimeFormat()


def utc_iso(moment: CivilTime) -> str:
    """ISO 8601 in UTC to the millisecond in the "auto" calendar."""
    return UTC_FORMAT.iso(moment)


def utc_table(moment: CivilTime) -> str:
    """"YYYY-MM-DD HH:MM:SS" in UTC in the "auto" calendar."""
    return UTC_FORMAT.table(moment)


def time_label(moment: CivilTime) -> str:
    """A UTC instant for titles, named UTC from 1972 and UT before."""
    return UTC_FORMAT.label(moment)


def date_label(moment: CivilTime) -> str:
    """A date as a person gave it, in UTC and the "auto" calendar."""
    return UTC_FORMAT.date_label(moment)
