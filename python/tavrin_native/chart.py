"""A chart of one moment and place: the apparent positions of the Sun, Moon
and planets, the angles (ascendant, MC, vertex, east point), the twelve house
cusps of one house system and the house of each body.

Longitudes are in the true ecliptic and equinox of date. The Earth's rotation
(local sidereal time, hence the angles and cusps) follows UT1; the nutation,
obliquity and positions follow TT and TDB, all from the package's time layer."""

import math
from typing import NamedTuple

import _tavrin_native as native

from .calendar import CivilTime
from .nutation_tables import ensure_nutation_tables
from .positions import PlanetaryPositions
from .timescale import instant

HOUSE_SYSTEMS = {"P": "Placidus", "K": "Koch", "O": "Porphyry", "R": "Regiomontanus", "C": "Campanus",
                 "E": "Equal", "W": "Whole sign", "B": "Alcabitius", "M": "Morinus", "X": "Meridian",
                 "T": "Polich-Page", "V": "Vehlow equal", "D": "Equal from the MC", "S": "Sripati"}

_PLACIDUS_UNDEFINED = "placidus semi-arc event out of domain"


class Angles(NamedTuple):
    asc: float  # ecliptic longitudes, degrees in [0, 360)
    mc: float
    vertex: float
    east_point: float  # of the equator point rising due east
    armc: float  # local apparent sidereal time, degrees
    obliquity: float  # true obliquity of date, degrees


class Placement(NamedTuple):
    body: str
    longitude: float  # degrees in [0, 360)
    latitude: float  # degrees
    distance_km: float
    speed: float  # degrees of longitude per day
    retrograde: bool
    house: int  # 1 to 12


class Chart(NamedTuple):
    utc: CivilTime
    jd_ut: float  # UT1 Julian day of the sidereal time
    jd_tt: float
    latitude: float  # degrees, north positive
    longitude: float  # degrees, east positive
    house_system: str  # one-letter code, a key of HOUSE_SYSTEMS
    angles: Angles
    cusps: tuple[float, ...]  # twelve longitudes, cusp 1 first
    bodies: tuple[Placement, ...]
    kernel: str  # name of the kernels of the positions, such as "DE440"
    kernel_paths: tuple[str, ...]


def house_of(longitude: float, cusps) -> int:
    """The house (1 to 12) whose arc from its cusp forward to the next cusp
    holds the longitude."""
    for k in range(12):
        start, end = cusps[k], cusps[(k + 1) % 12]
        if (longitude - start) % 360.0 < (end - start) % 360.0:
            return k + 1
    raise ValueError(f"no house holds longitude {longitude}: the cusps do not advance around the ecliptic")


def _check_place(latitude: float, longitude: float) -> None:
    if not (math.isfinite(latitude) and -90.0 <= latitude <= 90.0):
        raise ValueError(f"latitude {latitude} is not between -90 and 90 degrees")
    if not (math.isfinite(longitude) and -180.0 <= longitude <= 180.0):
        raise ValueError(f"longitude {longitude} is not between -180 and 180 degrees (east positive)")


_OTHER_SYSTEMS = "choose another house system, such as Porphyry (O), Equal (E) or Whole sign (W)"


def house_system_code(house_system: str) -> str:
    """The one-letter code of a house system given in any case; ValueError
    listing the codes for an unknown one."""
    code = house_system.strip().upper() if isinstance(house_system, str) else house_system
    if code not in HOUSE_SYSTEMS:
        raise ValueError(f"unknown house system {house_system!r}: use one of "
                         f"{', '.join(f'{c} ({name})' for c, name in HOUSE_SYSTEMS.items())}")
    return code


def _cusps(angles: Angles, latitude: float, house_system: str) -> tuple[float, ...]:
    # Koch divides the diurnal semi-arc of the MC degree; beyond the polar
    # circles (latitude 90 degrees less the obliquity) some ecliptic degrees
    # never rise or set and the division fails: the native function clamps
    # the semi-arc and returns cusps that coincide or run backwards.
    if house_system == "K" and abs(latitude) >= 90.0 - angles.obliquity:
        raise ValueError(
            f"Koch houses are undefined at latitude {latitude:g}: some ecliptic degrees there never rise or set "
            f"(beyond {90.0 - angles.obliquity:.2f} degrees, 90 less the obliquity); {_OTHER_SYSTEMS}")
    try:
        return tuple(native.calculate_houses_cusps(angles.armc, angles.obliquity, latitude, angles.asc, angles.mc,
                                                   house_system))
    except ValueError as exc:
        if str(exc) != _PLACIDUS_UNDEFINED:
            raise
        raise ValueError(
            f"Placidus houses are undefined at latitude {latitude:g}: some ecliptic degrees there never rise or set "
            f"({_PLACIDUS_UNDEFINED}); {_OTHER_SYSTEMS}") from None


def calculate_chart(moment, latitude: float, longitude: float, house_system: str = "P", kernel=None,
                    calendar: str = "auto") -> Chart:
    """The chart at a moment (as `instant` reads it, text in `calendar`) for
    a place (degrees, north and east positive), under one house system (a
    key of HOUSE_SYSTEMS, any case). `kernel` is a kernel path or name, a
    list of them, or an open `Ephemeris` (default: JPL DE440). Raises
    ValueError for a place or a date the ephemeris does not cover, and where
    the house system is undefined (Placidus and Koch at polar latitudes),
    before the kernels are read."""
    house_system = house_system_code(house_system)
    _check_place(latitude, longitude)
    when = instant(moment, calendar)
    ensure_nutation_tables()
    armc, obliquity, _dpsi, mc, asc, vertex, east_point = native.reduce_local_angles(
        when.jd_ut1, when.jd_tt, latitude, longitude)
    angles = Angles(asc, mc, vertex, east_point, armc, obliquity)
    cusps = _cusps(angles, latitude, house_system)
    with PlanetaryPositions(kernel, calendar) as ephemeris:
        positions = ephemeris.at(when)
    bodies = tuple(Placement(p.body, p.longitude, p.latitude, p.distance_km, p.speed, p.retrograde,
                             house_of(p.longitude, cusps)) for p in positions)
    return Chart(when.utc, when.jd_ut1, when.jd_tt, latitude, longitude, house_system, angles, cusps, bodies,
                 ephemeris.ephemeris.name, tuple(ephemeris.ephemeris.paths))
