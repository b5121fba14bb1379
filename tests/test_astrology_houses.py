"""Angles and house cusps, against pyswisseph's houses_armc and pyerfa."""

import math
import subprocess
import sys

import erfa
import numpy as np
import pytest
import swisseph as swe

from lock_release import other_thread_runs_during
from tavrin_native import register_nutation_tables

MICROARCSECOND = 1e-6 / 3600.0
SYSTEMS = "PKORCEWBMXTVDS"
ARMCS = [0.3 + 7.5 * k for k in range(48)]
OBLIQUITIES = (10.0, 23.44, 30.0)
LATITUDES = (-89.0, -80.0, -70.0, -66.0, -60.0, -45.0, -20.0, -0.5, 0.5, 20.0, 45.0, 60.0, 66.0, 70.0, 80.0, 89.0)


def separation(a, b):
    return abs((a - b + 180.0) % 360.0 - 180.0)


def largest_separation(ours, theirs):
    return max(separation(a, b) for a, b in zip(ours, theirs))


def cusps_of(native, armc, obliquity, lat, system):
    asc = native.asc_from_armc(armc, obliquity, lat)
    mc = native.mc_from_armc(armc, obliquity)
    return native.calculate_houses_cusps(armc, obliquity, lat, asc, mc, system)


def within_polar_circle(lat, obliquity):
    return abs(lat) > 90.0 - obliquity


def equatorial_longitude(longitude, obliquity):
    """Right ascension of an ecliptic point of latitude 0 (degrees)."""
    lam, eps = math.radians(longitude), math.radians(obliquity)
    return math.degrees(math.atan2(math.sin(lam) * math.cos(eps), math.cos(lam))) % 360.0


def ecliptic_longitude_of_equator_point(ra, obliquity):
    """Ecliptic longitude of the equator direction at right ascension `ra`,
    by rotating the equatorial frame about the x axis."""
    eps = math.radians(obliquity)
    rotation = np.array([[1.0, 0.0, 0.0], [0.0, math.cos(eps), math.sin(eps)], [0.0, -math.sin(eps), math.cos(eps)]])
    x, y, _ = rotation @ np.array([math.cos(math.radians(ra)), math.sin(math.radians(ra)), 0.0])
    return math.degrees(math.atan2(y, x)) % 360.0


def alcabitius_from(native, armc, obliquity, asc):
    """Alcabitius cusps built on a given ascendant: its semi-arcs trisected
    in right ascension, each point taken to the ecliptic along its hour
    circle (the ecliptic degree of that right ascension)."""
    dsa = (equatorial_longitude(asc, obliquity) - armc) % 360.0
    dsa = 360.0 - dsa if dsa > 180.0 else dsa
    nsa = 180.0 - dsa
    c11, c12 = (native.mc_from_armc(armc + f * dsa, obliquity) for f in (1 / 3, 2 / 3))
    c2, c3 = (native.mc_from_armc(armc + 180.0 - f * nsa, obliquity) for f in (2 / 3, 1 / 3))
    mc = native.mc_from_armc(armc, obliquity)
    return [(c + offset) % 360.0 for c, offset in
            [(asc, 0), (c2, 0), (c3, 0), (mc, 180), (c11, 180), (c12, 180), (asc, 180), (c2, 180), (c3, 180),
             (mc, 0), (c11, 0), (c12, 0)]]


@pytest.fixture(scope="module")
def registered(native):
    register_nutation_tables()
    return native


# --- angles ------------------------------------------------------------------


def test_angles_against_swisseph(native):
    """MC, ascendant and vertex agree with swe.houses_armc to rounding; beyond
    the polar circles the two pick opposite ends of the horizon line as the
    ascendant in some charts: ours is the end nearer the east point of the
    equator, and there the peer's is exactly ours + 180."""
    flipped = 0
    for armc in ARMCS:
        for lat in LATITUDES:
            for obliquity in OBLIQUITIES:
                _, ascmc = swe.houses_armc(armc, lat, obliquity, b"E")
                asc = native.asc_from_armc(armc, obliquity, lat)
                assert separation(native.mc_from_armc(armc, obliquity), ascmc[1]) < 1e-11
                assert separation(native.vertex_from_armc(armc, obliquity, lat), ascmc[3]) < 1e-9
                assert separation(asc, armc + 90.0) < 90.0
                if separation(asc, ascmc[0]) > 1e-9:
                    assert within_polar_circle(lat, obliquity)
                    assert separation(asc + 180.0, ascmc[0]) < 1e-9
                    flipped += 1
    assert flipped > 0


def test_east_point_is_the_ecliptic_longitude_of_the_equator_point_due_east(native):
    """The peer's "equatorial ascendant" is the ecliptic point with right
    ascension ARMC + 90; ours is the ecliptic longitude of the equator point
    itself at that right ascension."""
    for armc in ARMCS:
        for obliquity in OBLIQUITIES:
            ours = native.east_point_from_armc(armc, obliquity)
            assert separation(ours, ecliptic_longitude_of_equator_point(armc + 90.0, obliquity)) < 1e-10
            _, ascmc = swe.houses_armc(armc, 45.0, obliquity, b"E")
            assert separation(equatorial_longitude(ascmc[4], obliquity), armc + 90.0) < 1e-9


@pytest.mark.parametrize(
    "armc, obliquity, lat, mc, asc, east",
    [(0.0, 0.0, 0.0, 0.0, 90.0, 90.0), (90.0, 23.44, 0.0, 90.0, 180.0, 180.0)])
def test_angles_in_simple_configurations(native, armc, obliquity, lat, mc, asc, east):
    assert native.mc_from_armc(armc, obliquity) == pytest.approx(mc, abs=1e-12)
    assert native.asc_from_armc(armc, obliquity, lat) == pytest.approx(asc, abs=1e-12)
    assert native.east_point_from_armc(armc, obliquity) == pytest.approx(east, abs=1e-12)


@pytest.mark.parametrize("lat", [0.0, 1e-12, -1e-12])
def test_vertex_on_the_equator_is_zero(native, lat):
    assert native.vertex_from_armc(123.0, 23.44, lat) == 0.0


def test_reduce_local_angles_against_erfa(registered):
    """Nutation and obliquity within a microarcsecond of ERFA's 2006/2000A,
    the local sidereal time within 0.5 milliarcseconds of gst06a: the mean
    sidereal time polynomial takes its centuries from UT instead of TT (0.1
    mas for a ΔT of 69 s), and the equation of the equinoxes projects the
    nutation with the true obliquity instead of the mean one (up to 0.3
    mas)."""
    native = registered
    for year, lat, lon in [(1950, 51.5, -0.1), (1990, -33.9, 151.2), (2024, 40.7, -74.0), (2049, 64.1, -21.9)]:
        jd_ut = sum(erfa.cal2jd(year, 6, 21)) + 0.37
        jd_tt = jd_ut + 69.0 / 86400.0
        armc, obliquity, dpsi, mc, asc, vertex, east = native.reduce_local_angles(jd_ut, jd_tt, lat, lon)
        ref_dpsi, ref_deps = erfa.nut06a(jd_tt, 0.0)
        assert dpsi == pytest.approx(math.degrees(ref_dpsi), abs=MICROARCSECOND)
        assert obliquity == pytest.approx(math.degrees(erfa.obl06(jd_tt, 0.0) + ref_deps), abs=MICROARCSECOND)
        assert separation(armc, math.degrees(erfa.gst06a(jd_ut, 0.0, jd_tt, 0.0)) + lon) < 500 * MICROARCSECOND
        assert 0.0 <= armc < 360.0
        assert (mc, asc, vertex, east) == (native.mc_from_armc(armc, obliquity),
                                           native.asc_from_armc(armc, obliquity, lat),
                                           native.vertex_from_armc(armc, obliquity, lat),
                                           native.east_point_from_armc(armc, obliquity))


def test_reduce_local_angles_needs_the_nutation_tables():
    script = ("import _tavrin_native as n\n"
              "try:\n    n.reduce_local_angles(2451545.0, 2451545.0, 0.0, 0.0)\n"
              "except RuntimeError as e:\n    print(e)\n")
    result = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, check=True)
    assert result.stdout == "Native IERS 2000_R06 nutation tables are not registered\n"


# --- cusps against the peer ---------------------------------------------------


@pytest.mark.parametrize("system", SYSTEMS)
def test_cusps_against_swisseph(native, system):
    """Every cusp where both define the system: Placidus to the peer's
    iteration tolerance (a few 1e-6 degrees near the polar circles), the rest
    to rounding. The one convention difference is the polar ascendant (see
    the angles): the ascendant and descendant then trade places, and the
    systems built on the ascendant follow it."""
    compared = 0
    for armc in ARMCS:
        for lat in LATITUDES:
            for obliquity in OBLIQUITIES:
                try:
                    theirs, ascmc = swe.houses_armc(armc, lat, obliquity, system.encode())
                except swe.Error:
                    continue  # the peer refuses Koch and Placidus within the polar circles
                ours = cusps_of(native, armc, obliquity, lat, system)
                assert len(ours) == 12
                compared += 1
                tolerance = 5e-6 if system == "P" else 1e-9
                asc = native.asc_from_armc(armc, obliquity, lat)
                if separation(asc, ascmc[0]) > 1e-9:
                    if system in "RC":
                        ours = [ours[6], *ours[1:6], ours[0], *ours[7:]]
                    elif system == "B":
                        ours = alcabitius_from(native, armc, obliquity, ascmc[0])
                    elif system in "OEWVDS":
                        ours = native.calculate_houses_cusps(armc, obliquity, lat, ascmc[0], ascmc[1], system)
                    elif system == "T":
                        ours[0], ours[6] = ours[6], ours[0]
                    else:
                        assert system in "MX"  # built on the equator alone
                if system == "T" and within_polar_circle(lat, obliquity):
                    # Beyond the polar circles the peer may take the other end
                    # of a cusp's line (and of the MC's): cusp by cusp, exactly
                    # ours or ours + 180.
                    ours = [c if separation(c, t) < 90.0 else (c + 180.0) % 360.0 for c, t in zip(ours, theirs)]
                assert largest_separation(ours, theirs) < tolerance, (armc, lat, obliquity)
    assert compared > 500


def semi_arc_residual(cusp, armc, obliquity, lat, fraction, upper):
    """How far a Placidus cusp is from its defining hour angle (degrees)."""
    eps, phi = math.radians(obliquity), math.radians(lat)
    dec = math.asin(math.sin(math.radians(cusp)) * math.sin(eps))
    dsa = math.degrees(math.acos(-math.tan(phi) * math.tan(dec)))
    meridian_distance = (equatorial_longitude(cusp, obliquity) - armc) % 360.0
    if upper:
        return separation(meridian_distance, fraction * dsa)
    return separation(meridian_distance, 180.0 - fraction * (180.0 - dsa))


def test_placidus_cusps_trisect_the_semi_arcs(native):
    for armc in ARMCS:
        for lat in (-66.0, -45.0, 0.5, 30.0, 52.0, 66.0):
            cusps = cusps_of(native, armc, 23.44, lat, "P")
            for index, fraction, upper in [(10, 1 / 3, True), (11, 2 / 3, True), (2, 1 / 3, False),
                                           (1, 2 / 3, False)]:
                assert semi_arc_residual(cusps[index], armc, 23.44, lat, fraction, upper) < 1e-9


def test_placidus_is_undefined_at_polar_latitudes_and_koch_is_not(native):
    def failures(lat):
        count = 0
        for armc in ARMCS:
            try:
                cusps_of(native, armc, 23.44, lat, "P")
            except ValueError as error:
                assert str(error) == "placidus semi-arc event out of domain"
                count += 1
        return count

    assert failures(70.0) == len(ARMCS)
    assert failures(-70.0) == len(ARMCS)
    assert len(ARMCS) / 2 < failures(67.0) < len(ARMCS)
    assert failures(66.0) == 0
    assert len(cusps_of(native, 0.0, 23.44, 70.0, "K")) == 12


def test_quadrant_systems_have_opposite_cusps(native):
    for system in "KRCBT":
        for armc in ARMCS:
            for lat in (-80.0, -40.0, 10.0, 52.0, 75.0):
                cusps = cusps_of(native, armc, 23.44, lat, system)
                for k in range(6):
                    assert separation(cusps[k + 6], cusps[k] + 180.0) < 1e-9


@pytest.mark.parametrize("lat", [-89.9, -80.0, -70.0, -66.6, 66.6, 70.0, 80.0, 89.9])
def test_the_new_systems_stay_defined_beyond_the_polar_circles(native, lat):
    """Alcabitius divides the ascendant's semi-arc, which exists wherever the
    ascendant does (it lies on the horizon); Polich-Page intersects circles
    of position with the ecliptic, which always meet: no polar failure, as
    for Koch, while Placidus fails there."""
    for armc in ARMCS:
        for system in "BMXTVDS":
            cusps = cusps_of(native, armc, 23.44, lat, system)
            assert all(math.isfinite(c) and 0.0 <= c <= 360.0 for c in cusps), (system, armc)
            assert len({round(c, 9) % 360.0 for c in cusps}) == 12, (system, armc)
    if abs(lat) >= 70.0:
        with pytest.raises(ValueError, match="^placidus semi-arc event out of domain$"):
            cusps_of(native, ARMCS[0], 23.44, lat, "P")


def test_angles_and_cusps_the_new_systems_share(native):
    """Cusp 10 is the MC for the systems built on the meridian and the
    ascendant for Alcabitius and Polich-Page; Morinus starts at the east
    point, Vehlow puts the ascendant in the middle of house 1, and each
    Sripati cusp lies midway between two Porphyry cusps, so that every
    Porphyry cusp falls inside its own Sripati house."""
    for armc in ARMCS:
        for lat in (-50.0, 10.0, 60.0):
            asc, mc = native.asc_from_armc(armc, 23.44, lat), native.mc_from_armc(armc, 23.44)
            for system in "BTX":
                assert separation(cusps_of(native, armc, 23.44, lat, system)[9], mc) < 1e-12
            for system in "BT":
                assert separation(cusps_of(native, armc, 23.44, lat, system)[0], asc) < 1e-12
            assert separation(cusps_of(native, armc, 23.44, lat, "M")[0],
                              native.east_point_from_armc(armc, 23.44)) < 1e-12
            assert separation(cusps_of(native, armc, 23.44, lat, "V")[0], asc - 15.0) < 1e-12
            assert separation(cusps_of(native, armc, 23.44, lat, "D")[9], mc) < 1e-12
            sripati = cusps_of(native, armc, 23.44, lat, "S")
            porphyry = cusps_of(native, armc, 23.44, lat, "O")
            for k in range(12):
                previous = porphyry[k - 1]
                assert separation(sripati[k], previous + ((porphyry[k] - previous) % 360.0) / 2.0) < 1e-9
                assert (porphyry[k] - sripati[k]) % 360.0 < (sripati[(k + 1) % 12] - sripati[k]) % 360.0


def test_regiomontanus_and_campanus_keep_the_mc_above_the_horizon(native):
    """At 80 N with the MC at the winter solstice, the MC degree culminates
    below the horizon: the two systems take the opposite degree as cusp 10."""
    armc, obliquity, lat = 270.0, 23.44, 80.0
    mc = native.mc_from_armc(armc, obliquity)
    for system in "RC":
        cusps = cusps_of(native, armc, obliquity, lat, system)
        assert cusps[9] == pytest.approx((mc + 180.0) % 360.0, abs=1e-12)
        assert cusps[3] == pytest.approx(mc, abs=1e-12)
    assert cusps_of(native, armc, obliquity, lat, "K")[9] == mc
    assert cusps_of(native, armc, obliquity, 60.0, "P")[9] == native.mc_from_armc(armc, obliquity)


# --- cusps from the arguments -------------------------------------------------


def test_equal_and_whole_sign_cusps(native):
    assert native.calculate_houses_cusps(0.0, 23.44, 50.0, 359.5, 270.0, "E") == pytest.approx(
        [(359.5 + 30.0 * k) % 360.0 for k in range(12)], abs=1e-12)
    assert native.calculate_houses_cusps(0.0, 23.44, 50.0, 359.5, 270.0, "W") == [
        (330.0 + 30.0 * k) % 360.0 for k in range(12)]


def test_porphyry_returns_asc_and_mc_unreduced(native):
    cusps = native.calculate_houses_cusps(0.0, 0.0, 0.0, 400.0, -20.0, "O")
    assert cusps[0] == 400.0 and cusps[9] == -20.0
    # Quadrants trisected: asc 40 (as 400), IC 160, descendant 220, MC 340.
    assert cusps[1:9] == pytest.approx([80.0, 120.0, 160.0, 180.0, 200.0, 220.0, 260.0, 300.0], abs=1e-12)
    assert cusps[10:] == pytest.approx([0.0, 20.0], abs=1e-12)


def test_house_system_code_is_the_first_character(native):
    args = (123.0, 23.44, 48.0, 0.0, 0.0)
    assert native.calculate_houses_cusps(*args, "Placidus") == native.calculate_houses_cusps(*args, "P")
    assert native.calculate_houses_cusps(*args, "Topocentric") == native.calculate_houses_cusps(*args, "T")
    for system, message in [("", "House system code cannot be empty"),
                            ("Q", "Unsupported native house system: Q"),
                            ("p", "Unsupported native house system: p"),
                            ("x", "Unsupported native house system: x"),
                            ("\u00e9quiv", "Unsupported native house system: \u00e9"),
                            ("\U0001d4ab", "Unsupported native house system: \U0001d4ab")]:
        with pytest.raises(ValueError, match=f"^{message}$"):
            native.calculate_houses_cusps(*args, system)
    with pytest.raises(TypeError):
        native.calculate_houses_cusps(*args, 1)


@pytest.mark.parametrize("system, args", [
    ("P", (math.nan, 23.44, 48.0, 0.0, 0.0)),
    ("K", (10.0, math.inf, 48.0, 0.0, 0.0)),
    ("R", (10.0, 23.44, math.nan, 0.0, 0.0)),
    ("C", (10.0, 23.44, -math.inf, 0.0, 0.0)),
    ("O", (10.0, 23.44, 48.0, 0.0, math.nan)),
    ("E", (10.0, 23.44, 48.0, math.inf, 0.0)),
    ("W", (10.0, 23.44, 48.0, math.nan, 0.0)),
    ("B", (10.0, 23.44, math.inf, 0.0, 0.0)),
    ("T", (math.nan, 23.44, 48.0, 0.0, 0.0)),
    ("M", (10.0, math.nan, 48.0, 0.0, 0.0)),
    ("X", (math.inf, 23.44, 48.0, 0.0, 0.0)),
    ("V", (10.0, 23.44, 48.0, -math.inf, 0.0)),
    ("D", (10.0, 23.44, 48.0, 0.0, math.nan)),
    ("S", (10.0, 23.44, 48.0, math.nan, 0.0)),
])
def test_non_finite_inputs_are_refused(native, system, args):
    with pytest.raises(ValueError, match="^House cusps require finite angles and latitude$"):
        native.calculate_houses_cusps(*args, system)


@pytest.mark.parametrize("system, args", [
    ("P", (10.0, 23.44, 48.0, math.nan, math.nan)),
    ("B", (10.0, 23.44, 48.0, math.nan, math.inf)),
    ("T", (10.0, 23.44, 48.0, math.inf, math.nan)),
    ("M", (10.0, 23.44, math.nan, math.nan, math.nan)),
    ("X", (10.0, 23.44, math.inf, math.nan, math.nan)),
    ("O", (math.nan, math.nan, math.nan, 10.0, 100.0)),
    ("S", (math.nan, math.nan, math.nan, 10.0, 100.0)),
    ("V", (math.nan, math.nan, math.nan, 10.0, math.nan)),
    ("D", (math.nan, math.nan, math.nan, math.nan, 100.0)),
])
def test_unused_inputs_are_not_checked(native, system, args):
    assert all(math.isfinite(c) for c in native.calculate_houses_cusps(*args, system))


def test_circle_cusps_on_the_horizon_fall_back_to_the_quadrant(native):
    """At latitude 90 - obliquity with ARMC 270 the ecliptic lies in the
    horizon: every house circle cuts it on the horizon, and the cusps come
    from the fallback inside the quadrant arcs instead of the altitude signs."""
    obliquity = 23.44
    for system in "KRC":
        cusps = cusps_of(native, 270.0, obliquity, 90.0 - obliquity, system)
        assert all(math.isfinite(c) and 0.0 <= c < 360.0 for c in cusps)
        for k in range(6):
            assert separation(cusps[k + 6], cusps[k] + 180.0) < 1e-9


def test_local_angles_and_cusps_release_the_lock(registered):
    # Each call is short, so the waiting thread wins the released lock only
    # now and then: many calls make it certain.
    native = registered
    armcs = ARMCS * 25
    assert other_thread_runs_during(lambda: [native.calculate_houses_cusps(a, 23.44, 48.0, 0.0, 0.0, "P")
                                             for a in armcs])
    assert other_thread_runs_during(lambda: [native.reduce_local_angles(2451545.0 + a, 2451545.0 + a, 48.0, 2.0)
                                             for a in armcs])
    assert not other_thread_runs_during(lambda: [native.asc_from_armc(a, 23.44, 48.0) for a in armcs])
