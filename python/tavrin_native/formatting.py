"""Text forms shared by the commands: zodiac signs, degrees and minutes, UTC."""

import datetime as _dt

from .timescale import UTC_START

SIGNS = ("Aries", "Taurus", "Gemini", "Cancer", "Leo", "Virgo", "Libra", "Scorpio", "Sagittarius", "Capricorn",
         "Aquarius", "Pisces")
KM_PER_AU = 149597870.7


def zodiac(longitude: float) -> tuple[str, float]:
    """Sign and degrees within it of an ecliptic longitude."""
    index = int(longitude // 30.0) % 12
    return SIGNS[index], longitude - 30.0 * index


def degrees_minutes(value: float) -> str:
    """Unsigned degrees and whole minutes, rounded to the minute."""
    minutes = round(abs(value) * 60.0)
    return f"{minutes // 60}\u00b0{minutes % 60:02d}'"


def signed_degrees_minutes(value: float) -> str:
    """Degrees and whole minutes with a sign, "+" when they round to zero."""
    return ("-" if value < 0 and round(abs(value) * 60) else "+") + degrees_minutes(value)


def site(latitude: float, longitude: float) -> str:
    """A place as degrees and minutes with N or S and E or W."""
    return (f"{degrees_minutes(latitude)} {'S' if latitude < 0 else 'N'}, "
            f"{degrees_minutes(longitude)} {'W' if longitude < 0 else 'E'}")


def sign_degrees_minutes(longitude: float) -> str:
    """An ecliptic longitude as degrees and minutes within its sign, e.g.
    " 9°05' Taurus"; rounding to the minute may carry into the next sign."""
    sign, within = zodiac(longitude % 360.0)
    minutes = round(within * 60.0)
    if minutes == 30 * 60:
        sign, minutes = SIGNS[(SIGNS.index(sign) + 1) % 12], 0
    return f"{minutes // 60:2d}\u00b0{minutes % 60:02d}' {sign}"


def utc_iso(moment: _dt.datetime) -> str:
    """An aware datetime as "YYYY-MM-DDTHH:MM:SS.sssZ" (UTC, milliseconds)."""
    moment = moment.astimezone(_dt.timezone.utc)
    # Round to the millisecond, carrying into the seconds when needed.
    rounded = moment + _dt.timedelta(microseconds=500)
    rounded = rounded.replace(microsecond=(rounded.microsecond // 1000) * 1000)
    return rounded.strftime("%Y-%m-%dT%H:%M:%S.") + f"{rounded.microsecond // 1000:03d}Z"


def utc_table(moment: _dt.datetime) -> str:
    """An aware datetime as "YYYY-MM-DD HH:MM:SS" UTC for tables (rounded to the second)."""
    moment = moment.astimezone(_dt.timezone.utc) + _dt.timedelta(microseconds=500000)
    return moment.strftime("%Y-%m-%d %H:%M:%S")


def time_label(moment: _dt.datetime) -> str:
    """An instant for table titles: to the second, named UTC from 1972 on and
    UT (Universal Time) before, as the time layer reads it."""
    return f"{utc_table(moment)} {'UTC' if moment >= UTC_START else 'UT'}"


def date_label(moment: _dt.datetime) -> str:
    """A date as a person gave it: the day alone at midnight, else with the time."""
    moment = moment.astimezone(_dt.timezone.utc)
    if (moment.hour, moment.minute, moment.second, moment.microsecond) == (0, 0, 0, 0):
        return f"{moment:%Y-%m-%d}"
    return f"{moment:%Y-%m-%d %H:%M:%S} UTC"
