"""Single coordinate conversions and the bulk column operations."""

import array
import math

import erfa
import numpy as np
import pytest

from lock_release import other_thread_runs_during

A_WGS84 = 6378.137
ONE_MINUS_E2 = 0.9933056200098587


def as_tuple(v):
    return (v.x, v.y, v.z)


# --- single conversions -----------------------------------------------------


@pytest.mark.parametrize(
    "call, expected",
    [
        (lambda n: as_tuple(n.radec_to_vec3(0.0, 0.0)), (1.0, 0.0, 0.0)),
        (lambda n: as_tuple(n.radec_to_vec3(90.0, 0.0, 2.0)), (0.0, 2.0, 0.0)),
        (lambda n: as_tuple(n.lonlat_to_vec3(lon_deg=0.0, lat_deg=90.0, dist=3.0)), (0.0, 0.0, 3.0)),
        (lambda n: n.vec3_to_radec(n.Vec3(0.0, -1.0, 0.0)), (270.0, 0.0, 1.0)),
        (lambda n: n.vec3_to_lonlat(n.Vec3(0.0, -1.0, 0.0)), (270.0, 0.0, 1.0)),
        (lambda n: n.vec3_to_lonlat_signed(n.Vec3(0.0, -1.0, 0.0)), (-90.0, 0.0, 1.0)),
        (lambda n: n.vec3_to_lonlat_signed(n.Vec3(-1.0, 0.0, 0.0)), (180.0, 0.0, 1.0)),
        (lambda n: n.vec3_to_radec(n.Vec3(0.0, 0.0, 0.0)), (0.0, 0.0, 0.0)),
        (lambda n: n.vec3_to_lonlat_signed(n.Vec3(0.0, 0.0, 0.0)), (0.0, 0.0, 0.0)),
        (lambda n: n.vec3_to_lonlat(n.Vec3(0.0, 0.0, -2.0)), (0.0, -90.0, 2.0)),
        # A longitude that rounds to 360 in the reduction becomes 0.
        (lambda n: n.vec3_to_lonlat(n.Vec3(1.0, -1e-300, 0.0)), (0.0, 0.0, 1.0)),
        (lambda n: as_tuple(n.geodetic_to_cartesian_wgs84(0.0, 0.0)), (A_WGS84, 0.0, 0.0)),
        (lambda n: as_tuple(n.geodetic_to_cartesian_wgs84(0.0, 90.0)),
         (0.0, 0.0, A_WGS84 * ONE_MINUS_E2 / math.sqrt(ONE_MINUS_E2))),
        (lambda n: n.ecliptic_to_equatorial(90.0, 0.0, 23.5), (90.0, 23.5)),
        (lambda n: n.equatorial_to_ecliptic(90.0, 23.5, 23.5), (90.0, 0.0)),
    ],
)
def test_single_conversion_cases(native, call, expected):
    assert call(native) == pytest.approx(expected, abs=1e-12)


def test_nan_length_passes_through(native):
    for call in (native.vec3_to_radec, native.vec3_to_lonlat_signed):
        lon, lat, dist = call(native.Vec3(math.nan, 1.0, 0.0))
        assert math.isnan(lon) and math.isnan(lat) and math.isnan(dist)


def test_vectors_and_angles_against_erfa(native):
    rng = np.random.default_rng(1)
    for _ in range(2000):
        ra, dec, dist = rng.uniform(-720, 720), rng.uniform(-90, 90), rng.uniform(1e-3, 1e9)
        v = native.radec_to_vec3(ra, dec, dist)
        np.testing.assert_allclose(as_tuple(v), erfa.s2p(math.radians(ra), math.radians(dec), dist),
                                   rtol=0, atol=1e-15 * dist)
        assert as_tuple(native.lonlat_to_vec3(ra, dec, dist)) == as_tuple(v)

        theta, phi, r = erfa.p2s(as_tuple(v))
        lon, lat, length = native.vec3_to_radec(v)
        assert 0.0 <= lon < 360.0
        assert lon == pytest.approx(math.degrees(erfa.anp(theta)), abs=1e-9)
        assert lat == pytest.approx(math.degrees(phi), abs=1e-9)
        assert length == pytest.approx(r, rel=1e-15)
        assert native.vec3_to_lonlat(v) == (lon, lat, length)
        signed = native.vec3_to_lonlat_signed(v)
        assert -180.0 < signed[0] <= 180.0 and signed[1:] == (lat, length)
        assert (signed[0] - lon) % 360.0 == pytest.approx(0.0, abs=1e-9) or abs(signed[0] - lon) == pytest.approx(
            360.0, abs=1e-9)


def test_geodetic_against_erfa_wgs84(native):
    rng = np.random.default_rng(2)
    for _ in range(2000):
        lon, lat, height = rng.uniform(-180, 180), rng.uniform(-90, 90), rng.uniform(-500, 9000)
        v = native.geodetic_to_cartesian_wgs84(lon, lat, height)
        expected = erfa.gd2gc(1, math.radians(lon), math.radians(lat), height) / 1000.0
        np.testing.assert_allclose(as_tuple(v), expected, rtol=0, atol=1e-9)  # 1 um
    assert as_tuple(native.geodetic_to_cartesian_wgs84(lon_deg=0.0, lat_deg=0.0, elevation_m=1000.0)) == pytest.approx(
        (A_WGS84 + 1.0, 0.0, 0.0))


def test_ecliptic_equatorial_round_trip_and_rotation(native):
    rng = np.random.default_rng(3)
    for _ in range(1000):
        lon, lat, eps = rng.uniform(0, 360), rng.uniform(-89, 89), rng.uniform(0, 30)
        ra, dec = native.ecliptic_to_equatorial(lon, lat, eps)
        assert 0.0 <= ra < 360.0
        # The same as rotating the vector by -eps about x.
        ecliptic = erfa.s2c(math.radians(lon), math.radians(lat))
        theta, phi = erfa.c2s(erfa.rx(-math.radians(eps), np.eye(3)) @ ecliptic)
        assert abs((ra - math.degrees(theta) + 180.0) % 360.0 - 180.0) < 1e-9
        assert dec == pytest.approx(math.degrees(phi), abs=1e-9)
        back_lon, back_lat = native.equatorial_to_ecliptic(ra, dec, eps)
        assert abs((back_lon - lon + 180.0) % 360.0 - 180.0) < 1e-9
        assert back_lat == pytest.approx(lat, abs=1e-9)
    # With obliquity 0 both directions are the identity up to the reduction.
    assert native.ecliptic_to_equatorial(-30.0, 10.0, 0.0) == pytest.approx((330.0, 10.0), abs=1e-12)
    assert native.equatorial_to_ecliptic(400.0, -20.0, 0.0) == pytest.approx((40.0, -20.0), abs=1e-12)


# --- bulk operations --------------------------------------------------------


@pytest.fixture(scope="module")
def columns():
    rng = np.random.default_rng(4)
    xyz = rng.normal(size=(3, 500)) * rng.uniform(1e-3, 1e4, 500)
    xyz[:, :3] = [[0.0, 1e-16, 3.0], [0.0, 0.0, -4.0], [0.0, 0.0, 0.0]]  # zero, tiny, (3, -4, 0)
    return [list(c) for c in xyz]


def test_bulk_results_equal_the_single_conversions(native, columns):
    x, y, z = columns
    reference = native.Vec3(0.3, -1.2, 2.5)
    normal = native.Vec3(0.6, 0.0, 0.8)
    nx, ny, nz = native.normalize_vectors_bulk(x, y, z)
    dots = native.dot_product_bulk(x, y, z, reference)
    cx, cy, cz = native.cross_product_bulk(x, y, z, reference)
    px, py, pz = native.project_onto_plane_bulk(x_in=x, y_in=y, z_in=z, plane_normal=normal)
    lon, lat, radius = native.cartesian_to_spherical_bulk(x, y, z)
    bx, by, bz = native.spherical_to_cartesian_bulk(lon, lat, radius)
    for i in range(len(x)):
        v = native.Vec3(x[i], y[i], z[i])
        r = v.norm()
        assert (nx[i], ny[i], nz[i]) == ((0.0, 0.0, 0.0) if r < 1e-15 else as_tuple(v.unit()))
        assert dots[i] == x[i] * reference.x + y[i] * reference.y + z[i] * reference.z
        assert (cx[i], cy[i], cz[i]) == (y[i] * reference.z - z[i] * reference.y,
                                         z[i] * reference.x - x[i] * reference.z,
                                         x[i] * reference.y - y[i] * reference.x)
        b = x[i] * normal.x + y[i] * normal.y + z[i] * normal.z
        assert (px[i], py[i], pz[i]) == (x[i] - b * normal.x, y[i] - b * normal.y, z[i] - b * normal.z)
        single = native.vec3_to_lonlat_signed(v)
        assert (lon[i], lat[i], radius[i]) == (single if r >= 1e-15 else (0.0, 0.0, r))
        assert (bx[i], by[i], bz[i]) == as_tuple(native.lonlat_to_vec3(lon[i], lat[i], radius[i]))
    assert (nx[2], ny[2], nz[2]) == (0.6, -0.8, 0.0)
    assert (nx[1], ny[1], nz[1]) == (0.0, 0.0, 0.0)  # length 1e-16


def test_normalize_longitude_bulk(native):
    values = [180.0, -180.0, 540.0, 359.0, -181.0, 0.0, 179.5, -900.0, 1e6]
    result = native.normalize_longitude_bulk(values)
    assert result[:6] == [-180.0, -180.0, -180.0, -1.0, 179.0, 0.0]
    for value, normalized in zip(values, result):
        assert -180.0 <= normalized < 180.0
        assert (normalized - value) % 360.0 == 0.0
    assert native.normalize_longitude_bulk([]) == []
    assert math.isnan(native.normalize_longitude_bulk([math.nan])[0])


def test_columns_accept_any_sequence_of_numbers(native, columns):
    x, y, z = (c[:50] for c in columns)
    expected = native.cartesian_to_spherical_bulk(x, y, z)
    as_arrays = [np.array(c) for c in (x, y, z)]
    variants = [
        (tuple(x), tuple(y), tuple(z)),
        as_arrays,
        [array.array("d", c) for c in (x, y, z)],
        [a.astype(">f8") for a in as_arrays],  # foreign byte order: element by element
        [np.asfortranarray(np.stack(as_arrays))[i] for i in range(3)],  # strided views
        (x, y, [np.float64(v) for v in z]),
    ]
    for variant in variants:
        assert native.cartesian_to_spherical_bulk(*variant) == expected
    assert native.dot_product_bulk([1, 2], (3, True), np.array([1, 1], dtype=np.int32), native.Vec3(1, 1, 1)) == [
        5.0, 4.0]


@pytest.mark.parametrize(
    "call",
    [
        lambda n: n.dot_product_bulk([1.0, "a"], [1.0, 2.0], [1.0, 2.0], n.Vec3(1, 0, 0)),
        lambda n: n.normalize_vectors_bulk("abc", "abc", "abc"),
        lambda n: n.normalize_vectors_bulk(b"abc", b"abc", b"abc"),
        lambda n: n.normalize_longitude_bulk(3.0),
        lambda n: n.dot_product_bulk([1.0], [1.0], [1.0], (1, 0, 0)),
    ],
)
def test_columns_reject_non_numeric_input_with_type_error(native, call):
    with pytest.raises(TypeError):
        call(native)


@pytest.mark.parametrize(
    "name, extra",
    [("normalize_vectors_bulk", ()), ("dot_product_bulk", (True,)), ("cross_product_bulk", (True,)),
     ("project_onto_plane_bulk", (True,)), ("cartesian_to_spherical_bulk", ()),
     ("spherical_to_cartesian_bulk", ())],
)
def test_bulk_lengths(native, name, extra):
    call = getattr(native, name)
    vector = (native.Vec3(1.0, 2.0, 3.0),) if extra else ()
    result = call([], [], [], *vector)
    assert result == [] or result == ([], [], [])
    for lengths in [(3, 3, 2), (2, 3, 3), (3, 2, 3)]:
        columns = [[1.0] * n for n in lengths]
        with pytest.raises(ValueError, match="^LOLA: Coordinate vectors must have the same size$"):
            call(*columns, *vector)


def test_bulk_loops_release_the_interpreter_lock(native):
    big = [1.5] * 200_000
    assert other_thread_runs_during(lambda: native.normalize_vectors_bulk(big, big, big))
    assert other_thread_runs_during(lambda: native.normalize_longitude_bulk(big))
