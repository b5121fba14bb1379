"""Time zones for reading and writing civil times: IANA zones through
`zoneinfo` (with the `tzdata` package where the system has no zone data).

Zone rules only exist for the years Python's datetime holds (1 to 9999);
outside them the zone's offset at the nearest of those years is used."""

import datetime as _dt
import functools

from .calendar import CivilTime

_FIRST = _dt.datetime(1, 1, 2)
_LAST = _dt.datetime(9999, 12, 30)


@functools.lru_cache(maxsize=32)
def _zone_named(name: str) -> _dt.tzinfo:
    # Imported only when a zone is named: most runs print UTC.
    import zoneinfo

    try:
        return zoneinfo.ZoneInfo(name)
    except (zoneinfo.ZoneInfoNotFoundError, ValueError):
        raise ValueError(f"unknown time zone {name!r}: expected an IANA name such as Europe/London, "
                         "America/New_York or UTC") from None


def time_zone(tz) -> _dt.tzinfo | None:
    """A tzinfo from an IANA zone name or a tzinfo; None (UTC) for None,
    "UTC" and "Z"."""
    if tz is None or (isinstance(tz, str) and tz.strip().upper() in ("UTC", "Z")):
        return None
    if isinstance(tz, _dt.tzinfo):
        return tz
    if isinstance(tz, str):
        return _zone_named(tz.strip())
    raise TypeError(f"a time zone is an IANA name or a tzinfo, not {type(tz).__name__}")


def zone_name(zone: _dt.tzinfo | None) -> str:
    """The name a table shows for a zone."""
    if zone is None:
        return "UTC"
    return getattr(zone, "key", None) or str(zone)


def _naive(moment: CivilTime) -> _dt.datetime:
    try:
        return moment.to_datetime().replace(tzinfo=None)
    except ValueError:
        return _FIRST if moment.day < CivilTime.from_datetime(_FIRST).day else _LAST


def offset_of_local_time(local: CivilTime, zone: _dt.tzinfo | None) -> float:
    """UTC offset in seconds of a zone for a local reading of the clock (the
    first of two readings that repeat when clocks go back)."""
    if zone is None:
        return 0.0
    offset = _naive(local).replace(tzinfo=zone).utcoffset()
    return 0.0 if offset is None else offset.total_seconds()


def offset_at(utc: CivilTime, zone: _dt.tzinfo | None) -> float:
    """UTC offset in seconds of a zone at a UTC moment."""
    if zone is None:
        return 0.0
    moment = _naive(utc).replace(tzinfo=_dt.timezone.utc)
    offset = moment.astimezone(zone).utcoffset()
    return 0.0 if offset is None else offset.total_seconds()
