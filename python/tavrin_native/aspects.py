"""Aspects between the bodies of a chart.

Two bodies are in an aspect when the angle between their ecliptic
longitudes (0 to 180 degrees) lies within the aspect's orb of its exact
angle; where two aspects would hold, the closer one is kept. The orb of a
found aspect is that distance from exact. It is applying when the orb is
shrinking, judged from the bodies' speeds at the instant (degrees of
longitude per day), and separating otherwise.

Default orbs (degrees): conjunction and opposition 8, trine 8, square 7,
sextile 6; the minor aspects semi-sextile 2, quincunx 3, semi-square 2,
sesquiquadrate 2, quintile 2, bi-quintile 2. An orb may be changed to any
value above 0 and up to 15 degrees."""

import functools
from collections.abc import Iterable, Mapping
from typing import NamedTuple

# name: (exact angle, default orb), in degrees.
MAJOR_ASPECTS = {"conjunction": (0.0, 8.0), "opposition": (180.0, 8.0), "trine": (120.0, 8.0),
                 "square": (90.0, 7.0), "sextile": (60.0, 6.0)}
MINOR_ASPECTS = {"semi-sextile": (30.0, 2.0), "quincunx": (150.0, 3.0), "semi-square": (45.0, 2.0),
                 "sesquiquadrate": (135.0, 2.0), "quintile": (72.0, 2.0), "bi-quintile": (144.0, 2.0)}
ASPECTS = {**MAJOR_ASPECTS, **MINOR_ASPECTS}
MAX_ORB = 15.0

# Two definitions of one point are not aspected to each other.
_SAME_POINT = {frozenset(("Mean Node", "True Node")), frozenset(("Mean Apogee", "Osculating Apogee"))}


class Aspect(NamedTuple):
    a: str  # the first body, in the chart's order
    b: str
    aspect: str  # a key of ASPECTS
    angle: float  # angle between the two longitudes, degrees in [0, 180]
    orb: float  # degrees from the exact angle
    applying: bool  # the orb is shrinking


def aspect_name(text: str) -> str:
    """An aspect's name from any case, with or without its hyphen
    ("Semisextile", "bi_quintile")."""
    key = "".join(ch for ch in text.lower() if ch.isalpha())
    for name in ASPECTS:
        if name.replace("-", "") == key:
            return name
    raise ValueError(f"unknown aspect {text!r}: use one of {', '.join(ASPECTS)}")


def parse_orb(text: str) -> tuple[str, float]:
    """("trine", 6.0) from "trine=6"."""
    name, sep, value = text.partition("=")
    if not sep:
        raise ValueError(f"orb {text!r} is not ASPECT=DEGREES (such as trine=6)")
    try:
        degrees = float(value)
    except ValueError:
        raise ValueError(f"orb {text!r}: {value.strip()!r} is not a number of degrees") from None
    return aspect_name(name), degrees


def aspect_orbs(changes: Mapping[str, float] | None = None, minor: bool = False) -> dict[str, float]:
    """The orbs in use: the defaults of the major aspects (and of the minor
    ones with `minor`) with `changes` applied. ValueError for an unknown
    aspect, a minor aspect without `minor`, or an orb outside (0, 15]."""
    orbs = {name: orb for name, (_, orb) in (ASPECTS if minor else MAJOR_ASPECTS).items()}
    for text, degrees in (changes or {}).items():
        name = aspect_name(text)
        if name not in orbs:
            raise ValueError(f"the orb of {name} needs the minor aspects (--minor-aspects, minor_aspects=True)")
        if not 0.0 < degrees <= MAX_ORB:
            raise ValueError(f"the orb of {name} must be above 0 and at most {MAX_ORB:g} degrees, got {degrees:g}")
        orbs[name] = float(degrees)
    return orbs


@functools.lru_cache(maxsize=64)
def _candidates(orbs: tuple[tuple[str, float], ...]) -> tuple[tuple[tuple[str, float, float], ...], ...]:
    """For each whole degree d of 0 to 180, the aspects (name, exact, orb)
    whose window [exact - orb, exact + orb] meets [d, d + 1]."""
    return tuple(tuple((name, ASPECTS[name][0], orb) for name, orb in orbs
                       if ASPECTS[name][0] - orb <= degree + 1 and ASPECTS[name][0] + orb >= degree)
                 for degree in range(181))


def find_aspects(bodies: Iterable, orbs: Mapping[str, float]) -> tuple[Aspect, ...]:
    """The aspects between every pair of `bodies` (records with body,
    longitude and speed), in the bodies' order, within `orbs` (aspect name
    to degrees, as `aspect_orbs` gives)."""
    rows = [(b.body, b.longitude, b.speed) for b in bodies]
    table = _candidates(tuple(orbs.items()))
    found = []
    for i, (a, la, va) in enumerate(rows):
        for b, lb, vb in rows[i + 1:]:
            difference = (la - lb + 180.0) % 360.0 - 180.0
            angle = difference if difference >= 0.0 else -difference
            best = None
            for name, exact, orb in table[int(angle)]:
                off = angle - exact if angle >= exact else exact - angle
                if off <= orb and (best is None or off < best[1]):
                    best = name, off, exact
            if best is None or frozenset((a, b)) in _SAME_POINT:
                continue
            name, off, exact = best
            # d(angle)/dt, then d(orb)/dt: the orb shrinks when the angle
            # moves toward the exact one.
            rate = (va - vb) if difference >= 0.0 else (vb - va)
            shrinking = rate < 0.0 if angle > exact else rate > 0.0 if angle < exact else False
            found.append(Aspect(a, b, name, angle, off, shrinking))
    return tuple(found)
