"""Sign ingresses, stations and lunar phases over a span of time.

Longitudes are the apparent geocentric ones of `PlanetaryPositions` (true
ecliptic and equinox of date, or sidereal: tropical less the ayanamsa of
date, so that ingresses are crossings of the sidereal signs), which gives
longitude and speed of every body and point in one call. The span is sampled
in TT at a fixed step; each sign change of a crossing between two samples is
refined with the module's Brent root finder, and the event's TT time becomes
UTC through the package's time layer."""

import math
from typing import Callable, NamedTuple, Sequence

import _tavrin_native as native

from .ephemeris import LIGHT_TIME_MARGIN_DAYS, borrowed_or_opened
from .calendar import CivilTime
from .formatting import SIGNS, TimeFormat
from .positions import BODIES, PlanetaryPositions
from .zodiac import ALL_BODIES, check_zodiac, select_bodies
from .progress import Progress
from .timescale import instant, instant_from_tt, tdb_from_tt

PHASES = ("new_moon", "first_quarter", "full_moon", "last_quarter")
STATION_BODIES = BODIES[2:]  # Mercury to Pluto

# One day keeps every crossing alone between two samples: the Moon moves at
# most about 15.4 degrees a day, under half a sign, and ahead of the Sun by
# under 90 degrees; the osculating apogee, the fastest point, between -3.6
# and +6.3 degrees a day (a boundary crossed and crossed back within one
# day by a point that turns there is not seen).
SCAN_STEP_DAYS = 1.0
# Brent stops once the residual (degrees, or degrees per day for stations) or
# the bracket (days) is below this: far under a millisecond for every body.
REFINE_TOLERANCE = 1e-10
REFINE_MAX_ITER = 100


class SkyEvent(NamedTuple):
    """One event: ``event`` is "ingress", "station_retrograde",
    "station_direct", "new_moon", "first_quarter", "full_moon" or
    "last_quarter"; ``body`` is "Moon" for the phases; ``longitude`` is the
    body's apparent longitude (degrees in [0, 360)) at the event; ``sign`` is
    the sign entered, for ingresses only (also when entered backwards). An
    ingress's longitude is the boundary crossed, as the last double inside
    the sign entered when that sign lies behind it, so that the longitude
    and the sign agree."""
    event: str
    body: str
    utc: CivilTime
    jd_tt: float
    longitude: float
    sign: str | None


def body_names(names: Sequence[str] | None) -> tuple[str, ...]:
    """Canonical body and point names, in the package's order, from names
    given in any case; None means the ten bodies."""
    return select_bodies(names)


def _wrap180(x: float) -> float:
    return (x + 180.0) % 360.0 - 180.0


class _Sky:
    """Apparent longitudes and speeds by body at TT Julian days."""

    def __init__(self, positions: PlanetaryPositions, zodiac: str = "tropical", ayanamsa: str | None = None):
        self._positions = positions
        self._zodiac = zodiac
        self._ayanamsa = ayanamsa

    def at(self, jd_tt: float, bodies: Sequence[str]) -> dict[str, tuple[float, float]]:
        rows = self._positions.at_tdb(tdb_from_tt(jd_tt), jd_tt, bodies, zodiac=self._zodiac, ayanamsa=self._ayanamsa)
        return {p.body: (p.longitude, p.speed) for p in rows}


def _refine(sky: _Sky, bodies: Sequence[str], residual: Callable[[dict], float], ta: float, fa: float, tb: float,
            fb: float) -> tuple[float, dict]:
    """The TT epoch in [ta, tb] where `residual` of the sky crosses zero,
    with the sky there; fa and fb are its values at the ends."""
    seen = {}

    def f(t: float) -> float:
        if t == ta:
            return fa
        if t == tb:
            return fb
        if t not in seen:
            seen[t] = sky.at(t, bodies)
        return residual(seen[t])

    root = native.brent_root(f, ta, tb, REFINE_TOLERANCE, REFINE_MAX_ITER)
    return root, seen.get(root) or sky.at(root, bodies)


def _sign_crossing(l1: float, l2: float) -> tuple[float, int] | None:
    """(cusp in [0, 360), index of the sign entered) when the longitude goes
    from l1 to l2 (less than a sign apart) across a multiple of 30."""
    end = l1 + _wrap180(l2 - l1)
    before, after = math.floor(l1 / 30.0), math.floor(end / 30.0)
    if before == after:
        return None
    if after > before:
        return (30.0 * after) % 360.0, after % 12
    return (30.0 * before) % 360.0, (before - 1) % 12


def _entered(cusp: float, sign: int) -> float:
    """The longitude of a boundary as the sign entered holds it: the cusp
    itself when entered forwards, else the largest double below it."""
    if int(cusp // 30.0) % 12 == sign:
        return cusp
    return math.nextafter(cusp or 360.0, 0.0)


def _phase_crossing(e1: float, e2: float) -> int | None:
    """Index of the quarter (multiple of 90 degrees of elongation) passed
    between two elongations, if any."""
    end = e1 + _wrap180(e2 - e1)
    before, after = math.floor(e1 / 90.0), math.floor(end / 90.0)
    if before == after:
        return None
    return max(before, after) % 4


def find_events(start, end, bodies: Sequence[str] | None = None, kernel=None, progress: Progress | None = None,
                calendar: str = "auto", zodiac: str = "tropical", ayanamsa: str | None = None) -> list[SkyEvent]:
    """Every sign ingress of the chosen bodies and points (default: the ten
    bodies), station of Mercury to Pluto and, when the Moon is chosen, lunar
    phase in [start, end), sorted by time. `start` and `end` are moments as
    `instant` reads them (text in `calendar`); `kernel` is a kernel path or
    name, a list of them, an `Ephemeris` or a `PlanetaryPositions` (default:
    JPL DE440); `progress` receives the fraction of the span done. In the
    sidereal `zodiac` (with an ayanamsa, default lahiri) the ingresses are
    into sidereal signs and the longitudes sidereal. The end must come after
    the start."""
    chosen = body_names(bodies)
    name = check_zodiac(zodiac, ayanamsa)
    dates = TimeFormat(calendar)
    first, last = instant(start, calendar), instant(end, calendar)
    dates.check_span(first, last)
    with borrowed_or_opened(kernel, PlanetaryPositions) as positions:
        # The speeds come from positions one hour either side, each read one
        # light time earlier.
        margin = 1.0 / 24.0
        positions.ephemeris.require(first.jd_tdb - margin - LIGHT_TIME_MARGIN_DAYS, dates.date_label(first.utc),
                                    calendar)
        positions.ephemeris.require(last.jd_tdb + margin, dates.date_label(last.utc), calendar)
        events = _scan(_Sky(positions, zodiac, name), chosen, first.jd_tt, last.jd_tt, progress)
    events.sort(key=lambda e: e.jd_tt)
    return events


def _scan(sky: _Sky, chosen: tuple[str, ...], t0: float, t1: float, progress: Progress | None) -> list[SkyEvent]:
    phases = "Moon" in chosen
    sampled = tuple(b for b in ALL_BODIES if b in chosen or (phases and b == "Sun"))
    found = []
    if t1 <= t0:
        return found
    steps = max(1, math.ceil((t1 - t0) / SCAN_STEP_DAYS))
    ta, sa = t0, sky.at(t0, sampled)
    for k in range(1, steps + 1):
        tb = t1 if k == steps else t0 + k * SCAN_STEP_DAYS
        sb = sky.at(tb, sampled)
        found.extend(_events_between(sky, chosen, phases, ta, sa, tb, sb))
        ta, sa = tb, sb
        if progress is not None:
            progress.update(k / steps)
    return [_record(*item) for item in found if t0 <= item[2] < t1]


def _events_between(sky, chosen, phases, ta, sa, tb, sb):
    """(event, body, jd_tt, longitude, sign) of every event between two samples."""
    out = []
    for body in chosen:
        (la, va), (lb, vb) = sa[body], sb[body]
        crossing = _sign_crossing(la, lb)
        if crossing is not None:
            cusp, sign = crossing
            t, _ = _refine(sky, (body,), lambda s, b=body, c=cusp: _wrap180(s[b][0] - c),
                           ta, _wrap180(la - cusp), tb, _wrap180(lb - cusp))
            out.append(("ingress", body, t, _entered(cusp, sign), SIGNS[sign]))
        if body in STATION_BODIES and (va > 0.0 >= vb or va < 0.0 <= vb):
            t, sky_t = _refine(sky, (body,), lambda s, b=body: s[b][1], ta, va, tb, vb)
            out.append(("station_retrograde" if va > 0.0 else "station_direct", body, t, sky_t[body][0], None))
    if phases:
        ea = (sa["Moon"][0] - sa["Sun"][0]) % 360.0
        eb = (sb["Moon"][0] - sb["Sun"][0]) % 360.0
        quarter = _phase_crossing(ea, eb)
        if quarter is not None:
            angle = 90.0 * quarter
            t, sky_t = _refine(sky, ("Sun", "Moon"), lambda s, a=angle: _wrap180(s["Moon"][0] - s["Sun"][0] - a),
                               ta, _wrap180(ea - angle), tb, _wrap180(eb - angle))
            out.append((PHASES[quarter], "Moon", t, sky_t["Moon"][0], None))
    return out


def _record(event: str, body: str, jd_tt: float, longitude: float, sign: str | None) -> SkyEvent:
    return SkyEvent(event, body, instant_from_tt(jd_tt).utc, jd_tt, longitude, sign)
