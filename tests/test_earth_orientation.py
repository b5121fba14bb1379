"""Sidereal time, obliquity, nutation (registration, evaluation, memos), the
vector helpers and the processor probe."""

import array
import math
import subprocess
import sys
import textwrap
import threading
import zipfile

import erfa
import numpy as np
import pytest

from lock_release import other_thread_runs_during
from tavrin_native import nutation_2000a_tables, register_nutation_tables
from tavrin_native import nutation_tables as tables_module

J2000 = 2451545.0
UAS = 4.84813681109536e-12  # radians per microarcsecond
DEG_TO_UAS = 3.6e9


def angle_difference_deg(a, b):
    return abs((a - b + 180.0) % 360.0 - 180.0)


def random_epochs(count, first_year=1900, last_year=2100, seed=0):
    rng = np.random.default_rng(seed)
    first = sum(erfa.cal2jd(first_year, 1, 1))
    last = sum(erfa.cal2jd(last_year, 1, 1))
    return rng.uniform(first, last, count)


@pytest.fixture
def nutation(native, testing):
    """The package's nutation tables registered with both modules (each has
    its own registration)."""
    register_nutation_tables()
    longitude, obliquity, longitude_j0, obliquity_j0 = nutation_2000a_tables()
    testing.set_nutation_tables([list(r) for r in longitude], [list(r) for r in obliquity], longitude_j0, obliquity_j0)
    yield native
    register_nutation_tables()


# --- rotation angle, sidereal time, obliquity -------------------------------


def test_values_at_j2000(native):
    assert native.earth_rotation_angle(J2000) == pytest.approx(280.46061837504, abs=1e-11)
    assert native.mean_obliquity_p03(J2000) == 84381.406 / 3600.0
    assert "IAU 2006 Mean Obliquity (P03 model)." in native.mean_obliquity_p03.__doc__


def test_rotation_angle_sidereal_time_and_obliquity_against_erfa(native):
    # A single double Julian day near 2000 resolves about 40 us, some 600 uas
    # of rotation; the formulas here agree with ERFA's two-part ones to about
    # 11 uas for the same day.
    for jd in random_epochs(3000, seed=1):
        era = native.earth_rotation_angle(jd)
        gmst = native.greenwich_mean_sidereal_time(jd)
        assert 0.0 <= era < 360.0 and 0.0 <= gmst < 360.0
        assert angle_difference_deg(era, math.degrees(erfa.era00(jd, 0.0))) * DEG_TO_UAS < 15.0
        # The mean sidereal time takes its centuries from UT: ERFA with TT = UT.
        assert angle_difference_deg(gmst, math.degrees(erfa.gmst06(jd, 0.0, jd, 0.0))) * DEG_TO_UAS < 15.0
        obliquity = native.mean_obliquity_p03(jd)
        assert abs(obliquity - math.degrees(erfa.obl06(jd, 0.0))) * DEG_TO_UAS < 1e-3


def test_apparent_sidereal_time_against_erfa(native):
    for jd in random_epochs(1000, seed=2):
        dpsi, _ = erfa.nut06a(jd, 0.0)
        eps = erfa.obl06(jd, 0.0)
        gast = native.apparent_sidereal_time(jd, math.degrees(dpsi), math.degrees(eps))
        assert 0.0 <= gast < 360.0
        # The complementary terms stop at 0.87 uas; the rest is rounding.
        assert angle_difference_deg(gast, math.degrees(erfa.gst06a(jd, 0.0, jd, 0.0))) * DEG_TO_UAS < 20.0


def test_apparent_sidereal_time_without_nutation_adds_only_the_complementary_terms(native):
    for jd in random_epochs(200, seed=3):
        gmst = native.greenwich_mean_sidereal_time(jd)
        for obliquity in (0.0, 23.4, 90.0):
            extra = angle_difference_deg(native.apparent_sidereal_time(jd, 0.0, obliquity), gmst)
            assert extra * 3600.0 < 0.0028
        # The nutation term is dpsi cos(eps).
        with_nutation = native.apparent_sidereal_time(jd, 0.004, 60.0)
        assert angle_difference_deg(with_nutation, native.apparent_sidereal_time(jd, 0.0, 60.0)) == pytest.approx(
            0.002, abs=1e-9)


def test_sidereal_reduction_never_returns_360(native):
    # With dpsi = -GMST and obliquity 0 the apparent sidereal time reduces the
    # complementary terms c alone. Where c changes sign, a tiny negative c
    # gives c + 360, which rounds to 360: that must come back as 0.
    def reduced_c(jd):
        return native.apparent_sidereal_time(jd, -native.greenwich_mean_sidereal_time(jd), 0.0)

    grid = np.linspace(2453900.0, 2453915.0, 301)
    lo, hi = next((a, b) for a, b in zip(grid, grid[1:]) if (reduced_c(a) > 180.0) != (reduced_c(b) > 180.0))
    lo_side = reduced_c(lo) > 180.0
    while True:
        mid = (lo + hi) / 2.0
        if mid in (lo, hi):
            break
        if (reduced_c(mid) > 180.0) == lo_side:
            lo = mid
        else:
            hi = mid
    values = sorted([reduced_c(lo), reduced_c(hi)])
    assert values[0] == 0.0 and 359.9 < values[1] < 360.0


# --- nutation ---------------------------------------------------------------


def worst_against_nut06a(native, epochs):
    worst_dpsi = worst_deps = 0.0
    for jd in epochs:
        dpsi, deps = native.nutation_2000a(jd)
        ref_dpsi, ref_deps = erfa.nut06a(jd, 0.0)
        worst_dpsi = max(worst_dpsi, abs(math.radians(dpsi) - ref_dpsi) / UAS)
        worst_deps = max(worst_deps, abs(math.radians(deps) - ref_deps) / UAS)
    return worst_dpsi, worst_deps


def test_nutation_agrees_with_erfa_nut06a(nutation):
    # Measured: 0.10 uas (1900-2100) and 0.22 uas (1800-2200), the latter
    # mostly the IAU 2006 T^2 term that the row format cannot carry.
    assert max(worst_against_nut06a(nutation, random_epochs(4000, 1900, 2100, seed=4))) < 0.2
    assert max(worst_against_nut06a(nutation, random_epochs(4000, 1800, 2200, seed=5))) < 0.4


def test_nutation_kernels_match_a_plain_row_by_row_sum(nutation, testing):
    # The compiled kernels evaluate each distinct argument once (and with
    # AVX2, four at a time); the result must stay within 1e-6 uas of the plain
    # loop. Epochs beyond +-20 centuries put arguments beyond the vector
    # reduction's range onto the scalar functions.
    kernels = ["scalar", "automatic"] + (["avx2"] if testing.avx2_available() else [])
    rng = np.random.default_rng(6)
    epochs = list(rng.uniform(J2000 - 20 * 36525, J2000 + 20 * 36525, 1500))
    epochs += list(J2000 + 36525 * rng.uniform(-300, 300, 100)) + [J2000]
    for jd in epochs:
        reference = testing.nutation_reference(jd)
        for kernel in kernels:
            dpsi, deps = testing.nutation_kernel(jd, kernel)
            assert abs(dpsi - reference[0]) < 1e-6 and abs(deps - reference[1]) < 1e-6, (jd, kernel)
    for kernel in kernels:
        assert all(math.isnan(v) for v in testing.nutation_kernel(math.nan, kernel))


def test_nutation_releases_the_interpreter_lock(nutation):
    def many_epochs():
        for i in range(2000):
            nutation.nutation_2000a(J2000 + i * 0.37)

    assert other_thread_runs_during(many_epochs)


def test_nutation_before_registration_and_ready_flag():
    script = textwrap.dedent(
        """
        import _tavrin_native as native
        from tavrin_native import register_nutation_tables
        print(native.nutation_2000r06_series_ready())
        for call in (lambda: native.nutation_2000a(2451545.0), lambda: native.nutation_2000a(0.0)):
            try:
                call()
            except RuntimeError as error:
                print(error)
        register_nutation_tables()
        print(native.nutation_2000r06_series_ready())
        """
    )
    result = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, check=True)
    assert result.stdout.splitlines() == [
        "False",
        "Native IERS 2000_R06 nutation tables are not registered",
        "Native IERS 2000_R06 nutation tables are not registered",
        "True",
    ]


def expected_constant_table(native, jd, longitude_uas, obliquity_uas):
    dpsi, deps = native.nutation_2000a(jd)
    assert math.radians(dpsi) / UAS == pytest.approx(longitude_uas, rel=1e-12)
    assert math.radians(deps) / UAS == pytest.approx(obliquity_uas, rel=1e-12)


def test_reregistration_invalidates_the_memo(nutation):
    jd = 2460000.5
    first = nutation.nutation_2000a(jd)
    assert nutation.nutation_2000a(jd) == first
    # A multiplier of 0 makes the argument 0: each row adds its cos amplitude
    # (times T after the j0 rows).
    nutation.set_nutation_2000a_tables([[0.0, 5.0, 0]], ((9.0, -3.0, 0, 0),), 1, 1)
    expected_constant_table(nutation, jd, 5.0, -3.0)
    t = (jd - J2000) / 36525.0
    nutation.set_nutation_2000a_tables([[0.0, 5.0, 0], [0.0, 7.0, 0]], [[0.0, 2.0, 0]], 1, 0)
    expected_constant_table(nutation, jd, 5.0 + 7.0 * t, 2.0 * t)
    register_nutation_tables()
    assert nutation.nutation_2000a(jd) == first


@pytest.mark.parametrize(
    "ls, pl, ls_j0, pl_j0, exception, message",
    [
        ([[1.0, 2.0]], [[0.0, 1.0, 1]], 0, 0, RuntimeError, "Nutation term rows must contain at least 3 entries"),
        ([[0.0, 1.0, 1]], [[1.0, 2.0] + [1] * 15], 0, 0, RuntimeError,
         "Nutation term rows exceed the supported 14 arguments"),
        ([], [[0.0, 1.0, 1]], 0, 0, ValueError, "longitude nutation table is empty"),
        ([[0.0, 1.0, 1]], [], 0, 0, ValueError, "obliquity nutation table is empty"),
        ([[0.0, 1.0, 1]], [[0.0, 1.0, 1]], 2, 0, ValueError, "longitude j=0 count exceeds table size"),
        ([[0.0, 1.0, 1]], [[0.0, 1.0, 1]], 1, 2, ValueError, "obliquity j=0 count exceeds table size"),
        # The row-length checks come before the emptiness of the other table.
        ([[1.0]], [], 0, 0, RuntimeError, "Nutation term rows must contain at least 3 entries"),
        ([[0.0, 1.0, 1.0]], [[0.0, 1.0, 1]], 0, 0, RuntimeError, "Unable to cast Python instance"),
        ([["a", 1.0, 1]], [[0.0, 1.0, 1]], 0, 0, RuntimeError, "Unable to cast Python instance"),
        ([[0.0, 1.0, 2**31]], [[0.0, 1.0, 1]], 0, 0, RuntimeError, "Unable to cast Python instance"),
    ],
)
def test_registration_validation_keeps_the_previous_tables(nutation, ls, pl, ls_j0, pl_j0, exception, message):
    before = nutation.nutation_2000a(2455000.25)
    with pytest.raises(exception, match="^" + message):
        nutation.set_nutation_2000a_tables(ls, pl, ls_j0, pl_j0)
    assert nutation.nutation_2000a(2455000.25) == before
    assert nutation.nutation_2000a(2455000.75) == pytest.approx(
        tuple(math.degrees(v) for v in erfa.nut06a(2455000.75, 0.0)), abs=1e-6 / 3600.0)


class Row:
    """An indexable sequence that is neither list nor tuple."""

    def __init__(self, *items):
        self.items = items

    def __len__(self):
        return len(self.items)

    def __getitem__(self, i):
        return self.items[i]


def test_registration_accepts_sequences_and_the_full_argument_count(nutation):
    row = (0, 4) + (0,) * 14  # integer amplitudes convert as floats
    nutation.set_nutation_2000a_tables((row,), [Row(0.0, 1.5, 0), array.array("q", [0, 0, 0])], 1, 2)
    expected_constant_table(nutation, 2451000.5, 4.0, 1.5)


def test_epoch_cache_class(native):
    cache = native.NutationEpochCache()
    assert cache.size() == 0


def test_epoch_cache_memoises_across_threads_and_reregistration(nutation, testing):
    cache = testing.EpochCacheProbe()
    epochs = [2459000.5 + 0.25 * i for i in range(40)]
    results = {}

    def worker():
        for jd in epochs:
            value = cache.lookup(jd)
            assert results.setdefault(jd, value) == value

    threads = [threading.Thread(target=worker) for _ in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert cache.size() == len(epochs)
    for jd in epochs[:5]:
        dpsi, deps = nutation.nutation_2000a(jd)
        assert results[jd] == pytest.approx((math.radians(dpsi), math.radians(deps)), rel=1e-15, abs=0.0)
    # A new registration does not touch the cache; new epochs use the new tables.
    testing.set_nutation_tables([[0.0, 5.0, 0]], [[0.0, 1.0, 0]], 1, 1)
    assert cache.lookup(epochs[0]) == results[epochs[0]]
    assert cache.lookup(2400000.5)[0] / UAS == pytest.approx(5.0, rel=1e-12)
    assert cache.size() == len(epochs) + 1
    # A NaN epoch could never be found again and is not stored.
    assert all(math.isnan(v) for v in cache.lookup(math.nan))
    assert cache.size() == len(epochs) + 1


# --- the nutation tables built from skyfield's series -----------------------


def test_tables_shape_and_caching():
    longitude, obliquity, longitude_j0, obliquity_j0 = nutation_2000a_tables()
    assert nutation_2000a_tables()[0] is longitude
    assert 0 < longitude_j0 < len(longitude) and 0 < obliquity_j0 < len(obliquity)
    for row in longitude + obliquity:
        assert 3 <= len(row) <= 16
        assert all(type(v) is float for v in row[:2]) and all(type(m) is int for m in row[2:])
        assert row[-1] != 0 or len(row) == 3
        assert row[0] != 0.0 or row[1] != 0.0
    # The largest term: the 18.6-year term in longitude, -17.2064161" scaled by
    # 1 + 0.4697e-6, on the node alone.
    assert longitude[0] == pytest.approx((-17206416.1 * (1 + 0.4697e-6), 3338.60 * (1 + 0.4697e-6), 0, 0, 0, 0, 1))


def test_series_reader_matches_numpy():
    series = tables_module._read_series(tables_module.nutation_series_path())
    with np.load(tables_module.nutation_series_path()) as reference:
        assert set(series) == set(reference.files)
        for name in reference.files:
            assert np.array_equal(np.array(series[name]), reference[name]), name


def test_series_reader_refuses_unknown_layouts(tmp_path):
    path = tmp_path / "odd.npz"
    np.savez(path, a=np.zeros((2, 2), dtype=">f8"))
    with pytest.raises(RuntimeError, match="unsupported array layout"):
        tables_module._read_series(path)
    header = b"{'descr': '<f8', 'fortran_order': False, 'shape': (1000, 2), }"
    for content, message in [
        (b"not an array", "not an NPY array"),
        (b"\x93NUMPY\x01\x00\xff\x00{'descr'", "malformed NPY header"),
        (b"\x93NUMPY\x01\x00" + bytes([len(header), 0]) + header + b"\0" * 64, "truncated NPY array"),
    ]:
        with zipfile.ZipFile(path, "w") as archive:
            archive.writestr("a.npy", content)
        with pytest.raises(RuntimeError, match=message):
            tables_module._read_series(path)


# --- vector helpers ---------------------------------------------------------


def test_rotation_matrix_helpers_against_numpy(native):
    rng = np.random.default_rng(7)
    for _ in range(50):
        a, b, v = rng.normal(size=(3, 3)), rng.normal(size=(3, 3)), rng.normal(size=3)
        product = native.rotation_matrix_multiply(a.tolist(), tuple(map(tuple, b)))
        assert isinstance(product, tuple) and all(isinstance(r, tuple) and len(r) == 3 for r in product)
        np.testing.assert_allclose(product, a @ b, rtol=0, atol=1e-15)
        np.testing.assert_allclose(native.rotation_matrix_apply(a.tolist(), v.tolist()), a @ v, rtol=0, atol=1e-15)
    assert native.rotation_matrix_apply(matrix=[[2, 0, 0], [0, 3, 0], [0, 0, 4]], vector=(1, 1, 1)) == (2.0, 3.0, 4.0)


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda n: n.rotation_matrix_apply([[1, 0, 0]] * 3, [1, 2]), "vec3 must have exactly 3 components"),
        (lambda n: n.rotation_matrix_apply([[1, 0], [0, 1], [0, 0]], [1, 2, 3]),
         "mat3 rows must have exactly 3 columns"),
        (lambda n: n.rotation_matrix_multiply([[1, 0, 0]] * 2, [[1, 0, 0]] * 3), "mat3 must have exactly 3 rows"),
        (lambda n: n.rotation_matrix_multiply([[1, 0, 0]] * 3, [[1, 0, 0]] * 4), "mat3 must have exactly 3 rows"),
        (lambda n: n.apply_frame_bias([1.0, 0.0]), "vec3 must have exactly 3 components"),
        (lambda n: n.apply_aberration_velocity([1, 0, 0], [0, 0, 0, 0]), "vec3 must have exactly 3 components"),
    ],
)
def test_vector_helper_shape_errors(native, call, message):
    with pytest.raises(RuntimeError, match="^" + message + "$"):
        call(native)


def test_frame_bias_is_the_icrs_to_j2000_bias(native):
    a, b, c = 3.3060414542221477e-8, 8.056148938997159e-8, 7.078279744199226e-8
    assert native.apply_frame_bias((1, 0, 0)) == (1.0, c, -b)
    assert native.apply_frame_bias([0, 1, 0]) == (-c, 1.0, -a)
    assert native.apply_frame_bias([0, 0, 1]) == (b, a, 1.0)
    # ERFA's bias rotation from the same three offsets differs from the
    # first-order matrix at second order and by the rounding of xi_0 to
    # 0.016617" (both well below 1e-12 rad); a misplaced offset shows at 1e-7.
    rb, _rp, _rbp = erfa.bp00(2451545.0, 0.0)
    for v in np.random.default_rng(8).normal(size=(20, 3)):
        np.testing.assert_allclose(native.apply_frame_bias(v.tolist()), rb @ v,
                                   rtol=0, atol=1e-12 * np.linalg.norm(v))


def test_aberration_against_erfa(native):
    c = 25902068371.199997  # km/day
    rng = np.random.default_rng(9)
    for _ in range(200):
        position = rng.normal(size=3) * rng.uniform(1e3, 1e9)
        velocity = rng.normal(size=3) * 30.0 * 86400.0  # about 30 km/s
        result = np.array(native.apply_aberration_velocity(position.tolist(), velocity.tolist()))
        assert np.linalg.norm(result) == pytest.approx(np.linalg.norm(position), rel=1e-15)
        beta = velocity / c
        unit = position / np.linalg.norm(position)
        expected = erfa.ab(unit, beta, 1e30, math.sqrt(1.0 - beta @ beta))
        # The same to second order in |beta|: the directions differ by less
        # than |beta|^3 (below 1e-10 rad at 100 km/s).
        angle = np.linalg.norm(np.cross(result / np.linalg.norm(result), expected))
        assert angle < (beta @ beta) ** 1.5
        assert np.linalg.norm(np.cross(unit, expected)) > 10 * angle


def test_aberration_edge_cases(native):
    assert native.apply_aberration_velocity([1e8, -2e7, 3.0], [0, 0, 0]) == pytest.approx((1e8, -2e7, 3.0), rel=1e-15)
    assert native.apply_aberration_velocity([1e-11, 0, 0], [1e9, 0, 0]) == (1e-11, 0.0, 0.0)
    assert all(math.isnan(v) for v in native.apply_aberration_velocity([1, 0, 0], [0, 2.6e10, 0]))


def test_avx2_probe_agrees_with_the_processor_flags(native, testing):
    assert native._runtime_avx2_available() is testing.avx2_available()
    try:
        with open("/proc/cpuinfo") as cpuinfo:
            flags = next(line for line in cpuinfo if line.startswith("flags")).split()
    except (OSError, StopIteration):
        pytest.skip("no /proc/cpuinfo")
    assert native._runtime_avx2_available() == ("avx2" in flags)
