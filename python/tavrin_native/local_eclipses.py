"""Solar and lunar eclipses as seen from a place, with their local
circumstances.

The site is geodetic on the WGS-84 ellipsoid: latitude −90 … 90 degrees,
east longitude −180 … 360 degrees, elevation −500 … 10000 m above the
ellipsoid. Times are TT for the geometry and UT1 (TT − ΔT from the time
layer, held for each eclipse) for the Earth's rotation.

Solar eclipses: the Sun and the Moon are topocentric and apparent, each
taken one light time earlier as seen from the site, aberrated for the site's
velocity (the Earth's orbital motion plus its rotation) and placed on the
true equator and equinox of date (the Moon's topocentric parallax comes
with the site); radii Sun 696000 km, Moon 0.2725076 Earth radii, as the
global search uses them. The local maximum is the least separation of the
two centres; c1 and c4 the external contacts (separation = sum of the
apparent radii), c2 and c3 the internal ones (separation = their
difference), None where there is none: c2 and c3 exist only where the
eclipse is total or annular. The local magnitude is the fraction of the
Sun's diameter covered at the maximum, (s☉ + s☾ − d) / (2 s☉), above 1 in a
total eclipse (the definition of Swiss Ephemeris' `sol_eclipse_when_loc`,
attr[0]); the obscuration is the fraction of the Sun's disc area covered (1
in a total eclipse, (s☾ / s☉)² in an annular one).

Lunar eclipses: the contacts are geocentric (the Earth's shadow does not
depend on the observer), from the apparent geocentric Sun and Moon and the
shadow radii of `tavrin_native.eclipses` (Danjon's enlargement): p1 and p4
the Moon's limb touching the penumbra, u1 and u4 the umbra, u2 and u3 the
beginning and end of totality. Type and magnitude are those of
`find_eclipses`; the local maximum is the greatest eclipse.

Altitudes are geometric: the body's centre seen from the site, above the
plane normal to the ellipsoid, without refraction. An eclipse is listed when
it can be seen: at some instant between its first and last contact (c1 to
c4, p1 to p4) the body's upper limb stands above the apparent horizon,
that is its centre's geometric altitude exceeds −34′ (the mean refraction
at the horizon) less its apparent radius from the site. The horizon is the
astronomical one also for an elevated site (no dip)."""

import math
from typing import NamedTuple

import _tavrin_native as native

from .calendar import CivilTime
from .eclipses import _SHADOW_EARTH_KM, KINDS, R_EARTH_KM, R_MOON_KM, R_SUN_KM, find_eclipses
from .ephemeris import LIGHT_TIME_MARGIN_DAYS, borrowed_or_opened
from .formatting import TimeFormat
from .nutation_tables import ensure_nutation_tables
from .sites import check_site
from .timescale import delta_t, instant, instant_from_tt, tt_from_tdb

# The apparent horizon: geometric altitude −34′, the mean refraction there.
HORIZON_DEG = -34.0 / 60.0

SOLAR_CONTACTS = ("c1", "c2", "c3", "c4")
LUNAR_CONTACTS = ("p1", "u1", "u2", "u3", "u4", "p4")

# Geocentric Sun-Moon separation (degrees) within which a new moon may give
# an eclipse somewhere: the Moon's largest parallax plus both radii, with a
# margin.
_CANDIDATE_SEPARATION_DEG = 1.8
_CANDIDATE_STEP_DAYS = 2.0
# New moons are searched this far beyond both ends of the span, so that one
# near an end is found as a minimum of the separation.
_MARGIN_DAYS = 2.0
# A site's local maximum lies within this of the new moon the native
# circumstances start from (their search window).
_LOCAL_WINDOW_DAYS = 0.35


class Contact(NamedTuple):
    """One phase of an eclipse at the site: the instant and the eclipsed
    body's geometric altitude then (degrees, centre, no refraction)."""
    utc: CivilTime
    jd_tt: float
    jd_ut: float  # UT1
    altitude: float


class LocalSolarEclipse(NamedTuple):
    """A solar eclipse seen from the site. ``type`` is what the site sees:
    "total", "annular" or "partial"; c1 … c4 are the first contact, the
    start and end of totality or annularity and the last contact (None
    where there is none)."""
    kind: str  # "solar"
    type: str
    local_max_utc: CivilTime
    local_max_jd_tt: float
    local_max_jd_ut: float
    local_max_altitude: float  # the Sun's, degrees
    local_magnitude: float  # fraction of the Sun's diameter covered
    obscuration: float  # fraction of the Sun's disc area covered
    c1: Contact | None
    c2: Contact | None
    c3: Contact | None
    c4: Contact | None


class LocalLunarEclipse(NamedTuple):
    """A lunar eclipse seen from the site. ``type`` and ``magnitude`` are
    those of `find_eclipses` ("total", "partial" or "penumbral"); the local
    maximum is the greatest eclipse; p1, u1, u2, u3, u4, p4 are the
    geocentric contacts with the penumbra and the umbra (None where there is
    none), with the Moon's altitude at the site."""
    kind: str  # "lunar"
    type: str
    local_max_utc: CivilTime
    local_max_jd_tt: float
    local_max_jd_ut: float
    local_max_altitude: float  # the Moon's, degrees
    magnitude: float
    p1: Contact | None
    u1: Contact | None
    u2: Contact | None
    u3: Contact | None
    u4: Contact | None
    p4: Contact | None


def _contact(phase) -> Contact | None:
    if phase is None:
        return None
    found = instant_from_tt(phase.jd_tt)
    return Contact(found.utc, phase.jd_tt, found.jd_ut1, phase.altitude)


def _part(progress, start: float, width: float):
    """A progress callback for the part [start, start + width] of the work."""
    if progress is None:
        return None
    return lambda fraction: progress(start + width * fraction)


def find_local_eclipses(latitude, longitude, elevation, start, end, *, kind="both", kernel=None, progress=None,
                        calendar="auto"):
    """The eclipses that can be seen from a site (geodetic `latitude` and
    east `longitude` in degrees, `elevation` in metres above the WGS-84
    ellipsoid) whose local maximum lies in [start, end), by time.

    `start` and `end` are moments as `instant` reads them (text in
    `calendar`); `kind` is "solar", "lunar" or "both"; `kernel` a kernel
    path or name, a list of them, an open `Ephemeris` or None for JPL
    DE440; `progress`, when given, is called with the fraction done. Returns
    `LocalSolarEclipse` and `LocalLunarEclipse` records; inputs out of range
    raise ValueError before any work."""
    check_site(latitude, longitude, elevation)
    if kind not in KINDS:
        raise ValueError(f"unknown eclipse kind {kind!r}: expected one of {', '.join(KINDS)}")
    dates = TimeFormat(calendar)
    first, last = instant(start, calendar), instant(end, calendar)
    dates.check_span(first, last)
    site = (float(latitude), float(longitude), float(elevation))
    with borrowed_or_opened(kernel) as eph:
        eph.require(first.jd_tdb - _MARGIN_DAYS, dates.date_label(first.utc), calendar)
        eph.require(last.jd_tdb + _MARGIN_DAYS, dates.date_label(last.utc), calendar)
        ensure_nutation_tables()
        reach = _MARGIN_DAYS + LIGHT_TIME_MARGIN_DAYS
        lo, hi = max(first.jd_tdb - reach, eph.start), min(last.jd_tdb + reach, eph.end)
        bodies = tuple(native.TtToTdbEvaluator(eph.barycentric(name, lo, hi)) for name in ("Earth", "Sun", "Moon"))
        solar_share = {"solar": 1.0, "lunar": 0.0, "both": 0.5}[kind]
        found: list = []
        if kind != "lunar":
            found += _solar(eph, bodies, site, first, last, lo, hi, _part(progress, 0.0, solar_share))
        if kind != "solar":
            found += _lunar(eph, bodies, site, first, last, _part(progress, solar_share, 1.0 - solar_share))
    found.sort(key=lambda e: e.local_max_jd_tt)
    return found


def _solar(eph, bodies, site, first, last, lo, hi, progress) -> list[LocalSolarEclipse]:
    sun, moon = eph.geocentric("Sun", lo, hi), eph.geocentric("Moon", lo, hi)
    candidates = [tt_from_tdb(t) for t in native.find_solar_syzygy_candidates(
        sun, moon, first.jd_tdb - _MARGIN_DAYS, last.jd_tdb + _MARGIN_DAYS, _CANDIDATE_SEPARATION_DEG,
        _CANDIDATE_STEP_DAYS)]
    candidates = [t for t in candidates if first.jd_tt - _LOCAL_WINDOW_DAYS <= t < last.jd_tt + _LOCAL_WINDOW_DAYS]
    found = []
    for done, jd_tt in enumerate(candidates):
        local = native.local_solar_eclipse_circumstances(*bodies, *site, jd_tt, delta_t(jd_tt), R_SUN_KM, R_MOON_KM,
                                                         HORIZON_DEG)
        if progress is not None:
            progress((done + 1) / len(candidates))
        if local is None or not local.visible or not first.jd_tt <= local.maximum.jd_tt < last.jd_tt:
            continue
        maximum = instant_from_tt(local.maximum.jd_tt)
        found.append(LocalSolarEclipse("solar", local.type, maximum.utc, local.maximum.jd_tt, maximum.jd_ut1,
                                       local.maximum.altitude, local.magnitude, local.obscuration,
                                       *(_contact(c) for c in local.contacts)))
    return found


def _lunar(eph, bodies, site, first, last, progress) -> list[LocalLunarEclipse]:
    # The global search takes most of the time; the contacts the rest.
    eclipses = find_eclipses(first, last, "lunar", eph, _part(progress, 0.0, 0.8))
    found = []
    for done, eclipse in enumerate(eclipses):
        local = native.local_lunar_eclipse_contacts(*bodies, *site, eclipse.jd_tt, delta_t(eclipse.jd_tt),
                                                    R_SUN_KM, R_MOON_KM, R_EARTH_KM, _SHADOW_EARTH_KM, HORIZON_DEG)
        if progress is not None:
            progress(0.8 + 0.2 * (done + 1) / len(eclipses))
        if not local.visible:
            continue
        found.append(LocalLunarEclipse("lunar", eclipse.type, eclipse.utc, eclipse.jd_tt,
                                       instant_from_tt(eclipse.jd_tt).jd_ut1, local.maximum.altitude,
                                       eclipse.magnitude, *(_contact(c) for c in local.contacts)))
    return found
