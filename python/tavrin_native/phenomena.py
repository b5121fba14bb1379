"""How a body looks from where it is seen: phase, size, brightness, and the
refraction of its altitude.

- Phase angle: the angle at the body between the Sun and the observer, the
  body taken one light time before the observation and the Sun then.
  Illuminated fraction: (1 + cos phase angle) / 2.
- Elongation: the angle between the apparent Sun and the apparent body as
  seen by the observer, positive when the body's apparent ecliptic longitude
  is east of (greater than) the Sun's, negative west of it.
- Angular diameter: 2 asin(R / distance) with the equatorial radii of the
  IAU Working Group on Cartographic Coordinates and Rotational Elements
  (Archinal et al. 2018); the Sun's is 696000 km, as the eclipses take it.
- Magnitude (apparent visual): Mercury to Neptune by Mallama and Hilton,
  "Computing apparent planetary magnitudes for the Astronomical Almanac"
  (2018), as skyfield's ``planetary_magnitude`` evaluates them (Saturn with
  its rings, Mars without the rotational and orbital corrections, Neptune's
  unit magnitude changing with the year); the Sun −26.74 at 1 au; the Moon
  by Allen's phase law, V = 0.23 + 5 log10(r Δ) + 0.026 |α| + 4.0e-9 α⁴ (r,
  Δ in au, α in degrees; Allen, Astrophysical Quantities, 3rd ed. 1973, as
  Krisciunas and Schaefer 1991 use it), applied up to a phase angle of 150°.
  None where no formula applies: Pluto, Saturn beyond a phase angle of 6.5°
  or a ring opening of 27°, Neptune beyond 1.9° before the year 2000, the
  Moon beyond 150°.
- Refraction: Bennett's formula for the refraction of an apparent altitude
  (Bennett 1982, as the Astronomical Almanac gives it) scaled for
  temperature and pressure, R = (0.28 P / (T + 273)) cot(h + 7.31 / (h +
  4.4)) arcminutes, taken as zero below −1° and above 89.9° of apparent
  altitude; the apparent altitude of a geometric one is found by iterating h
  = h0 + R(h), as skyfield does, to 1e-9°."""

import math

SUN_MAGNITUDE_AT_1_AU = -26.74
KM_PER_AU = 149597870.7

# Equatorial radii, km.
RADII_KM = {"Sun": 696000.0, "Moon": 1737.4, "Mercury": 2440.53, "Venus": 6051.8, "Mars": 3396.19,
            "Jupiter": 71492.0, "Saturn": 60268.0, "Uranus": 25559.0, "Neptune": 24764.0, "Pluto": 1188.3}

# North poles (ICRS unit vectors) of Saturn and Uranus, for the latitudes of
# the Sun and the observer seen from the planet: IAU right ascension and
# declination at J2000 (Saturn 40.589°, 83.537°; Uranus 257.311°, −15.175°).
def _pole(ra: float, dec: float) -> tuple[float, float, float]:
    a, d = math.radians(ra), math.radians(dec)
    return (math.cos(d) * math.cos(a), math.cos(d) * math.sin(a), math.sin(d))


_SATURN_POLE = _pole(40.589, 83.537)
_URANUS_POLE = _pole(257.311, -15.175)

STANDARD_TEMPERATURE_C = 10.0
STANDARD_PRESSURE_MBAR = 1010.0
MOON_PHASE_LIMIT = 150.0


def _dot(a, b) -> float:
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def _norm(a) -> float:
    return math.sqrt(_dot(a, a))


def angle_between(a, b) -> float:
    """The angle between two 3-vectors, degrees (atan2 of the cross and dot
    products: precise at every angle)."""
    cx = a[1] * b[2] - a[2] * b[1]
    cy = a[2] * b[0] - a[0] * b[2]
    cz = a[0] * b[1] - a[1] * b[0]
    return math.degrees(math.atan2(math.sqrt(cx * cx + cy * cy + cz * cz), _dot(a, b)))


def illuminated_fraction(phase_angle: float) -> float:
    """The lit fraction of the disc for a phase angle in degrees."""
    return (1.0 + math.cos(math.radians(phase_angle))) / 2.0


def angular_diameter_arcsec(body: str, distance_km: float) -> float:
    """Apparent equatorial diameter of a body at a distance, arcseconds."""
    return 2.0 * math.degrees(math.asin(min(1.0, RADII_KM[body] / distance_km))) * 3600.0


def _sub_latitude(pole, vector) -> float:
    """The latitude (degrees) on a planet, of the point under the direction
    `vector` points away from (planet-centric, from the pole)."""
    return angle_between(pole, vector) - 90.0


def _mercury(r, delta, a, *_):
    return -0.613 + 5.0 * math.log10(r * delta) + (
        6.3280e-02 * a - 1.6336e-03 * a ** 2 + 3.3644e-05 * a ** 3 - 3.4265e-07 * a ** 4
        + 1.6893e-09 * a ** 5 - 3.0334e-12 * a ** 6)


def _venus(r, delta, a, *_):
    if a < 163.7:
        phase = -1.044e-03 * a + 3.687e-04 * a ** 2 - 2.814e-06 * a ** 3 + 8.938e-09 * a ** 4
    else:
        phase = 236.05828 + 4.384 - 2.81914 * a + 8.39034e-03 * a ** 2
    return -4.384 + 5.0 * math.log10(r * delta) + phase


def _mars(r, delta, a, *_):
    if a <= 50.0:
        return -1.601 + 5.0 * math.log10(r * delta) + 2.267e-02 * a - 1.302e-04 * a ** 2
    return -0.367 + 5.0 * math.log10(r * delta) - 0.02573 * a + 0.0003445 * a ** 2


def _jupiter(r, delta, a, *_):
    if a <= 12.0:
        return -9.395 + 5.0 * math.log10(r * delta) + (6.16e-04 * a - 3.7e-04) * a
    x = a / 180.0
    return -9.428 + 5.0 * math.log10(r * delta) - 2.5 * math.log10(
        ((((-1.876 * x + 2.809) * x - 0.062) * x - 0.363) * x - 1.507) * x + 1.0)


def _saturn(r, delta, a, sun_latitude, observer_latitude, _year):
    product = sun_latitude * observer_latitude
    opening = math.sqrt(product) if product >= 0.0 else 0.0
    if a > 6.5 or opening > 27.0:
        return None
    s = math.sin(math.radians(opening))
    return (-8.914 - 1.825 * s + 0.026 * a - 0.378 * s * math.exp(-2.25 * a)) + 5.0 * math.log10(r * delta)


def _uranus(r, delta, a, sun_latitude, observer_latitude, _year):
    latitude = (abs(sun_latitude) + abs(observer_latitude)) / 2.0
    magnitude = -7.110 + 5.0 * math.log10(r * delta) - 0.00084 * latitude
    if a > 3.1:
        magnitude += (1.045e-4 * a + 6.587e-3) * a
    return magnitude


def _neptune(r, delta, a, _sun_latitude, _observer_latitude, year):
    magnitude = min(-6.89, max(-7.00, -6.89 - 0.0054 * (year - 1980.0))) + 5.0 * math.log10(r * delta)
    if a > 1.9:
        if year < 2000.0:
            return None
        magnitude += 7.944e-3 * a + 9.617e-5 * a ** 2
    return magnitude


def _moon(r, delta, a, *_):
    if a > MOON_PHASE_LIMIT:
        return None
    return 0.23 + 5.0 * math.log10(r * delta) + 0.026 * a + 4.0e-9 * a ** 4


_MAGNITUDES = {"Mercury": _mercury, "Venus": _venus, "Mars": _mars, "Jupiter": _jupiter, "Saturn": _saturn,
               "Uranus": _uranus, "Neptune": _neptune, "Moon": _moon}
_POLES = {"Saturn": _SATURN_POLE, "Uranus": _URANUS_POLE}


def magnitude(body: str, sun_to_body_km, observer_to_body_km, julian_year: float) -> float | None:
    """Apparent visual magnitude of a body from its heliocentric and its
    observer-centred vectors (ICRS, km; for the Sun the first is ignored),
    at a Julian year (Neptune's brightness drifts); None where no formula
    applies."""
    delta = _norm(observer_to_body_km) / KM_PER_AU
    if body == "Sun":
        return SUN_MAGNITUDE_AT_1_AU + 5.0 * math.log10(delta)
    function = _MAGNITUDES.get(body)
    if function is None:
        return None
    r = _norm(sun_to_body_km) / KM_PER_AU
    phase = angle_between(sun_to_body_km, observer_to_body_km)
    pole = _POLES.get(body)
    sun_latitude = observer_latitude = 0.0
    if pole is not None:
        sun_latitude = _sub_latitude(pole, sun_to_body_km)
        observer_latitude = _sub_latitude(pole, observer_to_body_km)
    return function(r, delta, phase, sun_latitude, observer_latitude, julian_year)


def refraction(apparent_altitude: float, temperature_c: float = STANDARD_TEMPERATURE_C,
               pressure_mbar: float = STANDARD_PRESSURE_MBAR) -> float:
    """Refraction (degrees) at an apparent altitude (degrees) by Bennett's
    formula; zero below −1° and above 89.9°."""
    if not -1.0 <= apparent_altitude <= 89.9:
        return 0.0
    cotangent = 1.0 / math.tan(math.radians(apparent_altitude + 7.31 / (apparent_altitude + 4.4)))
    return cotangent / 60.0 * (0.28 * pressure_mbar / (temperature_c + 273.0))


def refracted_altitude(altitude: float, temperature_c: float = STANDARD_TEMPERATURE_C,
                       pressure_mbar: float = STANDARD_PRESSURE_MBAR) -> float:
    """The apparent (refracted) altitude, degrees, of a geometric altitude:
    the solution of h = altitude + refraction(h)."""
    apparent = altitude
    for _ in range(50):
        updated = altitude + refraction(apparent, temperature_c, pressure_mbar)
        if abs(updated - apparent) <= 1e-9:
            return updated
        apparent = updated
    return apparent
