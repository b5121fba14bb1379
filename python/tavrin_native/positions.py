"""Apparent geocentric ecliptic positions of the Sun, Moon and planets.

Maps the kernels' catalogues to the segment routes of the native planetary
evaluator, takes TDB and TT from the package's time layer, and builds the
rotation from the kernel frame (ICRF) to the true equator and equinox of date
from the IAU 2006 precession angles and the module's nutation and mean
obliquity. The Moon's nodes and apogees (see `zodiac`) are served by name
beside the bodies, and every result may be given in the sidereal zodiac."""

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
from .zodiac import (BODIES, DEFAULT_AYANAMSA, POINT_SET, Ayanamsa, Evaluators, Frame, SiderealZodiac,
                     canonical_body, check_zodiac, lunar_points)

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
    longitude: float  # degrees in [0, 360), true ecliptic and equinox of date (or sidereal)
    latitude: float  # degrees
    distance_km: float  # NaN for the mean node and apogee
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
        self._zodiacs: dict[str, SiderealZodiac] = {}
        self._evaluators = Evaluators(self.ephemeris)

    def close(self) -> None:
        if self._owns_ephemeris:
            self.ephemeris.close()

    def __enter__(self) -> "PlanetaryPositions":
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()

    def at(self, moment, bodies: Sequence[str] = BODIES, rate_step_days: float = 1.0 / 24.0,
           zodiac: str = "tropical", ayanamsa: str | None = None) -> list[Position]:
        """Positions at a moment (a datetime, UTC when naive; an ISO-8601
        text; a `CivilTime` or an `Instant`) of the bodies and points named
        (any case; see `zodiac.ALL_BODIES`), in that order; the speed is the
        central difference of apparent longitudes one step either side.
        `zodiac` is "tropical" or "sidereal", with an ayanamsa of
        `zodiac.AYANAMSAS` (default lahiri) for the sidereal one."""
        return self.in_zodiac(moment, bodies, rate_step_days, zodiac, ayanamsa)[0]

    def in_zodiac(self, moment, bodies: Sequence[str] = BODIES, rate_step_days: float = 1.0 / 24.0,
                  zodiac: str = "tropical", ayanamsa: str | None = None) -> tuple[list[Position], Ayanamsa | None]:
        """As `at`, with the ayanamsa of a sidereal result (None for a
        tropical one)."""
        name = check_zodiac(zodiac, ayanamsa)
        if bodies is not BODIES:
            bodies = [canonical_body(body) for body in bodies]
        when = self._covered(moment, rate_step_days)
        return self._at_tdb(when.jd_tdb, when.jd_tt, bodies, rate_step_days, name)

    def ayanamsa_at(self, moment, ayanamsa: str | None = None, rate_step_days: float = 1.0 / 24.0) -> Ayanamsa:
        """The true ayanamsa (default lahiri) at a moment, with its speed over
        one step either side."""
        name = check_zodiac("sidereal", ayanamsa) or DEFAULT_AYANAMSA
        when = self._covered(moment, rate_step_days)
        return self._sidereal(name).at(*self._frames(when.jd_tdb, when.jd_tt, rate_step_days))

    def _covered(self, moment, rate_step_days: float):
        """The instant of a moment, refused unless the kernels cover it with
        its light time and speed steps."""
        when = instant(moment, self.calendar)
        jd_tdb = when.jd_tdb
        covers = self.ephemeris.covers
        if not (covers(jd_tdb) and covers(jd_tdb - rate_step_days - LIGHT_TIME_MARGIN_DAYS)
                and covers(jd_tdb + rate_step_days)):
            label = TimeFormat(self.calendar).date_label(when.utc)
            self.ephemeris.require(jd_tdb, label, self.calendar)
            raise ValueError(f"{label} is too close to the edge of the ephemeris for light time and speeds "
                             f"({self.ephemeris.coverage_text(self.calendar)})")
        return when

    def at_tdb(self, jd_tdb: float, jd_tt: float, bodies: Sequence[str] = BODIES,
               rate_step_days: float = 1.0 / 24.0, zodiac: str = "tropical",
               ayanamsa: str | None = None) -> list[Position]:
        """As `at` at TDB and TT Julian days."""
        if bodies is not BODIES:
            bodies = [canonical_body(body) for body in bodies]
        return self._at_tdb(jd_tdb, jd_tt, bodies, rate_step_days, check_zodiac(zodiac, ayanamsa))[0]

    def _frames(self, jd_tdb: float, jd_tt: float, step: float) -> tuple[Frame, Frame, Frame]:
        now, minus, plus = (Frame(jd_tdb + d, jd_tt + d, *true_of_date_frame(jd_tt + d)) for d in (0.0, -step, step))
        return now, minus, plus

    def _sidereal(self, name: str) -> SiderealZodiac:
        zodiac = self._zodiacs.get(name)
        if zodiac is None:
            zodiac = self._zodiacs[name] = SiderealZodiac(name, self._evaluators)
        return zodiac

    def _at_tdb(self, jd_tdb: float, jd_tt: float, bodies: Sequence[str], rate_step_days: float,
                ayanamsa: str | None) -> tuple[list[Position], Ayanamsa | None]:
        """The positions in the zodiac of `ayanamsa` (None: tropical), with
        that ayanamsa."""
        routes, body_specs = self._routes.at(jd_tdb)
        now, minus, plus = self._frames(jd_tdb, jd_tt, rate_step_days)
        planets: Sequence[str]
        points: Sequence[str]
        if bodies is BODIES:
            planets, points = self._all_bodies, ()
        else:
            planets = [body for body in bodies if body not in POINT_SET]
            points = [body for body in bodies if body in POINT_SET]
        rows = self.evaluator.evaluate_all_planets_apparent_with_speed(
            planets, routes, body_specs, jd_tdb, now.obliquity, now.rotation, rate_step_days, minus.jd_tdb,
            minus.obliquity, minus.rotation, plus.jd_tdb, plus.obliquity, plus.rotation) if planets else []
        if points:
            found = {row[0]: row for row in rows}
            for name, (longitude, latitude, distance, speed) in lunar_points(
                    points, self._evaluators, now, minus, plus, rate_step_days).items():
                found[name] = (name, longitude, latitude, distance, speed, speed < 0.0)
            rows = [found[body] for body in bodies]
        if ayanamsa is None:
            return [_new_record(Position, row) for row in rows], None
        value = self._sidereal(ayanamsa).at(now, minus, plus)
        return [Position(body, (longitude - value.degrees) % 360.0, latitude, distance, speed - value.speed,
                         speed - value.speed < 0.0)
                for body, longitude, latitude, distance, speed, _ in rows], value

    def observe(self, moment, latitude: float | None = None, longitude: float | None = None,
                elevation: float = 0.0, bodies: Sequence[str] = BODIES,
                rate_step_days: float = 1.0 / 24.0) -> "list[Observation]":
        """The bodies at a moment as an observer sees them. Without a site
        (`latitude`, `longitude` None) the positions are those of `at`, and
        the phenomena geocentric; with a site (geodetic latitude in [-90,
        90], east longitude in [-180, 360) degrees, `elevation` in [-500,
        10000] m above the WGS-84 ellipsoid) the positions are topocentric
        (the speed from the topocentric longitudes one step either side) and
        the azimuth and altitudes are given."""
        return _observe(self, moment, latitude, longitude, elevation, bodies, rate_step_days)


class Observation(NamedTuple):
    """A body as an observer sees it: the apparent position (as `Position`,
    topocentric when a site is given), the local horizontal place (None
    without a site) and the phenomena (`tavrin_native.phenomena`)."""
    body: str
    longitude: float  # degrees in [0, 360), true ecliptic and equinox of date
    latitude: float  # degrees
    distance_km: float
    speed: float  # degrees of longitude per day
    retrograde: bool
    azimuth: float | None  # degrees from north through east
    altitude: float | None  # degrees, geometric (no refraction)
    altitude_refracted: float | None  # degrees, 10 °C and 1010 hPa
    elongation: float  # degrees from the Sun, positive east of it
    phase_angle: float  # degrees
    illuminated_fraction: float
    angular_diameter_arcsec: float
    magnitude: float | None  # apparent visual magnitude; None where no formula applies


def _ecliptic_of_date(vector, obliquity_deg: float) -> tuple[float, float]:
    """(longitude in [0, 360), latitude), degrees, of a vector on the true
    equator and equinox of date."""
    e = math.radians(obliquity_deg)
    x, y, z = vector
    ye = math.cos(e) * y + math.sin(e) * z
    ze = math.cos(e) * z - math.sin(e) * y
    longitude = math.degrees(math.atan2(ye, x)) % 360.0
    return (0.0 if longitude >= 360.0 else longitude), math.degrees(math.atan2(ze, math.hypot(x, ye)))


def _observe(positions: "PlanetaryPositions", moment, latitude, longitude, elevation, bodies, rate_step_days):
    from . import phenomena
    from .riseset import check_site, signed_longitude

    topocentric = latitude is not None or longitude is not None
    if topocentric:
        check_site(latitude, longitude, elevation)
    when = instant(moment, positions.calendar)
    names = list(bodies)
    geocentric = positions.at(when, names, rate_step_days)
    ephemeris = positions.ephemeris
    span = (when.jd_tdb - rate_step_days - 1.0, when.jd_tdb + rate_step_days + 1.0)
    evaluators = [ephemeris.barycentric(name, *span) for name in names]
    sun = ephemeris.barycentric("Sun", *span)
    earth = ephemeris.barycentric("Earth", *span)
    site = (float(latitude), signed_longitude(longitude), float(elevation)) if topocentric else None

    def places(step: float):
        return native.observe_places(evaluators + [sun], earth, sun, when.jd_tt + step, when.jd_ut1 + step, site)

    now = places(0.0)
    obliquity = true_of_date_frame(when.jd_tt)[1]
    sun_place = now[-1]
    sun_longitude = _ecliptic_of_date(sun_place.apparent, obliquity)[0]
    if topocentric:
        minus = places(-rate_step_days)
        plus = places(rate_step_days)
        minus_obliquity = true_of_date_frame(when.jd_tt - rate_step_days)[1]
        plus_obliquity = true_of_date_frame(when.jd_tt + rate_step_days)[1]
    julian_year = 2000.0 + (when.jd_tt - J2000) / 365.25
    out = []
    for k, name in enumerate(names):
        place = now[k]
        if topocentric:
            body_longitude, body_latitude = _ecliptic_of_date(place.apparent, obliquity)
            change = (_ecliptic_of_date(plus[k].apparent, plus_obliquity)[0]
                      - _ecliptic_of_date(minus[k].apparent, minus_obliquity)[0] + 540.0) % 360.0 - 180.0
            speed = change / (2.0 * rate_step_days)
            distance = place.distance_km
            altitude = math.degrees(place.altitude)
            horizontal = (math.degrees(place.azimuth), altitude, phenomena.refracted_altitude(altitude))
        else:
            p = geocentric[k]
            body_longitude, body_latitude, distance, speed = p.longitude, p.latitude, p.distance_km, p.speed
            horizontal = (None, None, None)
        if name == "Sun":
            elongation, phase_angle = 0.0, 0.0
            heliocentric = place.astrometric
        else:
            sun_then = native_position(sun, when.jd_tdb - place.light_time)
            heliocentric = tuple(b - s for b, s in zip(place.body_barycentric, sun_then))
            phase_angle = phenomena.angle_between(heliocentric, place.astrometric)
            elongation = phenomena.angle_between(sun_place.apparent, place.apparent)
            if (_ecliptic_of_date(place.apparent, obliquity)[0] - sun_longitude) % 360.0 > 180.0:
                elongation = -elongation
        out.append(Observation(
            name, body_longitude, body_latitude, distance, speed, speed < 0.0, *horizontal, elongation, phase_angle,
            phenomena.illuminated_fraction(phase_angle), phenomena.angular_diameter_arcsec(name, distance),
            phenomena.magnitude(name, heliocentric, place.astrometric, julian_year)))
    return out


def native_position(evaluator, jd_tdb: float) -> tuple[float, float, float]:
    """The position (km) of an evaluator at a TDB Julian day."""
    x, y, z = evaluator.evaluate(jd_tdb)[:3]
    return x, y, z
