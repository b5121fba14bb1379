"""Solar and lunar eclipses between two dates, classified as people expect.

The native syzygy search lists the new and full moons close to a node; each
is then refined on apparent geocentric positions of the Sun and the Moon
(light time and annual aberration, from the kernel's geometric evaluators)
in the true equator of date:

- solar eclipses: greatest eclipse is the instant the axis of the Moon's
  shadow passes closest to the Earth's centre; gamma is that distance in
  equatorial Earth radii, positive when the axis passes north of the centre.
  The type comes from the umbral cone against the WGS-84 ellipsoid (total,
  annular, hybrid when the umbra reaches the surface at greatest eclipse but
  not at the ends of the track, or partial); the magnitude is the fraction
  of the Sun's diameter covered, seen from the point of the surface nearest
  the axis (for a central eclipse: the ratio of the apparent diameters).
- lunar eclipses: greatest eclipse is the instant the Moon's centre passes
  closest to the axis of the Earth's shadow; gamma is that distance in
  equatorial Earth radii, positive when the Moon passes north of the axis.
  The shadow radii follow Danjon's rule: the Earth's radius at 45 degrees
  latitude enlarged by 1/85 for the atmosphere; magnitudes are umbral
  (penumbral for a penumbral eclipse), in units of the Moon's diameter."""

import math
from typing import NamedTuple

import _tavrin_native as native

from .ephemeris import LIGHT_TIME_MARGIN_DAYS, Ephemeris, borrowed_or_opened
from .formatting import TimeFormat
from .nutation_tables import ensure_nutation_tables
from .positions import true_of_date_frame
from .calendar import CivilTime
from .timescale import instant, instant_from_tt, tt_from_tdb

R_SUN_KM = 696000.0
# The lunar radius of eclipse predictions: k = 0.2725076 Earth radii.
R_MOON_KM = 0.2725076 * 6378.137
R_EARTH_KM = 6378.137  # WGS-84 equatorial radius
B_EARTH_KM = 6356.752314245179  # WGS-84 polar radius
C_KM_PER_DAY = 25902068371.199997

# Danjon's Earth radius for the shadow: the radius at 45 degrees latitude,
# enlarged by 1/85 for the atmosphere.
_SHADOW_EARTH_KM = R_EARTH_KM * (1.0 - 0.5 / 298.257223563) * (1.0 + 1.0 / 85.0)

# Geocentric separations beyond which no eclipse can occur (degrees), with a
# margin: the Moon's largest parallax plus the two radii.
_CANDIDATE_SEPARATION_DEG = 1.8
_REFINE_HALF_WIDTH_DAYS = 0.25
# Syzygy candidates are searched this far (days) beyond both ends of a span.
_MARGIN_DAYS = 2.0

KINDS = ("solar", "lunar", "both")


class Eclipse(NamedTuple):
    """One eclipse at its greatest phase. ``kind`` is "solar" or "lunar";
    ``type`` "total", "annular", "hybrid" or "partial" (solar), "total",
    "partial" or "penumbral" (lunar); ``utc`` the civil time and ``jd_tt``
    the TT Julian day of greatest eclipse; ``magnitude`` and ``gamma`` as
    the module documentation defines them."""
    kind: str
    type: str
    utc: CivilTime
    jd_tt: float
    magnitude: float
    gamma: float


def _sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def _dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def _scale(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def _norm(a):
    return math.sqrt(_dot(a, a))


def _angle(a, b):
    return math.acos(max(-1.0, min(1.0, _dot(a, b) / (_norm(a) * _norm(b)))))


def _apply(matrix, v):
    return tuple(row[0] * v[0] + row[1] * v[1] + row[2] * v[2] for row in matrix)


class _ApparentSunMoon:
    """Apparent geocentric Sun and Moon (km, ICRF axes) at a TDB Julian day:
    each body one light time earlier as seen from the Earth's barycentric
    position, then aberrated by the Earth's barycentric velocity."""

    def __init__(self, ephemeris: Ephemeris, start: float, end: float):
        self._earth = ephemeris.barycentric("Earth", start, end)
        self._sun = ephemeris.barycentric("Sun", start, end)
        self._moon = ephemeris.barycentric("Moon", start, end)

    @staticmethod
    def _retarded(body, observer, jd_tdb, iterations):
        tau = 0.0
        for _ in range(iterations):
            p = _sub(body.evaluate(jd_tdb - tau)[:3], observer)
            tau = _norm(p) / C_KM_PER_DAY
        return p

    def __call__(self, jd_tdb):
        state = self._earth.evaluate(jd_tdb)
        earth, velocity = state[:3], state[3:]
        sun = self._retarded(self._sun, earth, jd_tdb, 3)
        moon = self._retarded(self._moon, earth, jd_tdb, 2)
        return (native.apply_aberration_velocity(sun, velocity), native.apply_aberration_velocity(moon, velocity))


def _least(f, t0):
    """The epoch of least f within a quarter day of t0 (Brent's minimiser on
    the offset, so that its relative tolerance acts on hours, not on the
    Julian day)."""
    h = _REFINE_HALF_WIDTH_DAYS
    offset = native.brent_minimize(lambda dt: f(t0 + dt), -h, h, 1e-10, 100)
    return t0 + offset


def _shadow_axis(sun, moon):
    """Unit direction of the Moon's shadow axis (from the Sun through the
    Moon) and the axis point nearest the Earth's centre."""
    axis = _sub(moon, sun)
    axis = _scale(axis, 1.0 / _norm(axis))
    nearest = _sub(moon, _scale(axis, _dot(moon, axis)))
    return axis, nearest


def _surface_point(moon, axis):
    """(point, central): where the shadow axis first meets the WGS-84
    ellipsoid, or the point of the ellipsoid nearest the axis when it misses
    (found in coordinates where the ellipsoid is a sphere)."""
    stretch = R_EARTH_KM / B_EARTH_KM
    m = (moon[0], moon[1], moon[2] * stretch)
    k = (axis[0], axis[1], axis[2] * stretch)
    kk = _dot(k, k)
    t_near = -_dot(m, k) / kk
    nearest = _sub(m, _scale(k, -t_near))
    miss = _norm(nearest)
    if miss < R_EARTH_KM:
        t = t_near - math.sqrt((R_EARTH_KM * R_EARTH_KM - miss * miss) / kk)
        p = _sub(m, _scale(k, -t))
        central = True
    else:
        p = _scale(nearest, R_EARTH_KM / miss)
        central = False
    return (p[0], p[1], p[2] / stretch), central


def _umbral_reach(sun, moon):
    """(surface point, central, distance of the point from the axis, umbral
    radius there, axial distance of the point beyond the Moon), all in km;
    the umbral radius is positive for the umbra, negative for the antumbra."""
    axis, _ = _shadow_axis(sun, moon)
    f2 = math.asin((R_SUN_KM - R_MOON_KM) / _norm(_sub(moon, sun)))
    point, central = _surface_point(moon, axis)
    along = _dot(_sub(point, moon), axis)
    off_axis = _norm(_sub(_sub(point, moon), _scale(axis, along)))
    return point, central, off_axis, R_MOON_KM / math.cos(f2) - along * math.tan(f2), along


def _solar_circumstances(sun, moon, track_end_umbrae):
    """(type, magnitude, gamma) of a solar eclipse from apparent positions in
    the true equator of date, or None when the penumbra misses the Earth.
    `track_end_umbrae()` gives the umbral radii where the central line
    begins and ends."""
    axis, nearest = _shadow_axis(sun, moon)
    gamma = math.copysign(_norm(nearest) / R_EARTH_KM, nearest[2])
    f1 = math.asin((R_SUN_KM + R_MOON_KM) / _norm(_sub(moon, sun)))
    point, central, off_axis, umbral_radius, along = _umbral_reach(sun, moon)
    if off_axis >= R_MOON_KM / math.cos(f1) + along * math.tan(f1):
        return None
    to_sun, to_moon = _sub(sun, point), _sub(moon, point)
    s_sun = math.asin(R_SUN_KM / _norm(to_sun))
    s_moon = math.asin(R_MOON_KM / _norm(to_moon))
    if off_axis < abs(umbral_radius):
        if umbral_radius < 0.0:
            kind = "annular"
        elif central and min(track_end_umbrae(), default=1.0) < 0.0:
            # Total at greatest eclipse, annular where the track begins or
            # ends, the surface there lying farther from the Moon.
            kind = "hybrid"
        else:
            kind = "total"
        magnitude = s_moon / s_sun
    else:
        kind = "partial"
        magnitude = (s_sun + s_moon - _angle(to_sun, to_moon)) / (2.0 * s_sun)
    return kind, magnitude, gamma


def _lunar_circumstances(sun, moon):
    """(type, magnitude, gamma) of a lunar eclipse from apparent positions in
    the true equator of date, or None when the Moon misses the penumbra."""
    anti = _scale(sun, -1.0 / _norm(sun))
    distance = _angle(anti, moon)
    d_moon, d_sun = _norm(moon), _norm(sun)
    parallax = math.asin(_SHADOW_EARTH_KM / d_moon)
    sun_parallax = math.asin(R_EARTH_KM / d_sun)
    s_sun = math.asin(R_SUN_KM / d_sun)
    s_moon = math.asin(R_MOON_KM / d_moon)
    umbra = parallax - s_sun + sun_parallax
    penumbra = parallax + s_sun + sun_parallax
    umbral = (umbra + s_moon - distance) / (2.0 * s_moon)
    penumbral = (penumbra + s_moon - distance) / (2.0 * s_moon)
    across = _sub(moon, _scale(anti, _dot(moon, anti)))
    gamma = math.copysign(_norm(across) / R_EARTH_KM, across[2])
    if umbral >= 1.0:
        return "total", umbral, gamma
    if umbral > 0.0:
        return "partial", umbral, gamma
    if penumbral > 0.0:
        return "penumbral", penumbral, gamma
    return None


def _track_end_umbrae(of_date, t_mid):
    """Umbral radii at the two instants the shadow axis grazes the ellipsoid,
    before and after greatest eclipse (t_mid, TDB)."""
    stretch = R_EARTH_KM / B_EARTH_KM

    def miss(t):
        sun, moon = of_date(t)
        axis, _ = _shadow_axis(sun, moon)
        m = (moon[0], moon[1], moon[2] * stretch)
        k = (axis[0], axis[1], axis[2] * stretch)
        return _norm(_sub(m, _scale(k, _dot(m, k) / _dot(k, k)))) - R_EARTH_KM

    radii = []
    for lo, hi in ((t_mid - _REFINE_HALF_WIDTH_DAYS, t_mid), (t_mid, t_mid + _REFINE_HALF_WIDTH_DAYS)):
        if miss(lo) * miss(hi) < 0.0:
            # Solved on the offset from t_mid, to the precision of seconds.
            edge = t_mid + native.brent_root(lambda dt: miss(t_mid + dt), lo - t_mid, hi - t_mid, 1e-7, 100)
            radii.append(_umbral_reach(*of_date(edge))[3])
    return radii


def _refine(apparent, kind, candidate_tdb):
    """The eclipse near a syzygy candidate (TDB Julian day), or None."""
    frame, _ = true_of_date_frame(tt_from_tdb(candidate_tdb))

    def of_date(t):
        sun, moon = apparent(t)
        return _apply(frame, sun), _apply(frame, moon)

    if kind == "solar":
        def closeness(t):
            sun, moon = apparent(t)
            nearest = _shadow_axis(sun, moon)[1]
            return _dot(nearest, nearest)
        t = _least(closeness, candidate_tdb)
        found = _solar_circumstances(*of_date(t), lambda: _track_end_umbrae(of_date, t))
    else:
        def closeness(t):
            sun, moon = apparent(t)
            return _angle(_scale(sun, -1.0), moon)
        t = _least(closeness, candidate_tdb)
        found = _lunar_circumstances(*of_date(t))
    if found is None:
        return None
    return kind, t, found


def find_eclipses(start, end, kind="both", ephemeris=None, progress=None, calendar="auto"):
    """Every eclipse whose greatest phase lies in [start, end), by time.

    `start` and `end` are moments as `instant` reads them (text in
    `calendar`); `kind` is "solar", "lunar" or "both"; `ephemeris` an open
    `Ephemeris`, a kernel path or name, a list of them, or None for JPL
    DE440; `progress`, when given, is called with the fraction done. Returns
    a list of `Eclipse`."""
    if kind not in KINDS:
        raise ValueError(f"unknown eclipse kind {kind!r}: expected one of {', '.join(KINDS)}")
    dates = TimeFormat(calendar)
    first, last = instant(start, calendar), instant(end, calendar)
    dates.check_span(first, last)
    with borrowed_or_opened(ephemeris) as eph:
        # Candidates are searched a little beyond both ends: greatest eclipse
        # may lie up to a quarter day from its syzygy candidate.
        eph.require(first.jd_tdb - _MARGIN_DAYS, dates.date_label(first.utc), calendar)
        eph.require(last.jd_tdb + _MARGIN_DAYS, dates.date_label(last.utc), calendar)
        return _find(eph, first, last, kind, progress)


def _find(eph, first, last, kind, progress):
    margin = _MARGIN_DAYS
    ensure_nutation_tables()
    # Refinement reads up to a quarter day beyond a candidate, and the Sun
    # and Moon one light time earlier.
    reach = margin + _REFINE_HALF_WIDTH_DAYS + LIGHT_TIME_MARGIN_DAYS
    lo, hi = max(first.jd_tdb - reach, eph.start), min(last.jd_tdb + reach, eph.end)
    sun, moon = eph.geocentric("Sun", lo, hi), eph.geocentric("Moon", lo, hi)
    jobs = []
    for name in ("solar", "lunar"):
        if kind in (name, "both"):
            search = native.find_solar_syzygy_candidates if name == "solar" else native.find_lunar_syzygy_candidates
            jobs += [(t, name) for t in search(sun, moon, first.jd_tdb - margin, last.jd_tdb + margin,
                                                 _CANDIDATE_SEPARATION_DEG, 2.0)]
    jobs.sort()
    apparent = _ApparentSunMoon(eph, lo, hi)
    found = []
    for done, (t, name) in enumerate(jobs):
        refined = _refine(apparent, name, t)
        if progress is not None:
            progress((done + 1) / len(jobs))
        if refined is None:
            continue
        name, t_tdb, (type_, magnitude, gamma) = refined
        jd_tt = tt_from_tdb(t_tdb)
        if first.jd_tt <= jd_tt < last.jd_tt:
            found.append(Eclipse(name, type_, instant_from_tt(jd_tt).utc, jd_tt, magnitude, gamma))
    found.sort(key=lambda e: e.jd_tt)
    return found
