"""Apparent geocentric ecliptic positions of the Sun, Moon and planets.

Maps a kernel's catalogue to the segment routes of the native planetary
evaluator, takes TDB and TT from the package's time layer, and builds the rotation from the kernel frame (ICRF) to the true equator and
equinox of date from the IAU 2006 precession angles, the module's nutation
and mean obliquity, and its matrix product."""

import math
from typing import NamedTuple

import _tavrin_native as native

from .ephemeris import BODY_CODES, Ephemeris
from .formatting import date_label
from .nutation_tables import register_nutation_tables
from .timescale import Instant, instant

J2000 = 2451545.0
SECONDS_PER_DAY = 86400.0

BODIES = ("Sun", "Moon", "Mercury", "Venus", "Mars", "Jupiter", "Saturn", "Uranus", "Neptune", "Pluto")

# (target, center) of the segment behind each route of the evaluator, by role:
# Sun; Earth-Moon barycentre; Earth and Moon about it; Mercury and Venus,
# barycentre and planet; the barycentres of Mars through Pluto.
ROUTE_PAIRS = ((10, 0), (3, 0), (399, 3), (301, 3), (1, 0), (199, 1), (2, 0), (299, 2),
               (4, 0), (5, 0), (6, 0), (7, 0), (8, 0), (9, 0))

_BODY_CODES = {name: codes for name, codes in BODY_CODES.items() if name in BODIES}

_ARCSEC = math.pi / (180.0 * 3600.0)


class Position(NamedTuple):
    body: str
    longitude: float  # degrees in [0, 360), true ecliptic and equinox of date
    latitude: float  # degrees
    distance_km: float
    speed: float  # degrees of longitude per day
    retrograde: bool


def _segments_by_pair(catalog, jd_tdb):
    """(target, center) -> (start_i, end_i, data_type) of the segment that
    covers the epoch; a later segment takes precedence over an earlier one."""
    segments = {}
    for summary in catalog["summaries"]:
        start_et, end_et, target, center, _frame, data_type, start_i, end_i = summary["descriptor"]
        if start_et <= (jd_tdb - J2000) * SECONDS_PER_DAY <= end_et:
            segments[(target, center)] = (start_i, end_i, data_type)
    return segments


def _segment(segments, pair):
    try:
        return segments[pair]
    except KeyError:
        raise ValueError(f"kernel has no segment of target {pair[0]} about center {pair[1]} "
                         "covering the epoch") from None


def _chain_to_barycentre(segments, code):
    """Segments from a body to the solar-system barycentre (code 0)."""
    chain = []
    while code != 0:
        pair = next((p for p in segments if p[0] == code), None)
        if pair is None or len(chain) > 8:
            raise ValueError(f"kernel has no chain of segments from body {code} to the barycentre")
        chain.append(segments[pair])
        code = pair[1]
    return chain


def route_specs(catalog, jd_tdb):
    """The 14 route specs and the body specs of the planetary evaluator for
    a kernel's catalogue at an epoch (TDB Julian day)."""
    segments = _segments_by_pair(catalog, jd_tdb)
    routes = [_segment(segments, pair) for pair in ROUTE_PAIRS]
    bodies = {}
    for name, (planet, barycentre) in _BODY_CODES.items():
        code = planet if any(p[0] == planet for p in segments) else barycentre
        bodies[name] = _chain_to_barycentre(segments, code)
    return routes, bodies


def precession_angles(jd_tt):
    """IAU 2006 Fukushima-Williams angles (gamma-bar, phi-bar, psi-bar) in
    radians at a TT Julian day."""
    t = (jd_tt - J2000) / 36525.0
    gamma = -0.052928 + (10.556378 + (0.4932044 + (-0.00031238 + (-0.000002788 + 0.0000000260 * t) * t) * t) * t) * t
    phi = 84381.412819 + (-46.811016 + (0.0511268 + (0.00053289 + (-0.000000440 - 0.0000000176 * t) * t) * t) * t) * t
    psi = -0.041775 + (5038.481484 + (1.5584175 + (-0.00018522 + (-0.000026452 - 0.0000000148 * t) * t) * t) * t) * t
    return gamma * _ARCSEC, phi * _ARCSEC, psi * _ARCSEC


def _rot_x(angle):
    c, s = math.cos(angle), math.sin(angle)
    return ((1.0, 0.0, 0.0), (0.0, c, s), (0.0, -s, c))


def _rot_z(angle):
    c, s = math.cos(angle), math.sin(angle)
    return ((c, s, 0.0), (-s, c, 0.0), (0.0, 0.0, 1.0))


def true_of_date_frame(jd_tt):
    """(rotation, true obliquity in degrees) at a TT Julian day: the matrix
    takes ICRF vectors to the true equator and equinox of date (frame bias,
    precession and nutation together)."""
    gamma, phi, psi = precession_angles(jd_tt)
    dpsi, deps = native.nutation_2000a(jd_tt)
    obliquity = native.mean_obliquity_p03(jd_tt) + deps
    product = native.rotation_matrix_multiply
    rotation = product(product(product(_rot_x(-math.radians(obliquity)), _rot_z(-(psi + math.radians(dpsi)))),
                               _rot_x(phi)), _rot_z(gamma))
    return rotation, obliquity


class PlanetaryPositions:
    """Apparent positions from one SPK kernel (default: JPL DE421), or from an
    already open `Ephemeris`."""

    def __init__(self, kernel=None):
        if not native.nutation_2000r06_series_ready():
            register_nutation_tables()
        self.ephemeris = kernel if isinstance(kernel, Ephemeris) else Ephemeris(kernel)
        self.path = self.ephemeris.path
        self.kernel = self.ephemeris.handle
        self.catalog = self.ephemeris.catalog
        self.evaluator = native.NativePlanetaryEvaluator(self.kernel)

    def close(self):
        self.ephemeris.close()

    def at(self, moment, bodies=BODIES, rate_step_days=1.0 / 24.0):
        """Positions at a datetime (UTC when naive) or an `Instant`; the speed
        is the central difference of apparent longitudes one step either side."""
        when = moment if isinstance(moment, Instant) else instant(moment)
        label = date_label(when.utc)
        self.ephemeris.require(when.jd_tdb, label)
        if not (self.ephemeris.covers(when.jd_tdb - rate_step_days)
                and self.ephemeris.covers(when.jd_tdb + rate_step_days)):
            raise ValueError(f"{label} is too close to the edge of the ephemeris for speeds "
                             f"({self.ephemeris.coverage_text})")
        return self.at_tdb(when.jd_tdb, when.jd_tt, bodies, rate_step_days)

    def at_tdb(self, jd_tdb, jd_tt, bodies=BODIES, rate_step_days=1.0 / 24.0):
        routes, body_specs = route_specs(self.catalog, jd_tdb)
        frames = [true_of_date_frame(jd_tt + k * rate_step_days) for k in (0, -1, 1)]
        rows = self.evaluator.evaluate_all_planets_apparent_with_speed(
            list(bodies), routes, body_specs, jd_tdb, frames[0][1], frames[0][0], rate_step_days,
            jd_tdb - rate_step_days, frames[1][1], frames[1][0], jd_tdb + rate_step_days, frames[2][1],
            frames[2][0])
        return [Position(*row) for row in rows]
