"""Apparent geocentric ecliptic positions of the Sun, Moon and planets.

Maps the kernels' catalogues to the segment routes of the native planetary
evaluator, takes TDB and TT from the package's time layer, and builds the
rotation from the kernel frame (ICRF) to the true equator and equinox of date
from the IAU 2006 precession angles and the module's nutation and mean
obliquity."""

import bisect
import math
from collections.abc import Sequence
from typing import Any, NamedTuple

import _tavrin_native as native

from .ephemeris import (LIGHT_TIME_MARGIN_DAYS, Ephemeris, Segment, Spec, body_chain_at, segment_of_pair,
                        segments_at, segments_of)
from .formatting import TimeFormat
from .nutation_tables import ensure_nutation_tables
from .timescale import J2000, instant

BODIES = ("Sun", "Moon", "Mercury", "Venus", "Mars", "Jupiter", "Saturn", "Uranus", "Neptune", "Pluto")
_BODY_NAMES = {body.lower(): body for body in BODIES}


def body_name(name: str) -> str:
    """A body's name as BODIES spells it, from a name in any case;
    ValueError listing the names for an unknown one."""
    body = _BODY_NAMES.get(name.strip().lower()) if isinstance(name, str) else None
    if body is None:
        raise ValueError(f"unknown body {name!r}: choose one of {', '.join(BODIES)}")
    return body

# (target, center) of the segment behind each route of the evaluator, by role:
# Sun; Earth-Moon barycentre; Earth and Moon about it; Mercury and Venus,
# barycentre and planet; the barycentres of Mars through Pluto.
ROUTE_PAIRS = ((10, 0), (3, 0), (399, 3), (301, 3), (1, 0), (199, 1), (2, 0), (299, 2),
               (4, 0), (5, 0), (6, 0), (7, 0), (8, 0), (9, 0))

_ARCSEC = math.pi / (180.0 * 3600.0)

# Bound once: the frames below are built three times for every request.
_cos, _sin, _radians = math.cos, math.sin, math.radians
_nutation, _mean_obliquity = native.nutation_2000a, native.mean_obliquity_p03
_new_record = tuple.__new__

Routes = list[Spec]
BodySpecs = dict[str, list[Spec]]
Row = tuple[float, float, float]
Matrix = tuple[Row, Row, Row]


class Position(NamedTuple):
    body: str
    longitude: float  # degrees in [0, 360), true ecliptic and equinox of date
    latitude: float  # degrees
    distance_km: float
    speed: float  # degrees of longitude per day
    retrograde: bool


def _route_specs(segments: list[Segment], jd_tdb: float) -> tuple[Routes, BodySpecs]:
    at = segments_at(segments, jd_tdb)
    routes = [segment_of_pair(at, pair)[4] for pair in ROUTE_PAIRS]
    return routes, {name: [s[4] for s in body_chain_at(at, name)] for name in BODIES}


def route_specs(catalog: dict[str, Any], jd_tdb: float) -> tuple[Routes, BodySpecs]:
    """The 14 route specs and the body specs of the planetary evaluator for
    one kernel's catalogue at an epoch (TDB Julian day), as (start_i, end_i,
    data_type) triples."""
    routes, body_specs = _route_specs(segments_of(catalog), jd_tdb)
    return [spec[:3] for spec in routes], {name: [spec[:3] for spec in specs] for name, specs in body_specs.items()}


class _RouteCache:
    """Route specs by coverage interval. The segments covering an epoch stay
    the same between two consecutive segment ends (starts or ends of any
    segment), so the specs are worked out once per such open interval; an
    epoch exactly on a segment end is worked out afresh. The segments of a
    new interval are loaded through `load` first, so that a segment that
    cannot be read is reported with its kernel."""

    def __init__(self, segments: list[Segment], load) -> None:
        self._segments = segments
        self._load = load
        self._ends = sorted({t for s in self._segments for t in s[2:4]})
        self._specs: dict[int, tuple[Routes, BodySpecs]] = {}

    def _work_out(self, jd_tdb: float) -> tuple[Routes, BodySpecs]:
        routes, body_specs = _route_specs(self._segments, jd_tdb)
        for spec in {*routes, *(spec for specs in body_specs.values() for spec in specs)}:
            self._load(spec)
        return routes, body_specs

    def at(self, jd_tdb: float) -> tuple[Routes, BodySpecs]:
        interval = bisect.bisect_left(self._ends, jd_tdb)
        if interval < len(self._ends) and self._ends[interval] == jd_tdb:
            return self._work_out(jd_tdb)
        specs = self._specs.get(interval)
        if specs is None:
            specs = self._specs[interval] = self._work_out(jd_tdb)
        return specs


def precession_angles(jd_tt: float) -> tuple[float, float, float]:
    """IAU 2006 Fukushima-Williams angles (gamma-bar, phi-bar, psi-bar) in
    radians at a TT Julian day."""
    t = (jd_tt - J2000) / 36525.0
    gamma = -0.052928 + (10.556378 + (0.4932044 + (-0.00031238 + (-0.000002788 + 0.0000000260 * t) * t) * t) * t) * t
    phi = 84381.412819 + (-46.811016 + (0.0511268 + (0.00053289 + (-0.000000440 - 0.0000000176 * t) * t) * t) * t) * t
    psi = -0.041775 + (5038.481484 + (1.5584175 + (-0.00018522 + (-0.000026452 - 0.0000000148 * t) * t) * t) * t) * t
    return gamma * _ARCSEC, phi * _ARCSEC, psi * _ARCSEC


def true_of_date_frame(jd_tt: float) -> tuple[Matrix, float]:
    """(rotation, true obliquity in degrees) at a TT Julian day: the matrix
    takes ICRF vectors to the true equator and equinox of date (frame bias,
    precession and nutation together)."""
    gamma, phi, psi = precession_angles(jd_tt)
    dpsi, deps = _nutation(jd_tt)
    obliquity = _mean_obliquity(jd_tt) + deps
    # R1(-obliquity) R3(-(psi + dpsi)) R1(phi) R3(gamma), written out row by
    # row (a, b, c) from the right: this path runs three times per request.
    cg, sg = _cos(gamma), _sin(gamma)
    cp, sp = _cos(phi), _sin(phi)
    a0, a1, a2 = cg, sg, 0.0
    b0, b1, b2 = -cp * sg, cp * cg, sp
    c0, c1, c2 = sp * sg, -sp * cg, cp
    angle = -(psi + _radians(dpsi))
    ca, sa = _cos(angle), _sin(angle)
    a0, a1, a2, b0, b1, b2 = (ca * a0 + sa * b0, ca * a1 + sa * b1, ca * a2 + sa * b2,
                              ca * b0 - sa * a0, ca * b1 - sa * a1, ca * b2 - sa * a2)
    angle = -_radians(obliquity)
    ce, se = _cos(angle), _sin(angle)
    return ((a0, a1, a2), (ce * b0 + se * c0, ce * b1 + se * c1, ce * b2 + se * c2),
            (ce * c0 - se * b0, ce * c1 - se * b1, ce * c2 - se * b2)), obliquity


class PlanetaryPositions:
    """Apparent positions from SPK kernels (a path or kernel name, a list of
    them, None for JPL DE440), or from an already open `Ephemeris`, which
    stays its caller's to close: `close()` (or leaving a ``with`` block)
    closes only kernels this object opened. `calendar` is that of dates
    given as text and of the dates in messages."""

    def __init__(self, kernel=None, calendar: str = "auto") -> None:
        ensure_nutation_tables()
        self.calendar = TimeFormat(calendar).calendar
        self.ephemeris: Ephemeris = kernel if isinstance(kernel, Ephemeris) else Ephemeris(kernel)
        self._owns_ephemeris = self.ephemeris is not kernel
        try:
            self.path: str = self.ephemeris.path
            self.kernel: native.NativeSpkKernelHandle = self.ephemeris.handle
            self.catalog: dict[str, Any] = self.ephemeris.catalog
            self.evaluator = native.NativePlanetaryEvaluator(self.ephemeris.handles)
            self._routes = _RouteCache(self.ephemeris.segments, self.ephemeris.load)
        except BaseException:
            self.close()
            raise
        self._all_bodies = list(BODIES)

    def close(self) -> None:
        if self._owns_ephemeris:
            self.ephemeris.close()

    def __enter__(self) -> "PlanetaryPositions":
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()

    def at(self, moment, bodies: Sequence[str] = BODIES, rate_step_days: float = 1.0 / 24.0) -> list[Position]:
        """Positions at a moment (a datetime, UTC when naive; an ISO-8601
        text; a `CivilTime` or an `Instant`) of the bodies named (any case;
        ValueError for an unknown one); the speed is the central difference
        of apparent longitudes one step either side."""
        if bodies is not BODIES:
            bodies = [body_name(b) for b in bodies]
        when = instant(moment, self.calendar)
        jd_tdb = when.jd_tdb
        covers = self.ephemeris.covers
        if not (covers(jd_tdb) and covers(jd_tdb - rate_step_days - LIGHT_TIME_MARGIN_DAYS)
                and covers(jd_tdb + rate_step_days)):
            label = TimeFormat(self.calendar).date_label(when.utc)
            self.ephemeris.require(jd_tdb, label, self.calendar)
            raise ValueError(f"{label} is too close to the edge of the ephemeris for light time and speeds "
                             f"({self.ephemeris.coverage_text(self.calendar)})")
        return self.at_tdb(jd_tdb, when.jd_tt, bodies, rate_step_days)

    def at_tdb(self, jd_tdb: float, jd_tt: float, bodies: Sequence[str] = BODIES,
               rate_step_days: float = 1.0 / 24.0) -> list[Position]:
        routes, body_specs = self._routes.at(jd_tdb)
        rotation, obliquity = true_of_date_frame(jd_tt)
        minus_rotation, minus_obliquity = true_of_date_frame(jd_tt - rate_step_days)
        plus_rotation, plus_obliquity = true_of_date_frame(jd_tt + rate_step_days)
        rows = self.evaluator.evaluate_all_planets_apparent_with_speed(
            self._all_bodies if bodies is BODIES else [body_name(b) for b in bodies], routes, body_specs, jd_tdb,
            obliquity, rotation,
            rate_step_days, jd_tdb - rate_step_days, minus_obliquity, minus_rotation, jd_tdb + rate_step_days,
            plus_obliquity, plus_rotation)
        return [_new_record(Position, row) for row in rows]
