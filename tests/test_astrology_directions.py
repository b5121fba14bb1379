"""Primary directions: speculum points, single arcs, pairs and matrices."""

import math
import os
import re
import subprocess
import sys
from types import SimpleNamespace

import pytest

from lock_release import other_thread_runs_during

ARMC, GEO_LAT = 101.5, 48.2


def speculum(native, name, ra, dec, armc=ARMC, lat=GEO_LAT):
    """The speculum of a point from its equatorial coordinates."""
    ha = (armc - ra + 180.0) % 360.0 - 180.0
    dsa = 90.0 + math.degrees(math.asin(math.tan(math.radians(lat)) * math.tan(math.radians(dec))))
    nsa = 180.0 - dsa
    upper = abs(ha) <= dsa
    f = ha / dsa if upper else math.copysign(1.0 + (abs(ha) - dsa) / nsa, ha)
    return native.NativeSpeculumPoint(name, 0.0, 0.0, ra, dec, ha, dsa, nsa, upper, f, ha < 0.0)


def chart_points(native, count):
    return [speculum(native, f"p{k}", (37.0 * k + 11.3) % 360.0, 23.0 * math.sin(0.7 * k + 0.2)) for k in range(count)]


# --- independent evaluation of the arcs -----------------------------------------


def reference_w(ra, dec, pole, eastern):
    q = math.degrees(math.asin(math.tan(math.radians(dec)) * math.tan(math.radians(pole))))
    return (ra - q) % 360.0 if eastern else (ra + q) % 360.0


def reference_regiomontanus_arc(sig, prom, lat):
    h, d, phi = math.radians(sig.ha), math.radians(sig.dec), math.radians(lat)
    s = math.sin(h) * math.cos(d)
    c = math.cos(phi) * math.cos(d) * math.cos(h) + math.sin(d) * math.sin(phi)
    pole = math.degrees(math.asin(math.sin(phi) * abs(s) / math.hypot(s, c)))
    return (reference_w(prom.ra, prom.dec, pole, sig.is_eastern)
            - reference_w(sig.ra, sig.dec, pole, sig.is_eastern)) % 360.0


def reference_topocentric_arc(sig, prom, lat):
    semi_arc = sig.dsa if sig.upper else sig.nsa
    distance = abs(sig.ha) if sig.upper else 180.0 - abs(sig.ha)
    pole = math.degrees(math.atan(math.tan(math.radians(lat)) * distance / semi_arc))
    return (reference_w(prom.ra, prom.dec, pole, sig.is_eastern)
            - reference_w(sig.ra, sig.dec, pole, sig.is_eastern)) % 360.0


def reference_placidian_arc(sig, prom):
    f = sig.f
    if abs(f) <= 1.0:
        required = f * prom.dsa
    else:
        required = math.copysign(prom.dsa + (abs(f) - 1.0) * prom.nsa, f)
    return (required - prom.ha) % 360.0


def test_arcs_against_an_independent_evaluation(native):
    points = chart_points(native, 7)
    for sig in points:
        for prom in points:
            if sig is prom:
                continue
            direct, converse = native.compute_under_pole_pair_arcs(sig, prom, GEO_LAT, "R")
            assert direct == pytest.approx(reference_regiomontanus_arc(sig, prom, GEO_LAT), abs=1e-9)
            assert converse == pytest.approx(reference_regiomontanus_arc(prom, sig, GEO_LAT), abs=1e-9)
            direct, converse = native.compute_under_pole_pair_arcs(sig, prom, GEO_LAT, "T")
            assert direct == pytest.approx(reference_topocentric_arc(sig, prom, GEO_LAT), abs=1e-9)
            assert converse == pytest.approx(reference_topocentric_arc(prom, sig, GEO_LAT), abs=1e-9)
            direct, converse = native.compute_placidian_pair_arcs(sig, prom)
            assert direct == pytest.approx(reference_placidian_arc(sig, prom), abs=1e-9)
            assert converse == pytest.approx(reference_placidian_arc(prom, sig), abs=1e-9)


def test_single_value_functions_compose_into_the_pairs(native):
    sig, prom = chart_points(native, 3)[1:]
    pole = native.regiomontanus_pole_height(sig.dec, sig.ha, GEO_LAT)
    arc = native.under_pole_arc_native(sig.ra, sig.dec, sig.is_eastern, prom.ra, prom.dec, pole)
    assert arc == native.regiomontanus_under_pole_arc(sig.ra, sig.dec, sig.ha, sig.is_eastern, prom.ra, prom.dec,
                                                      GEO_LAT)
    assert arc == native.compute_under_pole_pair_arcs(sig, prom, GEO_LAT, "R")[0]
    topocentric = native.topocentric_under_pole_arc(sig.ra, sig.dec, sig.ha, sig.dsa, sig.nsa, sig.upper,
                                                    sig.is_eastern, prom.ra, prom.dec, GEO_LAT)
    assert topocentric == native.compute_under_pole_pair_arcs(sig, prom, GEO_LAT, "T")[0]
    assert native.placidian_mundane_arc(sig.f, prom.ha, prom.dsa, prom.nsa) == native.compute_placidian_pair_arcs(
        sig, prom)[0]


@pytest.mark.parametrize("f, expected", [(1.5, 140.0), (-1.5, -140.0), (0.5, 50.0), (1.0, 100.0), (-1.0, -100.0)])
def test_placidian_required_hour_angle(native, f, expected):
    assert native.placidian_required_ha(f, 100.0, 80.0) == expected


def test_under_pole_w_with_pole_zero_is_the_right_ascension(native):
    for eastern in (True, False):
        assert native.under_pole_w(-30.0, 20.0, 0.0, eastern) == 330.0
        assert native.under_pole_w(725.0, -20.0, 0.0, eastern) == 5.0


def test_zenith_distance_sine_at_the_singular_axis(native):
    assert native.campanus_regio_sin_zenith_distance(90.0, 0.0, 0.0) == 1.0
    # A point at the nadir lies on every circle through the horizon's north-south axis.
    with pytest.raises(ValueError, match=r"^Campanus-Regiomontanus house circle is singular at the horizon axis$"):
        native.campanus_regio_sin_zenith_distance(-45.0, 0.0, 45.0)


@pytest.mark.parametrize("call, message", [
    (lambda n: n.campanus_regio_sin_zenith_distance(10.0, 5.0, 90.0),
     "Campanus-Regiomontanus geometry requires geographic latitude in (-90, 90)"),
    (lambda n: n.regiomontanus_pole_height(10.0, 5.0, -90.0),
     "Campanus-Regiomontanus geometry requires geographic latitude in (-90, 90)"),
    (lambda n: n.regiomontanus_pole_height(10.0, math.nan, 40.0),
     "Campanus-Regiomontanus geometry requires finite equatorial coordinates"),
    (lambda n: n.topocentric_pole_height(10.0, 90.0, 90.0, True, math.inf),
     "Topocentric pole requires geographic latitude in (-90, 90)"),
    (lambda n: n.topocentric_pole_height(math.nan, 90.0, 90.0, True, 40.0),
     "Topocentric pole requires finite equatorial coordinates"),
    (lambda n: n.topocentric_pole_height(10.0, 0.0, 90.0, True, 40.0),
     "Topocentric pole requires a non-zero semi-arc"),
    (lambda n: n.topocentric_pole_height(10.0, 90.0, 1e-10, False, 40.0),
     "Topocentric pole requires a non-zero semi-arc"),
    (lambda n: n.under_pole_w(10.0, 10.0, math.nan, True), "Oblique ascension under pole requires finite coordinates"),
    (lambda n: n.under_pole_w(10.0, 80.0, 60.0, True), "Oblique ascension under pole has no real spherical solution"),
])
def test_single_value_failures(native, call, message):
    with pytest.raises(ValueError, match=f"^{re.escape(message)}$"):
        call(native)


def test_docstrings(native):
    assert native.under_pole_w.__doc__.rstrip().endswith(
        "Oblique ascension/descension under pole height in degrees [0, 360).")
    assert native.compute_placidian_arcs_matrix.__doc__.rstrip().endswith(
        "Compute NxN matrix of Placidian (direct, converse) primary direction arcs with GIL released.")


# --- speculum points ------------------------------------------------------------


def test_speculum_point_fields_and_defaults(native):
    point = native.NativeSpeculumPoint()
    assert (point.name, point.lon, point.lat, point.ra, point.dec, point.ha, point.dsa, point.nsa, point.upper,
            point.f, point.is_eastern) == ("", 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, True, 0.0, False)
    point = native.NativeSpeculumPoint("Sun", 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, False, 8.0, True)
    assert (point.name, point.lon, point.f, point.upper, point.is_eastern) == ("Sun", 1.0, 8.0, False, True)
    point = native.NativeSpeculumPoint(ra=10.0, is_eastern=True)
    point.dec = -5.5
    point.name = "Mars"
    assert (point.ra, point.dec, point.name, point.is_eastern) == (10.0, -5.5, "Mars", True)


def test_plain_objects_convert_by_attribute(native):
    prom = native.NativeSpeculumPoint(ra=40.0, dec=5.0, ha=-20.0, dsa=95.0, nsa=85.0, is_eastern=True)
    minimal = SimpleNamespace(ra=10.0, dec=5.0, ha=-30.0)
    full = native.NativeSpeculumPoint(ra=10.0, dec=5.0, ha=-30.0, is_eastern=True)
    assert native.compute_placidian_pair_arcs(minimal, prom) == native.compute_placidian_pair_arcs(full, prom)
    assert (native.compute_under_pole_pair_arcs(minimal, prom, GEO_LAT, "R")
            == native.compute_under_pole_pair_arcs(full, prom, GEO_LAT, "R"))
    with pytest.raises(ValueError, match="^Topocentric pole requires a non-zero semi-arc$"):
        native.compute_under_pole_pair_arcs(minimal, prom, GEO_LAT, "T")
    # None means the default, except for is_eastern, where it means False.
    nones = SimpleNamespace(ra=10.0, dec=5.0, ha=-30.0, dsa=None, nsa=None, f=None, upper=None, is_eastern=None)
    western = native.NativeSpeculumPoint(ra=10.0, dec=5.0, ha=-30.0, is_eastern=False)
    assert (native.compute_under_pole_pair_arcs(nones, prom, GEO_LAT, "R")
            == native.compute_under_pole_pair_arcs(western, prom, GEO_LAT, "R"))


@pytest.mark.parametrize("point, error", [
    (SimpleNamespace(ra=1.0, dec=2.0), AttributeError),
    (SimpleNamespace(ra="east", dec=2.0, ha=3.0), RuntimeError),
    (SimpleNamespace(name=7, ra=1.0, dec=2.0, ha=3.0), RuntimeError),
    (1.5, AttributeError),
])
def test_unconvertible_points(native, point, error):
    good = native.NativeSpeculumPoint(ra=1.0, dec=2.0, ha=3.0, dsa=90.0, nsa=90.0)
    with pytest.raises(error):
        native.compute_placidian_pair_arcs(point, good)
    with pytest.raises(error):
        native.compute_under_pole_arcs_matrix([good, point], GEO_LAT, "R")


# --- codes -----------------------------------------------------------------------


def test_under_pole_method_codes(native):
    sig, prom = chart_points(native, 2)
    assert (native.compute_under_pole_pair_arcs(sig, prom, GEO_LAT, "C")
            == native.compute_under_pole_pair_arcs(sig, prom, GEO_LAT, "Mundane")
            == native.compute_under_pole_pair_arcs(sig, prom, GEO_LAT, "R"))
    for method, message in [("", "Primary direction method code cannot be empty"),
                            ("Xyz", "Unknown under-pole method code: X"),
                            ("t", "Unknown under-pole method code: t"),
                            ("\u00dcber", "Unknown under-pole method code: \u00dc")]:
        with pytest.raises(ValueError, match=f"^{message}$"):
            native.compute_under_pole_pair_arcs(sig, prom, GEO_LAT, method)
    with pytest.raises(ValueError, match="^Primary direction method code cannot be empty$"):
        native.compute_under_pole_pair_arcs(sig, object(), GEO_LAT, "")
    # A matrix of fewer than two points computes no element, so no code is checked.
    assert native.compute_under_pole_arcs_matrix([sig], GEO_LAT, "X") == [[(0.0, 0.0)]]
    assert native.compute_under_pole_arcs_matrix([], GEO_LAT, "X") == []
    with pytest.raises(ValueError, match="^Unknown under-pole method code: X$"):
        native.compute_under_pole_arcs_matrix([sig, prom], GEO_LAT, "X")


def test_placidian_converse_modes(native):
    sig, prom = chart_points(native, 2)
    direct, exchanged = native.compute_placidian_pair_arcs(sig, prom, "T")
    assert exchanged == native.compute_placidian_pair_arcs(prom, sig)[0]
    for mode in ("N", "n", "Natural"):
        assert native.compute_placidian_pair_arcs(sig, prom, mode) == (direct, (360.0 - direct) % 360.0)
    for mode in ("", "x", "T"):
        assert native.compute_placidian_pair_arcs(sig, prom, mode) == (direct, exchanged)
    assert native.compute_placidian_pair_arcs(sig, prom) == (direct, exchanged)


# --- matrices --------------------------------------------------------------------


@pytest.mark.parametrize("count", [3, 9])
def test_matrix_elements_are_the_pairs(native, count):
    points = chart_points(native, count)
    # Plain objects and bound points may be mixed, in any sequence.
    mixed = tuple(SimpleNamespace(name=p.name, ra=p.ra, dec=p.dec, ha=p.ha, dsa=p.dsa, nsa=p.nsa, upper=p.upper,
                                  f=p.f, is_eastern=p.is_eastern) if k % 2 else p for k, p in enumerate(points))
    matrices = {
        "R": native.compute_under_pole_arcs_matrix(mixed, GEO_LAT, "R"),
        "T": native.compute_under_pole_arcs_matrix(mixed, GEO_LAT, "T"),
        "P": native.compute_placidian_arcs_matrix(mixed),
        "N": native.compute_placidian_arcs_matrix(mixed, "N"),
    }
    for code, matrix in matrices.items():
        assert len(matrix) == count and all(len(row) == count for row in matrix)
        for i in range(count):
            for j in range(count):
                if i == j:
                    expected = (0.0, 0.0)
                elif code in "RT":
                    expected = native.compute_under_pole_pair_arcs(points[i], points[j], GEO_LAT, code)
                else:
                    expected = native.compute_placidian_pair_arcs(points[i], points[j], "N" if code == "N" else "T")
                assert matrix[i][j] == expected


def test_a_failing_element_fails_the_whole_matrix(native):
    points = chart_points(native, 12)
    # A circumpolar promissor has no oblique ascension under a high pole.
    points[7] = native.NativeSpeculumPoint("polar", ra=200.0, dec=89.0, ha=-80.0, dsa=170.0, nsa=10.0, f=-0.5,
                                           is_eastern=True)
    with pytest.raises(ValueError, match="^Oblique ascension under pole has no real spherical solution$"):
        native.compute_under_pole_arcs_matrix(points, GEO_LAT, "R")


# Points that fail in different places: under every pole but a low one
# (steep), at their own pole (no_ha, no_semi_arc for T) or at their own
# oblique ascension (no_ra).
FAULTS = {
    "steep": dict(ra=ARMC + 1.0, dec=80.0, ha=-1.0, dsa=179.0, nsa=1.0, is_eastern=True),
    "no_ha": dict(ra=40.0, dec=5.0, ha=math.nan, dsa=95.0, nsa=85.0),
    "no_ra": dict(ra=math.nan, dec=5.0, ha=-30.0, dsa=95.0, nsa=85.0, is_eastern=True),
    "no_semi_arc": dict(ra=40.0, dec=5.0, ha=-30.0, dsa=0.0, nsa=0.0, is_eastern=True),
}


@pytest.mark.parametrize("method", "RT")
@pytest.mark.parametrize("faults", [
    {1: "steep", 2: "no_ha"},
    {1: "no_ha", 2: "steep"},
    {0: "steep", 3: "no_ra"},
    {2: "no_ra", 4: "no_semi_arc"},
    {1: "no_semi_arc", 4: "no_ha"},
    {3: "no_ha", 1: "no_ra", 5: "steep"},
])
def test_a_failing_matrix_raises_the_error_of_its_first_failing_pair(native, method, faults):
    """Row by row, direct arc before converse, as the pairs one by one."""
    points = chart_points(native, 7)
    for k, fault in faults.items():
        points[k] = native.NativeSpeculumPoint(fault, **FAULTS[fault])
    expected = None
    for i, j in ((i, j) for i in range(len(points)) for j in range(len(points)) if i != j):
        try:
            native.compute_under_pole_pair_arcs(points[i], points[j], GEO_LAT, method)
        except ValueError as error:
            expected = str(error)
            break
    assert expected is not None
    with pytest.raises(ValueError) as raised:
        native.compute_under_pole_arcs_matrix(points, GEO_LAT, method)
    assert str(raised.value) == expected


MATRIX_SCRIPT = """
import hashlib, sys
sys.path.insert(0, sys.argv[1])
import _tavrin_native as n
from test_astrology_directions import chart_points
points = chart_points(n, 60)
text = repr(n.compute_under_pole_arcs_matrix(points, 48.2, "R")) + repr(n.compute_under_pole_arcs_matrix(points, 48.2, "T"))
text += repr(n.compute_placidian_arcs_matrix(points, "T"))
points[40] = n.NativeSpeculumPoint(ra=1.0, dec=1.0, ha=1.0, dsa=0.0, nsa=0.0)
try:
    n.compute_under_pole_arcs_matrix(points, 48.2, "T")
except ValueError as error:
    text += str(error)
print(hashlib.sha256(text.encode()).hexdigest())
"""


def test_matrices_do_not_depend_on_the_thread_count():
    digests = set()
    for threads in ("1", "2", "3"):
        env = dict(os.environ, OMP_NUM_THREADS=threads)
        result = subprocess.run([sys.executable, "-c", MATRIX_SCRIPT, os.path.dirname(__file__)], capture_output=True, text=True, env=env,
                                check=True)
        digests.add(result.stdout)
    assert len(digests) == 1


def test_matrices_release_the_lock(native):
    points = chart_points(native, 300)
    assert other_thread_runs_during(lambda: native.compute_placidian_arcs_matrix(points))
    assert other_thread_runs_during(lambda: native.compute_under_pole_arcs_matrix(points, GEO_LAT, "T"))
