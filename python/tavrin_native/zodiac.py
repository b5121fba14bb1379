"""The Moon's nodes and apogees as bodies, and the sidereal zodiac.

Four points join the ten bodies of `positions` by name:

- "Mean Node": the Moon's mean ascending node, Omega of the mean elements of
  Simon et al. (1994), plus the nutation in longitude; latitude 0.
- "True Node": the ascending node of the osculating orbit of the geocentric
  Moon on the true ecliptic of date; latitude 0, distance the orbit's radius
  at the node.
- "Mean Apogee": the apogee of the mean orbit of Simon et al. (1994) (Black
  Moon Lilith), carried to the ecliptic with the mean inclination, plus the
  nutation in longitude.
- "Osculating Apogee": the apocentre of the osculating orbit, distance
  a (1 + e).

The osculating orbit is the Kepler orbit about G(M_earth + M_moon) of the
geometric geocentric state of the Moon at the instant (TDB), read from the
same kernels as the positions. The mean points have no distance (NaN). All
are in the true ecliptic and equinox of date, like the positions.

Sidereal longitudes are the tropical ones of date minus the true ayanamsa of
date (which includes the nutation in longitude, so that nutation cancels);
sidereal speeds subtract the ayanamsa's rate over the same step. The
ayanamsas true_chitra and galactic_center_0sag take the apparent longitude
of date of Spica (Hipparcos, the package's star table) or of Sgr A*, with
gravitational deflection by the Sun and annual aberration."""

import math
from collections.abc import Sequence
from typing import Any, NamedTuple

import _tavrin_native as native

from .stars import star_named

BODIES = ("Sun", "Moon", "Mercury", "Venus", "Mars", "Jupiter", "Saturn", "Uranus", "Neptune", "Pluto")
POINTS = ("Mean Node", "True Node", "Mean Apogee", "Osculating Apogee")
ALL_BODIES = BODIES + POINTS
POINT_SET = frozenset(POINTS)

ZODIACS = ("tropical", "sidereal")
AYANAMSAS = ("lahiri", "fagan_bradley", "raman", "krishnamurti", "yukteshwar", "true_chitra",
             "galactic_center_0sag")
DEFAULT_AYANAMSA = "lahiri"

# Sgr A* (ICRS, Reid and Brunthaler 2004): RA, Dec (degrees), proper motion
# (mas per year, RA as mu_alpha cos delta); no parallax.
_GALACTIC_CENTRE = (266.41683708, -29.00781056, -3.151, -5.547, 0.0, 0.0)
_STAR_REFERENCES = {"true_chitra": "Spica", "galactic_center_0sag": "Sgr A*"}

# 2 G M_sun / c^2 in au, the scale of the Sun's light deflection.
_SUN_SCHWARZSCHILD_AU = 1.97412574336e-8
_KM_PER_AU = 149597870.7

_KNOWN = {name.lower(): name for name in ALL_BODIES}
_CANONICAL = frozenset(ALL_BODIES)


class Ayanamsa(NamedTuple):
    name: str  # one of AYANAMSAS
    degrees: float  # true ayanamsa of date (with the nutation in longitude)
    speed: float  # degrees per day


def canonical_body(name: str) -> str:
    """A body or point's name as the package writes it, from any case and
    spacing ("mean node", "TRUE  NODE"); ValueError for an unknown name."""
    if name in _CANONICAL:
        return name
    body = _KNOWN.get(" ".join(str(name).split()).lower())
    if body is None:
        raise ValueError(f"unknown body {name!r}: expected one of {', '.join(ALL_BODIES)}")
    return body


def select_bodies(names: Sequence[str] | None = None, with_points: bool = False) -> tuple[str, ...]:
    """The bodies a command works on, in the package's order: the names given
    (any case) or else the ten bodies, and the four points with
    `with_points`."""
    chosen = {canonical_body(name) for name in names} if names else set(BODIES)
    if with_points:
        chosen.update(POINTS)
    return tuple(body for body in ALL_BODIES if body in chosen)


def check_zodiac(zodiac: str, ayanamsa: str | None) -> str | None:
    """The ayanamsa name a zodiac choice stands for: None for the tropical
    zodiac, the name (default lahiri) for the sidereal one. ValueError for an
    unknown zodiac or ayanamsa, or an ayanamsa with the tropical zodiac."""
    if zodiac not in ZODIACS:
        raise ValueError(f"unknown zodiac {zodiac!r}: use tropical or sidereal")
    if zodiac == "tropical":
        if ayanamsa is not None:
            raise ValueError(f"the ayanamsa {ayanamsa} applies to the sidereal zodiac only (--zodiac sidereal)")
        return None
    name = DEFAULT_AYANAMSA if ayanamsa is None else ayanamsa.strip().lower()
    if name not in AYANAMSAS:
        raise ValueError(f"unknown ayanamsa {ayanamsa!r}: use one of {', '.join(AYANAMSAS)}")
    return name


class Frame(NamedTuple):
    """One epoch of a request: TDB and TT Julian days, the rotation from ICRF
    to the true equator and equinox of date and the true obliquity."""
    jd_tdb: float
    jd_tt: float
    rotation: tuple
    obliquity: float


def _ecliptic_longitude(vector, frame: Frame) -> float:
    r0, r1, r2 = frame.rotation
    x = r0[0] * vector[0] + r0[1] * vector[1] + r0[2] * vector[2]
    y = r1[0] * vector[0] + r1[1] * vector[1] + r1[2] * vector[2]
    z = r2[0] * vector[0] + r2[1] * vector[1] + r2[2] * vector[2]
    eps = math.radians(frame.obliquity)
    return math.degrees(math.atan2(y * math.cos(eps) + z * math.sin(eps), x)) % 360.0


def _deflected_by_the_sun(direction, earth_from_sun):
    """A star's unit direction after the Sun's light deflection, for an
    observer at `earth_from_sun` (km): the IERS/ERFA formula for a source at
    infinity."""
    distance = math.sqrt(sum(c * c for c in earth_from_sun))
    e = [c / distance for c in earth_from_sun]
    p = direction
    cosine = sum(a * b for a, b in zip(p, e))
    w = _SUN_SCHWARZSCHILD_AU / (distance / _KM_PER_AU) / max(1.0 + cosine, 1e-9)
    # p + w (e - (p.e) p) = p + w p x (e x p)
    return [pc + w * (ec - cosine * pc) for pc, ec in zip(p, e)]


class Evaluators:
    """Geometric evaluators of one `Ephemeris` ("Moon" geocentric, "Earth"
    and "Sun" barycentric), built once over the whole coverage where the
    kernels serve a body one way throughout, else for each request's span."""

    def __init__(self, ephemeris) -> None:
        self._ephemeris = ephemeris
        self._whole: dict[tuple[str, str], object] = {}

    def get(self, kind: str, name: str, start: float, end: float):
        build = getattr(self._ephemeris, kind)
        key = kind, name
        evaluator = self._whole.get(key)
        if evaluator is None and key not in self._whole:
            try:
                evaluator = self._whole[key] = build(name)
            except ValueError:
                self._whole[key] = None
        return evaluator if evaluator is not None else build(name, start, end)


class SiderealZodiac:
    """The ayanamsa of one name over requests: its value and rate at the
    epochs of a request. The star-based ones read the Earth and the Sun
    through `evaluators` (an `Evaluators`)."""

    def __init__(self, name: str, evaluators: Evaluators) -> None:
        self.name = name
        self._evaluators = evaluators
        reference = _STAR_REFERENCES.get(name)
        self._star: Any
        if reference is None:
            self._star = None
        elif reference == "Spica":
            self._star = star_named("Spica").evaluator()
        else:
            self._star = native.FixedStarEvaluator(*_GALACTIC_CENTRE)

    def _reference_longitude(self, frame: Frame) -> float:
        """Apparent geocentric longitude of date of the reference star."""
        span = frame.jd_tdb - 1e-3, frame.jd_tdb + 1e-3
        earth = self._evaluators.get("barycentric", "Earth", *span).evaluate(frame.jd_tdb)
        sun = self._evaluators.get("barycentric", "Sun", *span).evaluate(frame.jd_tdb)
        star = self._star.evaluate(frame.jd_tdb)
        geocentric = [s - e for s, e in zip(star[:3], earth[:3])]
        norm = math.sqrt(sum(c * c for c in geocentric))
        direction = _deflected_by_the_sun([c / norm for c in geocentric], [e - s for e, s in zip(earth[:3], sun[:3])])
        apparent = native.apply_aberration_velocity(direction, earth[3:])
        return _ecliptic_longitude(apparent, frame)

    def value(self, frame: Frame) -> float:
        if self._star is None:
            return native.ayanamsa(self.name, frame.jd_tt)
        return native.ayanamsa(self.name, frame.jd_tt, self._reference_longitude(frame))

    def at(self, now: Frame, minus: Frame, plus: Frame) -> Ayanamsa:
        """The ayanamsa at `now`, its speed from the epochs either side."""
        change = (self.value(plus) - self.value(minus) + 180.0) % 360.0 - 180.0
        return Ayanamsa(self.name, self.value(now), change / (plus.jd_tt - minus.jd_tt))


def lunar_points(names: Sequence[str], evaluators: Evaluators, now: Frame, minus: Frame, plus: Frame,
                 step_days: float) -> dict[str, tuple[float, float, float, float]]:
    """(longitude, latitude, distance_km, speed) of each point named (a
    subset of POINTS) at `now`, with speeds from the epochs `step_days`
    either side."""
    out = {}
    for name, compute in (("Mean Node", native.mean_lunar_node), ("Mean Apogee", native.mean_lunar_apogee)):
        if name in names:
            longitude, latitude, speed = compute(now.jd_tt)
            out[name] = (longitude, latitude, math.nan, speed)
    if "True Node" in names or "Osculating Apogee" in names:
        moon = evaluators.get("geocentric", "Moon", minus.jd_tdb, plus.jd_tdb)
        node, apogee = native.osculating_lunar_points(
            moon.evaluate(now.jd_tdb), now.rotation, now.obliquity, step_days,
            moon.evaluate(minus.jd_tdb), minus.rotation, minus.obliquity,
            moon.evaluate(plus.jd_tdb), plus.rotation, plus.obliquity)
        out["True Node"], out["Osculating Apogee"] = node, apogee
    return out
