"""A chart of one moment and place: the apparent positions of the Sun, Moon
and planets (and, on request, the Moon's nodes and apogees), the angles
(ascendant, MC, vertex, east point), the twelve house cusps of one house
system, the house of each body and the aspects between the bodies.

Longitudes are in the true ecliptic and equinox of date, or sidereal: then
the positions, angles and cusps all subtract the ayanamsa of date (whole
sign houses start at the sidereal sign of the sidereal ascendant). The Earth's rotation
(local sidereal time, hence the angles and cusps) follows UT1; the nutation,
obliquity and positions follow TT and TDB, all from the package's time layer."""

import math
from typing import NamedTuple

import _tavrin_native as native

from .aspects import Aspect, aspect_orbs, find_aspects
from .calendar import CivilTime
from .ephemeris import borrowed_or_opened
from .nutation_tables import ensure_nutation_tables
from .positions import PlanetaryPositions
from .sites import check_site, signed_longitude
from .timescale import instant
from .zodiac import BODIES, Ayanamsa, canonical_body, check_zodiac

HOUSE_SYSTEMS = {"P": "Placidus", "K": "Koch", "O": "Porphyry", "R": "Regiomontanus", "C": "Campanus",
                 "E": "Equal", "W": "Whole sign", "B": "Alcabitius", "M": "Morinus", "X": "Meridian",
                 "T": "Polich-Page", "V": "Vehlow equal", "D": "Equal from the MC", "S": "Sripati"}

_PLACIDUS_UNDEFINED = "placidus semi-arc event out of domain"

# Systems whose cusps follow from the ascendant and MC alone: in a sidereal
# chart they are drawn from the sidereal angles (whole signs are sidereal signs).
_FROM_ANGLES = frozenset("OEWVDS")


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
    zodiac: str = "tropical"  # or "sidereal": longitudes, angles and cusps less the ayanamsa
    ayanamsa: Ayanamsa | None = None  # of a sidereal chart
    aspects: tuple[Aspect, ...] = ()

    def to_svg(self) -> str:
        """The chart wheel as a standalone SVG document (see `wheel`)."""
        from .wheel import chart_svg

        return chart_svg(self)


def house_of(longitude: float, cusps) -> int:
    """The house (1 to 12) whose arc from its cusp forward to the next cusp
    holds the longitude."""
    for k in range(12):
        start, end = cusps[k], cusps[(k + 1) % 12]
        if (longitude - start) % 360.0 < (end - start) % 360.0:
            return k + 1
    raise ValueError(f"no house holds longitude {longitude}: the cusps do not advance around the ecliptic")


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


def _sidereal(angles: Angles, cusps: tuple[float, ...], latitude: float, house_system: str,
              ayanamsa: float) -> tuple[Angles, tuple[float, ...]]:
    """Angles and cusps of a tropical chart carried to the sidereal zodiac."""
    sidereal = angles._replace(**{key: (getattr(angles, key) - ayanamsa) % 360.0
                                  for key in ("asc", "mc", "vertex", "east_point")})
    if house_system in _FROM_ANGLES:
        return sidereal, _cusps(sidereal, latitude, house_system)
    return sidereal, tuple((cusp - ayanamsa) % 360.0 for cusp in cusps)


def calculate_chart(moment, latitude: float, longitude: float, house_system: str = "P", kernel=None,
                    calendar: str = "auto", bodies=None, zodiac: str = "tropical", ayanamsa: str | None = None,
                    orbs: dict[str, float] | None = None, minor_aspects: bool = False) -> Chart:
    """The chart at a moment (as `instant` reads it, text in `calendar`) for
    a place (degrees, north and east positive), under one house system (a
    key of HOUSE_SYSTEMS, any case). `kernel` is a kernel path or name, a
    list of them, an open `Ephemeris` or an open `PlanetaryPositions`
    (default: JPL DE440). `bodies` names the bodies and points (any case;
    default the ten bodies); `zodiac` is "tropical" or "sidereal" with an
    ayanamsa (default lahiri). The aspects are the major ones, with the minor
    ones when `minor_aspects`, within the default orbs changed by `orbs`
    (aspect name to degrees). Raises ValueError for a place or a date the
    ephemeris does not cover, for unknown names or orbs out of range, and
    where the house system is undefined (Placidus and Koch at polar
    latitudes), before the kernels are read."""
    house_system = house_system_code(house_system)
    check_site(latitude, longitude)
    longitude = signed_longitude(longitude)
    name = check_zodiac(zodiac, ayanamsa)
    chosen = BODIES if bodies is None else tuple(dict.fromkeys(canonical_body(body) for body in bodies))
    limits = aspect_orbs(orbs, minor_aspects)
    when = instant(moment, calendar)
    ensure_nutation_tables()
    armc, obliquity, _dpsi, mc, asc, vertex, east_point = native.reduce_local_angles(
        when.jd_ut1, when.jd_tt, latitude, longitude)
    angles = Angles(asc, mc, vertex, east_point, armc, obliquity)
    cusps = _cusps(angles, latitude, house_system)
    with borrowed_or_opened(kernel, PlanetaryPositions, calendar) as ephemeris:
        positions, sidereal = ephemeris.in_zodiac(when, chosen, zodiac=zodiac, ayanamsa=name)
    if sidereal is not None:
        angles, cusps = _sidereal(angles, cusps, latitude, house_system, sidereal.degrees)
    placements = tuple(Placement(p.body, p.longitude, p.latitude, p.distance_km, p.speed, p.retrograde,
                                 house_of(p.longitude, cusps)) for p in positions)
    return Chart(when.utc, when.jd_ut1, when.jd_tt, latitude, longitude, house_system, angles, cusps, placements,
                 ephemeris.ephemeris.name, tuple(ephemeris.ephemeris.paths), zodiac, sidereal,
                 find_aspects(placements, limits))
