"""Civil dates and times in the Gregorian and Julian calendars, for years
-99999 to +99999 in astronomical numbering (year 0 is 1 BC, -500 is 501 BC).

A `CivilTime` is a day and the seconds since its midnight on the civil time
scale the package uses (UTC from 1972, Universal Time before); it belongs to
no calendar. A calendar only reads and writes it:

- "gregorian": the proleptic Gregorian calendar for every date, as Python's
  `datetime` and ISO 8601 count;
- "julian": the Julian calendar for every date;
- "auto" (the default): the Julian calendar before the reform of 1582
  (1582-10-04 Julian was followed by 1582-10-15 Gregorian), the Gregorian
  from then on, as astronomers and historians write dates. The ten dates
  1582-10-05 to 1582-10-14 do not exist in it.

Day numbers are Julian day numbers: the Julian date at noon of the civil day
(JD 0 is -4712-01-01 Julian at noon). The arithmetic is in integers, exact
for every year in range."""

import datetime as _dt
import math
import re
from typing import NamedTuple

CALENDARS = ("auto", "gregorian", "julian")
MIN_YEAR, MAX_YEAR = -99999, 99999
SECONDS_PER_DAY = 86400.0

# Day number of 1582-10-15, the first Gregorian date of the reform.
REFORM_DAY = 2299161

_DAYS_IN_MONTH = (31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31)
# Day number of 0001-01-01 (proleptic Gregorian), Python's ordinal 1.
_ORDINAL_OFFSET = 1721425


def check_calendar(calendar: str) -> str:
    """The calendar name, or ValueError listing the valid ones."""
    if calendar not in CALENDARS:
        raise ValueError(f"unknown calendar {calendar!r}: choose one of {', '.join(CALENDARS)}")
    return calendar


def _is_leap(year: int, calendar: str) -> bool:
    if calendar == "julian":
        return year % 4 == 0
    return year % 4 == 0 and (year % 100 != 0 or year % 400 == 0)


def days_in_month(year: int, month: int, calendar: str) -> int:
    return 29 if month == 2 and _is_leap(year, calendar) else _DAYS_IN_MONTH[month - 1]


def day_number(year: int, month: int, day: int, calendar: str) -> int:
    """Julian day number of a date in the "gregorian" or "julian" calendar.

    Counts whole 400-year (Gregorian) or 4-year (Julian) cycles with floor
    division, so negative years need no special case."""
    shifted = year - (1 if month <= 2 else 0)  # years counted from March
    march_month = (month + 9) % 12  # March is 0
    days_before_month = (153 * march_month + 2) // 5
    if calendar == "julian":
        return 365 * shifted + shifted // 4 + days_before_month + day + 1721117
    return 365 * shifted + shifted // 4 - shifted // 100 + shifted // 400 + days_before_month + day + 1721119


def date_of_day_number(number: int, calendar: str) -> tuple[int, int, int]:
    """(year, month, day) of a Julian day number in the "gregorian" or "julian" calendar."""
    if calendar == "julian":
        days = number - 1721118  # days since 0000-03-01 Julian (day number 1721118)
        cycles, rest = divmod(days, 1461)
        year_in_cycle = min(rest // 365, 3)
        year = 4 * cycles + year_in_cycle
        day_of_year = rest - 365 * year_in_cycle
    else:
        days = number - 1721120  # days since 0000-03-01 Gregorian (day number 1721120)
        eras, rest = divmod(days, 146097)
        year_of_era = (rest - rest // 1460 + rest // 36524 - rest // 146096) // 365
        year = 400 * eras + year_of_era
        day_of_year = rest - (365 * year_of_era + year_of_era // 4 - year_of_era // 100)
    march_month = (5 * day_of_year + 2) // 153
    day = day_of_year - (153 * march_month + 2) // 5 + 1
    month = march_month + 3 if march_month < 10 else march_month - 9
    return year + (1 if month <= 2 else 0), month, day


def calendar_at(number: int, calendar: str) -> str:
    """The calendar ("gregorian" or "julian") in which `calendar` writes the
    day of a day number: "auto" resolves by the reform."""
    check_calendar(calendar)
    if calendar == "auto":
        return "julian" if number < REFORM_DAY else "gregorian"
    return calendar


def checked_day_number(year: int, month: int, day: int, calendar: str) -> int:
    """The day number of a date, with ValueError for a date that does not
    exist in the calendar (month, day of month, year range, the reform gap)."""
    check_calendar(calendar)
    if not MIN_YEAR <= year <= MAX_YEAR:
        raise ValueError(f"year {year} is outside {MIN_YEAR} to +{MAX_YEAR}")
    if not 1 <= month <= 12:
        raise ValueError(f"month {month} does not exist")
    if calendar == "auto":
        if (1582, 10, 5) <= (year, month, day) <= (1582, 10, 14):
            raise ValueError(f"{year:04d}-{month:02d}-{day:02d} does not exist: the calendar reform "
                             "followed 1582-10-04 (Julian) with 1582-10-15 (Gregorian); "
                             "give the date in one calendar with --calendar julian or gregorian")
        kind = "julian" if (year, month, day) < (1582, 10, 5) else "gregorian"
    else:
        kind = calendar
    if not 1 <= day <= days_in_month(year, month, kind):
        raise ValueError(f"{format_year(year)}-{month:02d}-{day:02d} does not exist in the {kind} calendar")
    return day_number(year, month, day, kind)


def format_year(year: int) -> str:
    """ISO 8601 year: four digits from 0000 to 9999, else signed and expanded."""
    if 0 <= year <= 9999:
        return f"{year:04d}"
    return f"{'-' if year < 0 else '+'}{abs(year):04d}"


class CivilTime(NamedTuple):
    """A moment of the civil time scale: the Julian day number of its day and
    the seconds since that day's midnight (from 86400 during a leap second).
    Immutable and ordered by (day, seconds); a named tuple rather than a
    dataclass, whose module costs every command's start-up more than the
    rest of its imports.

    ``fields(calendar)`` reads it as year, month, day, hour, minute and
    second; ``to_datetime()`` gives an aware UTC datetime (proleptic
    Gregorian) where Python's datetime can hold it."""

    day: int
    seconds: float

    @classmethod
    def from_fields(cls, year: int, month: int, day: int, hour: int = 0, minute: int = 0, second: float = 0.0,
                    calendar: str = "auto") -> "CivilTime":
        """The moment of a date and time of day in a calendar; ValueError for
        a date or time that does not exist (a second of 60 is kept as given:
        whether a leap second happened is for the time layer to say)."""
        number = checked_day_number(year, month, day, calendar)
        if not (0 <= hour <= 23 and 0 <= minute <= 59 and 0.0 <= second < 61.0):
            raise ValueError(f"the time {hour:02d}:{minute:02d}:{second:02g} does not exist")
        return cls(number, hour * 3600.0 + minute * 60.0 + second)

    @classmethod
    def from_datetime(cls, moment: _dt.datetime) -> "CivilTime":
        """The moment of a datetime: aware ones are converted to UTC, naive
        ones are taken as UTC."""
        if moment.tzinfo is not None:
            moment = moment.astimezone(_dt.timezone.utc)
        seconds = moment.hour * 3600.0 + moment.minute * 60.0 + moment.second + moment.microsecond / 1e6
        return cls(moment.toordinal() + _ORDINAL_OFFSET, seconds)

    @classmethod
    def from_julian_day(cls, jd: float) -> "CivilTime":
        """The moment of a Julian date on the civil scale (to the microsecond)."""
        if not math.isfinite(jd):
            raise ValueError(f"Julian day {jd} is not finite")
        midnight = math.floor(jd - 0.5)
        # Rounded to the microsecond so that a whole second does not print
        # as the one before it.
        seconds = round((jd - 0.5 - midnight) * SECONDS_PER_DAY, 6)
        if seconds >= SECONDS_PER_DAY:
            midnight, seconds = midnight + 1, 0.0
        return cls(int(midnight) + 1, seconds)

    @property
    def julian_day(self) -> float:
        """The Julian date of this moment on the civil scale (a leap second
        reads as the first second of the next day)."""
        return (self.day - 0.5) + self.hours / 24.0

    @property
    def hours(self) -> float:
        """Hours since midnight, as the calendar functions of the module take them."""
        hour, minute, second = self.time_of_day()
        return hour + (minute + second / 60.0) / 60.0

    def time_of_day(self) -> tuple[int, int, float]:
        """(hour, minute, second); the second reaches 60 in a leap second."""
        if self.seconds >= SECONDS_PER_DAY - 1.0:
            return 23, 59, self.seconds - (SECONDS_PER_DAY - 60.0)
        hour = int(self.seconds // 3600.0)
        minute = int((self.seconds - 3600.0 * hour) // 60.0)
        return hour, minute, self.seconds - 3600.0 * hour - 60.0 * minute

    def date(self, calendar: str = "auto") -> tuple[int, int, int]:
        """(year, month, day) in a calendar."""
        return date_of_day_number(self.day, calendar_at(self.day, calendar))

    def fields(self, calendar: str = "auto") -> tuple[int, int, int, int, int, float]:
        """(year, month, day, hour, minute, second) in a calendar."""
        return (*self.date(calendar), *self.time_of_day())

    def date_text(self, calendar: str = "auto") -> str:
        """The date alone in ISO 8601 in a calendar, e.g. "-0500-03-01"."""
        year, month, day = self.date(calendar)
        return f"{format_year(year)}-{month:02d}-{day:02d}"

    def is_julian(self, calendar: str = "auto") -> bool:
        """Whether `calendar` writes this moment's date in the Julian calendar."""
        return calendar_at(self.day, calendar) == "julian"

    def plus_seconds(self, seconds: float) -> "CivilTime":
        """The moment a number of seconds later on a scale without leap seconds."""
        total = self.seconds + seconds
        days = math.floor(total / SECONDS_PER_DAY)
        return CivilTime(self.day + int(days), total - days * SECONDS_PER_DAY)

    def plus_days(self, days: float) -> "CivilTime":
        return self.plus_seconds(days * SECONDS_PER_DAY)

    def to_datetime(self) -> _dt.datetime:
        """An aware UTC datetime (proleptic Gregorian); ValueError outside
        years 1 to 9999. A leap second becomes its last representable
        microsecond, 23:59:59.999999."""
        ordinal = self.day - _ORDINAL_OFFSET
        if not 1 <= ordinal <= _dt.date.max.toordinal():
            year = self.date("gregorian")[0]
            raise ValueError(f"year {format_year(year)} cannot be held by a Python datetime (years 1 to 9999)")
        seconds = min(self.seconds, SECONDS_PER_DAY - 1e-6)
        midnight = _dt.datetime.combine(_dt.date.fromordinal(ordinal), _dt.time(), _dt.timezone.utc)
        return midnight + _dt.timedelta(microseconds=round(seconds * 1e6))

    def isoformat(self, calendar: str = "auto", digits: int = 3, suffix: str = "Z") -> str:
        """ISO 8601 text in a calendar, e.g. "-0500-03-01T12:00:00.000Z",
        the seconds rounded to `digits` decimals (0 for whole seconds)."""
        moment = self._rounded(digits)
        year, month, day, hour, minute, second = moment.fields(calendar)
        width = 3 + digits if digits else 2
        text = f"{second:0{width}.{digits}f}"
        return f"{format_year(year)}-{month:02d}-{day:02d}T{hour:02d}:{minute:02d}:{text}{suffix}"

    def _rounded(self, digits: int) -> "CivilTime":
        """This moment rounded to `digits` decimals of the second, carrying
        into the next day where it rounds up to the day's end (which comes a
        second later in a leap second)."""
        seconds = round(self.seconds, digits)
        day_end = SECONDS_PER_DAY + (1.0 if self.seconds >= SECONDS_PER_DAY else 0.0)
        if seconds >= day_end:
            return CivilTime(self.day + 1, 0.0)
        return CivilTime(self.day, seconds)

    def __str__(self) -> str:
        return self.isoformat()


_ISO = re.compile(
    r"(?P<year>[+-]?\d{4,6})-(?P<month>\d{2})-(?P<day>\d{2})"
    r"(?:[T ](?P<hour>\d{2})(?::(?P<minute>\d{2})(?::(?P<second>\d{2})(?:[.,](?P<fraction>\d+))?)?)?)?"
    r"(?P<zone>Z|[+-]\d{2}(?::?\d{2})?)?")


class ParsedDate:
    """An ISO 8601 date and time as written: the fields, the calendar they
    are in (resolved), and the UTC offset given (None when none was)."""

    __slots__ = ("year", "month", "day", "hour", "minute", "second", "offset")

    def __init__(self, year, month, day, hour, minute, second, offset):
        self.year, self.month, self.day = year, month, day
        self.hour, self.minute, self.second = hour, minute, second
        self.offset = offset


def parse_iso(text: str) -> ParsedDate | None:
    """The fields of an ISO 8601 date with an optional time and offset, or
    None when the text is not one. Years may carry a sign and up to six
    digits (astronomical numbering); other forms Python's datetime reads
    (such as 20240320 or week dates) are accepted within years 1 to 9999."""
    match = _ISO.fullmatch(text)
    if match is None:
        try:
            moment = _dt.datetime.fromisoformat(text)
        except ValueError:
            return None
        offset = moment.utcoffset()
        second = moment.second + moment.microsecond / 1e6
        return ParsedDate(moment.year, moment.month, moment.day, moment.hour, moment.minute, second,
                          None if offset is None else offset.total_seconds())
    g = match.groupdict()
    second = float(g["second"] or 0) + (float("0." + g["fraction"]) if g["fraction"] else 0.0)
    offset = None
    if g["zone"] == "Z":
        offset = 0.0
    elif g["zone"]:
        zone = g["zone"].replace(":", "")
        offset = (1 if zone[0] == "+" else -1) * (int(zone[1:3]) * 3600 + int(zone[3:5] or 0) * 60)
    return ParsedDate(int(g["year"]), int(g["month"]), int(g["day"]), int(g["hour"] or 0), int(g["minute"] or 0),
                      second, offset)
