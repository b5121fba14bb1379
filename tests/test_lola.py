"""Lunar limb profile: point cloud and filters, sky-plane projection and
position-angle bins, convex hull and ray-hull intersection."""

import gc
import math
import re
from decimal import Decimal, getcontext
from types import SimpleNamespace

import numpy as np
import pytest
from scipy.spatial import ConvexHull

from lock_release import other_thread_runs_during

MOON_RADIUS_KM = 1737.4
INF = math.inf
NAN = math.nan


def unit(v):
    return v / np.linalg.norm(v)


@pytest.fixture(scope="module")
def basis():
    """Observer direction, east and north axes of a tilted sky plane."""
    observer = unit(np.array([0.6, -0.48, 0.64]))
    north = unit(np.array([0.0, 0.0, 1.0]) - observer[2] * observer)
    east = np.cross(north, observer)
    return observer, east, north


@pytest.fixture(scope="module")
def cloud_arrays():
    """A rough sphere of the Moon's radius, plus points no filter may keep for
    a wrong reason: non-finite coordinates and the exact centre."""
    rng = np.random.default_rng(16)
    n = 20_000
    directions = rng.normal(size=(n, 3))
    directions /= np.linalg.norm(directions, axis=1)[:, None]
    points = directions * (MOON_RADIUS_KM + rng.normal(0.0, 3.0, n))[:, None]
    extra = np.array([[INF, 0.0, 0.0], [0.0, INF, 1.0], [NAN, 1.0, 1.0], [-INF, -INF, 5.0], [0.0, 0.0, 0.0]])
    points = np.vstack([points[: n // 2], extra, points[n // 2:]])
    return points[:, 0].copy(), points[:, 1].copy(), points[:, 2].copy()


def vec(native, a):
    return native.Vec3(*map(float, a))


def make_cloud(native, x, y, z):
    return native.LolaPointCloud(list(map(float, x)), list(map(float, y)), list(map(float, z)))


def coords(cloud):
    return np.array(cloud.get_x()), np.array(cloud.get_y()), np.array(cloud.get_z())


def sky(x, y, z, axis):
    return x * axis[0] + y * axis[1] + z * axis[2]


def pa_of(e, n):
    return np.degrees(np.arctan2(e, n)) % 360.0


def pa_distance(pa, target):
    d = np.abs(pa - target)
    return np.where(d > 180.0, 360.0 - d, d)


# ---------------------------------------------------------------- the cloud


def test_construction(native):
    cloud = native.LolaPointCloud([1, 2], [3.0, 4.0], (5.0, 6.0))
    assert cloud.size == 2
    assert (cloud.get_x(), cloud.get_y(), cloud.get_z()) == ([1.0, 2.0], [3.0, 4.0], [5.0, 6.0])
    assert native.LolaPointCloud().size == 0
    with pytest.raises(ValueError, match="^LolaPointCloud: coordinate vectors must have the same size$"):
        native.LolaPointCloud([1.0], [2.0], [])
    with pytest.raises(TypeError):
        cloud.filter_by_visibility((1.0, 0.0, 0.0))
    with pytest.raises(TypeError):
        native.convex_hull_2d([(0.0, 0.0)])


@pytest.mark.parametrize("make", [
    lambda a: a,
    lambda a: a.astype(np.float32),
    lambda a: np.repeat(a, 2)[::2],
    lambda a: np.rint(a).astype(np.int32),
], ids=["float64", "float32", "strided", "int32"])
def test_construction_from_arrays_matches_lists(native, make):
    x, y, z = (make(np.array(v)) for v in ([1.5, -2.0, 3.0], [0.25, 4.0, -1.0], [7.0, 8.5, 9.0]))
    cloud = native.LolaPointCloud(x, y, z)
    assert (cloud.get_x(), cloud.get_y(), cloud.get_z()) == (x.tolist(), y.tolist(), z.tolist())
    with pytest.raises(ValueError, match="^LolaPointCloud: coordinate vectors must have the same size$"):
        native.LolaPointCloud(x, y, z[:-1])


def test_views_share_memory_and_keep_the_cloud_alive(native):
    def views():
        cloud = native.LolaPointCloud([1.0, 2.0, 3.0], [4.0, 5.0, 6.0], [7.0, 8.0, 9.0])
        addresses = (cloud.x_data, cloud.y_data, cloud.z_data)
        return (cloud.x_view, cloud.y_view, cloud.z_view), addresses

    (x, y, z), addresses = views()
    gc.collect()
    # Memory freed with the cloud would now be reused by these allocations.
    junk = [native.LolaPointCloud([float(i)] * 3, [0.0] * 3, [0.0] * 3) for i in range(1000)]
    assert [v.__array_interface__["data"][0] for v in (x, y, z)] == list(addresses)
    np.testing.assert_array_equal(np.stack([x, y, z]), [[1, 2, 3], [4, 5, 6], [7, 8, 9]])
    with pytest.raises(ValueError):
        x[0] = 0.0
    with pytest.raises(ValueError):
        x.setflags(write=True)
    del junk
    assert native.LolaPointCloud().x_view.shape == (0,)


@pytest.mark.parametrize(
    "name, arguments, mask",
    [
        ("filter_by_visibility", lambda v: (v.o,), lambda s: s.o > 0),
        ("filter_by_position_angle", lambda v: (v.e, v.n, 359.0, 25.0),
         lambda s: ((np.abs(s.e) >= 1e-15) | (np.abs(s.n) >= 1e-15)) & (pa_distance(pa_of(s.e, s.n), 359.0) <= 25.0)),
        ("filter_by_radius", lambda v: (v.e, v.n, 1200.0), lambda s: np.sqrt(s.n ** 2 + s.e ** 2) >= 1200.0),
        ("filter_combined", lambda v: (v.o, v.e, v.n, 120.0, 40.0, 1000.0),
         lambda s: (s.o > 0) & (np.sqrt(s.n ** 2 + s.e ** 2) >= 1000.0)
         & (pa_distance(pa_of(s.e, s.n), 120.0) <= 40.0)),
        ("filter_combined", lambda v: (v.o, v.e, v.n, 0.0, 180.0, 0.0),
         lambda s: (s.o > 0) & (np.sqrt(s.n ** 2 + s.e ** 2) >= 1e-15)),
    ],
)
def test_filters_against_numpy_masks(native, basis, cloud_arrays, name, arguments, mask):
    x, y, z = cloud_arrays
    observer, east, north = basis
    with np.errstate(invalid="ignore"):
        s = SimpleNamespace(o=sky(x, y, z, observer), e=sky(x, y, z, east), n=sky(x, y, z, north))
        # Points with a non-finite coordinate are never kept.
        keep = mask(s) & np.isfinite(x) & np.isfinite(y) & np.isfinite(z)
    assert 0 < keep.sum() < len(x)
    cloud = make_cloud(native, x, y, z)
    axes = SimpleNamespace(o=vec(native, observer), e=vec(native, east), n=vec(native, north))
    kept = getattr(cloud, name)(*arguments(axes))
    np.testing.assert_array_equal(np.stack(coords(kept)), np.stack([x[keep], y[keep], z[keep]]))
    assert cloud.size == len(x)


def test_filter_boundaries(native):
    o, e, n = native.Vec3(1, 0, 0), native.Vec3(0, 1, 0), native.Vec3(0, 0, 1)
    # East and north coordinates (y, z) of five points at depth x.
    cloud = native.LolaPointCloud([0.0, 1.0, 1.0, 1.0, 1.0], [1.0, math.sin(math.radians(0.5)), 3.0, 0.0, 1e-16],
                                  [0.0, math.cos(math.radians(0.5)), 4.0, 0.0, 0.0])
    assert cloud.filter_by_visibility(o).get_x() == [1.0] * 4  # the point on the terminator plane is dropped
    assert cloud.filter_by_position_angle(e, n, 359.0, 2.0).get_y() == [math.sin(math.radians(0.5))]
    pa = math.degrees(math.atan2(3.0, 4.0))
    assert cloud.filter_by_position_angle(e, n, pa + 10.0, 10.0).get_y() == [3.0]  # tolerance is inclusive
    assert cloud.filter_by_radius(e, n, 5.0).get_y() == [3.0]  # as is the radius
    # Near the centre the position-angle filter drops a point whose two sky
    # coordinates are both below 1e-15, the combined filter one whose sky
    # radius is; the exact centre fails both, even for a zero minimum radius.
    centre = native.LolaPointCloud([1.0, 1.0, 1.0], [0.0, 9e-16, 1e-15], [0.0, 9e-16, 0.0])
    assert centre.filter_by_position_angle(e, n, 45.0, 45.0).get_y() == [1e-15]
    assert centre.filter_combined(o, e, n, 45.0, 45.0, 0.0).get_y() == [9e-16, 1e-15]
    assert cloud.filter_by_radius(e, n, NAN).size == 0
    empty = native.LolaPointCloud()
    assert empty.filter_combined(o, e, n, 0.0, 180.0, 0.0).size == 0


def test_to_spherical(native, cloud_arrays):
    finite = np.isfinite(cloud_arrays[0]) & np.isfinite(cloud_arrays[1]) & np.isfinite(cloud_arrays[2])
    x, y, z = (a[finite] for a in cloud_arrays)
    s = make_cloud(native, x, y, z).to_spherical()
    r = np.sqrt(x * x + y * y + z * z)
    np.testing.assert_allclose(s.radius_km, r, rtol=1e-15)
    ok = r > 0
    np.testing.assert_allclose(np.array(s.lon_deg)[ok], np.degrees(np.arctan2(y, x))[ok], rtol=0, atol=1e-12)
    np.testing.assert_allclose(np.array(s.lat_deg)[ok], np.degrees(np.arcsin(z[ok] / r[ok])), rtol=0, atol=1e-12)

    edge = native.LolaPointCloud([0.0, 0.0, -1.0], [0.0, 0.0, 0.0], [5.0, 0.0, 0.0]).to_spherical()
    assert (edge.lon_deg, edge.lat_deg, edge.radius_km) == ([0.0, 0.0, 180.0], [90.0, 0.0, 0.0], [5.0, 0.0, 1.0])
    with pytest.raises(ValueError, match="^to_spherical: point coordinates must be finite$"):
        native.LolaPointCloud([1.0, INF], [0.0, 0.0], [0.0, 0.0]).to_spherical()


# ---------------------------------------------------------------- sky plane


def perspective(r, z, d):
    return r if math.isinf(d) else d * r / np.hypot(d - z, r)


@pytest.mark.parametrize("distance", [INF, 384_400.0, 1800.0])
def test_projection_against_numpy(native, basis, cloud_arrays, distance):
    finite = np.isfinite(cloud_arrays[0]) & np.isfinite(cloud_arrays[1]) & np.isfinite(cloud_arrays[2])
    x, y, z = (a[finite] for a in cloud_arrays)
    observer, east, north = basis
    p = make_cloud(native, x, y, z).project_to_sky_plane(*(vec(native, a) for a in basis),
                                                           observer_distance_km=distance)
    e, n = sky(x, y, z, east), sky(x, y, z, north)
    np.testing.assert_array_equal(p.east_km, e)
    np.testing.assert_array_equal(p.north_km, n)
    np.testing.assert_allclose(p.radius_km, perspective(np.hypot(e, n), sky(x, y, z, observer), distance),
                               rtol=1e-15)
    pa = np.array(p.pa_deg)
    assert pa.min() >= 0.0 and pa.max() < 360.0
    np.testing.assert_allclose(pa, pa_of(e, n), rtol=0, atol=1e-12)


def test_projection_worked_example_and_extreme_scale(native):
    axes = (native.Vec3(1, 0, 0), native.Vec3(0, 1, 0), native.Vec3(0, 0, 1))
    cloud = native.LolaPointCloud([10.0], [3.0], [4.0])
    p = cloud.project_to_sky_plane(*axes)
    assert (p.east_km, p.north_km, p.radius_km) == ([3.0], [4.0], [5.0])
    assert p.pa_deg[0] == pytest.approx(math.degrees(math.atan2(3, 4)), abs=1e-14)
    assert cloud.project_to_sky_plane(*axes, 100.0).radius_km[0] == pytest.approx(100 * 5 / math.hypot(90, 5),
                                                                                  rel=1e-15)
    # D r overflows here: the rescaled form must still give D r / hypot(D - z, r).
    getcontext().prec = 50
    for depth, east, distance in [(-1e300, 1e300, 1.5e308), (1e307, 3e307, 1.7e308), (-1.7e308, 1e200, 1e200)]:
        p = native.LolaPointCloud([depth], [east], [0.0]).project_to_sky_plane(*axes, distance)
        dd, dz, de = Decimal(distance), Decimal(depth), Decimal(east)
        exact = dd * de / ((dd - dz) ** 2 + de ** 2).sqrt()
        assert p.radius_km[0] == pytest.approx(float(exact), rel=4e-16)


def bin_maxima_numpy(x, y, z, basis, lower, upper, width, distance):
    """Per-bin maxima by the same definitions, with numpy's maximum.at."""
    observer, east, north = basis
    e, n = sky(x, y, z, east), sky(x, y, z, north)
    r = np.hypot(e, n)
    offset = pa_of(e, n) - lower % 360.0
    unwrapped = np.where(offset < 0, offset + 360.0, offset) + lower
    count = round((upper - lower) / width)
    k = np.floor((unwrapped - lower) / width)
    admitted = (r > 0) & (lower <= unwrapped) & (unwrapped < upper) & (k < count)
    k = k[admitted].astype(np.int64)
    radius = perspective(r, sky(x, y, z, observer), distance)[admitted]
    best = np.full(count, -np.inf)
    np.maximum.at(best, k, radius)
    bins = np.flatnonzero(best > -np.inf)
    index = np.flatnonzero(admitted)
    # The first point reaching the maximum of its bin.
    first = {}
    for kk, rr, ii in zip(k, radius, index):
        if rr == best[kk] and kk not in first:
            first[kk] = ii
    return count, admitted.sum(), bins, best[bins], np.array([first[b] for b in bins])


@pytest.mark.parametrize("lower, upper, width, distance", [
    (0.0, 360.0, 0.1, INF),
    (350.0, 710.0, 0.5, 384_400.0),
    (-40.0, 15.0, 0.25, 2000.0),
])
def test_bin_maxima_against_numpy(native, basis, cloud_arrays, lower, upper, width, distance):
    finite = np.isfinite(cloud_arrays[0]) & np.isfinite(cloud_arrays[1]) & np.isfinite(cloud_arrays[2])
    x, y, z = (a[finite] for a in cloud_arrays)
    got = make_cloud(native, x, y, z).project_max_radius_per_pa_bin(
        *(vec(native, a) for a in basis), lower, upper, width, distance,
        raw_radius_min_km=0.0, raw_radius_max_km=MOON_RADIUS_KM + 50.0)
    count, admitted, bins, radii, indices = bin_maxima_numpy(x, y, z, basis, lower, upper, width, distance)
    assert (got.bin_count, got.admitted_source_point_count) == (count, admitted)
    np.testing.assert_array_equal(got.bin_indices, bins)
    np.testing.assert_allclose(got.radii_km, radii, rtol=1e-15)
    np.testing.assert_array_equal(got.point_indices, indices)
    np.testing.assert_allclose(got.bin_centers_unwrapped_deg, (bins + 0.5) * width + lower, rtol=1e-15)


def test_bin_maxima_cases(native):
    axes = (native.Vec3(1, 0, 0), native.Vec3(0, 1, 0), native.Vec3(0, 0, 1))

    def at_pa(pa_deg, radius=1.0):
        return (0.0, radius * math.sin(math.radians(pa_deg)), radius * math.cos(math.radians(pa_deg)))

    points = [at_pa(5.0), at_pa(340.0), (7.0, 0.0, 0.0), (0.0, 19.0, 180.0), (0.0, 19.0, 180.0), at_pa(355.0, 0.5),
              (0.0, 0.19, 1.8)]
    cloud = native.LolaPointCloud(*map(list, zip(*points)))
    got = cloud.project_max_radius_per_pa_bin(*axes, 350.0, 370.0, 1.0)
    # PA 5 is unwrapped to 365; PA 340 falls outside; the point on the line of
    # sight is neither admitted nor counted; of the two equal maxima of the bin
    # at 366 the earlier one is reported.
    assert (got.bin_count, got.admitted_source_point_count) == (20, 5)
    assert (got.bin_indices, got.point_indices) == ([5, 15, 16], [5, 0, 3])
    assert got.radii_km == pytest.approx([0.5, 1.0, 181.0], rel=1e-15)
    assert got.bin_centers_unwrapped_deg == [355.5, 365.5, 366.5]
    assert cloud.project_max_radius_per_pa_bin(*axes, 0.0, 360.0, 1.0).bin_count == 360
    assert cloud.project_max_radius_per_pa_bin(*axes, 0.0, 360.0, 360.0 / 262144).bin_count == 262144


AXES = ((1, 0, 0), (0, 1, 0), (0, 0, 1))


@pytest.mark.parametrize(
    "axes, options, suffix",
    [
        (((1, 0, NAN), (0, 1, 0), (0, 0, 1)), {}, "sky-basis vectors must be finite"),
        (((1, 0, 0), (0, 0, 0), (0, 0, 1)), {}, "sky-basis vectors must be nonzero"),
        (((1, 0, 0), (0, 1, 0), (0, 0, 1 + 1e-11)), {}, "sky-basis vectors must be orthonormal"),
        (((1, 0, 0), (0, 1, 0), (0, 1e-11, 1)), {}, "sky-basis vectors must be orthonormal"),
        (AXES, {"observer_distance_km": 0.0}, "observer distance must be positive or infinity"),
        (AXES, {"observer_distance_km": -5.0}, "observer distance must be positive or infinity"),
        (AXES, {"observer_distance_km": NAN}, "observer distance must be positive or infinity"),
        (AXES, {"observer_distance_km": -INF}, "observer distance must be positive or infinity"),
        (AXES, {"observer_distance_km": 10.0}, "point reaches or passes the observer"),
        (AXES, {"observer_distance_km": 10.5}, None),
    ],
)
@pytest.mark.parametrize("method", ["project_to_sky_plane", "project_max_radius_per_pa_bin"])
def test_projection_refusals(native, method, axes, options, suffix):
    cloud = native.LolaPointCloud([10.0, -3.0], [3.0, 1.0], [4.0, 1.0])
    bins = (0.0, 360.0, 1.0) if method == "project_max_radius_per_pa_bin" else ()
    call = lambda: getattr(cloud, method)(*(native.Vec3(*a) for a in axes), *bins, **options)  # noqa: E731
    if suffix is None:
        call()
        return
    with pytest.raises(ValueError, match="^" + re.escape(f"{method}: {suffix}") + "$"):
        call()


@pytest.mark.parametrize(
    "points, bins, options, suffix",
    [
        ([(1.0, 2.0, NAN)], (0.0, 360.0, 1.0), {}, "point coordinates must be finite"),
        ([(0.0, 1e200, 1e200), (0.0, 1.5e308, 1.5e308)], (0.0, 360.0, 1.0), {},
         "projected point coordinates must be finite"),
        ([(1.0, 0.0, 0.0)], (0.0, INF, 1.0), {}, "PA bounds and bin width must be finite"),
        ([(1.0, 0.0, 0.0)], (0.0, 360.0, NAN), {}, "PA bounds and bin width must be finite"),
        ([(1.0, 0.0, 0.0)], (0.0, 360.5, 0.5), {}, "unwrapped PA interval must have width in (0, 360]"),
        ([(1.0, 0.0, 0.0)], (10.0, 10.0, 1.0), {}, "unwrapped PA interval must have width in (0, 360]"),
        ([(1.0, 0.0, 0.0)], (0.0, 360.0, 361.0), {}, "bin width must be positive and no wider than the PA interval"),
        ([(1.0, 0.0, 0.0)], (0.0, 360.0, -1.0), {}, "bin width must be positive and no wider than the PA interval"),
        ([(1.0, 0.0, 0.0)], (0.0, 360.0, 0.7), {},
         "PA interval must contain an integer number of bins no greater than 262144"),
        # Absurd bin counts are refused before anything is sized by them.
        ([(1.0, 0.0, 0.0)], (0.0, 360.0, 0.001), {},
         "PA interval must contain an integer number of bins no greater than 262144"),
        ([(1.0, 0.0, 0.0)], (0.0, 360.0, 5e-324), {},
         "PA interval must contain an integer number of bins no greater than 262144"),
        ([(1.0, 0.0, 0.0)], (0.0, 360.0, 1.0), {"raw_radius_max_km": 5.0},
         "raw radial shell requires both minimum and maximum bounds"),
        ([(1.0, 0.0, 0.0)], (0.0, 360.0, 1.0), {"raw_radius_min_km": 5.0, "raw_radius_max_km": 4.0},
         "raw radial shell must be finite, nonnegative, and ordered"),
        ([(1.0, 0.0, 0.0)], (0.0, 360.0, 1.0), {"raw_radius_min_km": -1.0, "raw_radius_max_km": 4.0},
         "raw radial shell must be finite, nonnegative, and ordered"),
        ([(1.0, 0.0, 0.0)], (0.0, 360.0, 1.0), {"raw_radius_min_km": 0.0, "raw_radius_max_km": INF},
         "raw radial shell must be finite, nonnegative, and ordered"),
        # The shell applies to every point, binned or not.
        ([(0.5, 0.0, 0.0), (3.0, 0.0, 0.0)], (0.0, 360.0, 1.0), {"raw_radius_min_km": 1.0, "raw_radius_max_km": 2.0},
         "point lies outside the admitted raw radial shell"),
    ],
)
def test_bin_maxima_refusals(native, points, bins, options, suffix):
    cloud = native.LolaPointCloud(*map(list, zip(*points)))
    with pytest.raises(ValueError, match="^" + re.escape(f"project_max_radius_per_pa_bin: {suffix}") + "$"):
        cloud.project_max_radius_per_pa_bin(*(native.Vec3(*a) for a in AXES), *bins, **options)


# ---------------------------------------------------------------- bins from precomputed angles


def test_bin_by_position_angle(native):
    assert native.bin_by_position_angle([5.0, 170.0, 350.0, 345.0], 350.0, 10.0) == [2, 18, 0, -1]
    rng = np.random.default_rng(7)
    pa = np.concatenate([rng.uniform(-1000.0, 1000.0, 5000), [1e6 + 5.0, -7.2e7 + 1.0]])
    target, width = 123.4, 0.7
    d = np.fmod(pa - target, 360.0)
    d = np.where(d > 180.0, d - 360.0, np.where(d <= -180.0, d + 360.0, d))
    expected = np.sign(d) * np.floor(np.abs(d / width) + 0.5)
    assert native.bin_by_position_angle(pa.tolist(), target, width) == expected.astype(int).tolist()
    assert native.bin_by_position_angle([], 0.0, 1.0) == []


@pytest.mark.parametrize(
    "pa, target, width, message",
    [
        ([1.0], 0.0, 0.0, "LOLA: bin_width_deg must be finite and nonzero"),
        ([1.0], 0.0, NAN, "LOLA: bin_width_deg must be finite and nonzero"),
        ([NAN], 0.0, 1.0, "LOLA: pa_deg and target_pa_deg must be finite"),
        ([1.0], INF, 1.0, "LOLA: pa_deg and target_pa_deg must be finite"),
        ([170.0], 0.0, 1e-8, "LOLA: position-angle bin index exceeds the 32-bit integer range"),
    ],
)
def test_bin_by_position_angle_refusals(native, pa, target, width, message):
    with pytest.raises(ValueError, match="^" + re.escape(message) + "$"):
        native.bin_by_position_angle(pa, target, width)


def test_select_max_radius_per_bin_against_numpy(native):
    rng = np.random.default_rng(11)
    bins = rng.integers(-50, 50, 20_000)
    radii = rng.integers(0, 40, 20_000).astype(float)  # small integers: many ties
    got = native.select_max_radius_per_bin(bins.tolist(), radii.tolist())
    best = np.full(100, -np.inf)
    np.maximum.at(best, bins + 50, radii)
    expected = {b: (best[b + 50], int(np.flatnonzero((bins == b) & (radii == best[b + 50]))[0]))
                for b in np.unique(bins)}
    assert len(got.bins) == len(expected)
    assert dict(zip(got.bins, zip(got.radii_km, got.point_indices))) == expected
    assert native.select_max_radius_per_bin([3, 3], [-INF, -INF]).point_indices == [0]


def test_lexsort_by_bin_and_radius_against_numpy(native):
    assert native.lexsort_by_bin_and_radius([1, 0, 1], [2.0, 5.0, 1.0]) == [1, 2, 0]
    rng = np.random.default_rng(12)
    bins = rng.integers(-20, 20, 20_000)
    radii = rng.integers(0, 30, 20_000).astype(float)
    radii[rng.integers(0, 20_000, 500)] = np.nan
    assert native.lexsort_by_bin_and_radius(bins.tolist(), radii.tolist()) == np.lexsort((radii, bins)).tolist()


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda n: n.select_max_radius_per_bin([1, 2], [1.0]),
         "LOLA: bin_indices and radius_km must have the same size"),
        (lambda n: n.lexsort_by_bin_and_radius([1], []), "LOLA: bin_indices and radius_km must have the same size"),
        (lambda n: n.select_max_radius_per_bin([1, 1], [1.0, NAN]), "LOLA: radius_km must not contain NaN"),
    ],
)
def test_bin_selection_refusals(native, call, message):
    with pytest.raises(ValueError, match="^" + re.escape(message) + "$"):
        call(native)


def test_long_loops_release_the_interpreter_lock(native):
    n = 300_000
    pa = [float(i % 360) for i in range(n)]
    bins = [i % 1000 for i in range(n)]
    cloud = native.LolaPointCloud(pa, pa, pa)
    axes = [native.Vec3(*a) for a in AXES]
    assert other_thread_runs_during(lambda: native.bin_by_position_angle(pa, 10.0, 1.0))
    assert other_thread_runs_during(lambda: native.select_max_radius_per_bin(bins, pa))
    assert other_thread_runs_during(lambda: native.lexsort_by_bin_and_radius(bins, pa))
    assert other_thread_runs_during(lambda: cloud.project_max_radius_per_pa_bin(*axes, 0.0, 360.0, 0.1))


# ---------------------------------------------------------------- hull and ray


def pts(native, pairs):
    return [native.Point2D(x, y) for x, y in pairs]


def pairs(points):
    return [(p.x, p.y) for p in points]


@pytest.mark.parametrize(
    "given, hull",
    [
        ([], []),
        ([(2.0, 3.0)], [(2.0, 3.0)]),
        ([(2.0, 3.0)] * 3, [(2.0, 3.0)]),
        ([(1.0, 0.0), (0.0, 5.0)], [(0.0, 5.0), (1.0, 0.0)]),
        ([(1.0, 0.0), (0.0, 5.0), (1.0, 0.0)], [(0.0, 5.0), (1.0, 0.0)]),
        ([(2.0, 2.0), (0.0, 0.0), (1.0, 1.0)], [(0.0, 0.0), (2.0, 2.0)]),
        ([(0.0, 1.0), (1.0, 1.0), (0.5, 0.5), (1.0, 0.0), (0.5, 0.0), (0.0, 0.0), (1.0, 1.0)],
         [(0.0, 0.0), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0)]),
    ],
)
def test_convex_hull_cases(native, given, hull):
    assert pairs(native.convex_hull_2d(pts(native, given))) == hull


def test_convex_hull_against_scipy(native):
    rng = np.random.default_rng(13)
    angle = rng.uniform(0, 2 * np.pi, 5000)
    radius = MOON_RADIUS_KM + rng.normal(0, 2.0, 5000)
    limb = np.column_stack([radius * np.sin(angle), radius * np.cos(angle)])
    grid = np.array([(i, j) for i in range(-20, 31) for j in range(-5, 46)], dtype=float)
    for points in (limb, rng.normal(size=(3000, 2)), np.vstack([limb, limb[:100]]), grid, grid[::-1] * 1e-3):
        got = np.array(pairs(native.convex_hull_2d(pts(native, points.tolist()))))
        vertices = points[ConvexHull(points).vertices]  # counter-clockwise
        start = min(range(len(vertices)), key=lambda i: tuple(vertices[i]))
        np.testing.assert_array_equal(got, np.roll(vertices, -start, axis=0))


@pytest.mark.parametrize(
    "hull, pa, expected",
    [
        ([(-1, -1), (1, -1), (1, 1), (-1, 1)], 0.0, 1.0),
        ([(-1, -1), (1, -1), (1, 1), (-1, 1)], 90.0, 1.0),
        ([(-1, -1), (1, -1), (1, 1), (-1, 1)], 45.0, math.sqrt(2.0)),
        ([(-1, -1), (1, -1), (1, 1), (-1, 1)], 180.0 + math.degrees(math.atan(0.5)), math.hypot(0.5, 1.0)),
        # A hull beside the ray's origin: the farther crossing counts.
        ([(2, -1), (4, -1), (4, 1), (2, 1)], 90.0, 4.0),
        # Crossing the diagonal edge of a triangle at x = y.
        ([(0, 4), (4, 0), (-5, -5)], 45.0, 2.0 * math.sqrt(2.0)),
        # Every crossing lies behind the origin, the ray runs along an edge, or
        # the hull is empty or a single point: the fallback.
        ([(2, -1), (4, -1), (4, 1), (2, 1)], 270.0, 9.0),
        ([(0, 1), (0, 3), (1, 3)], 0.0, 3.0),
        ([(0, 1), (0, 3)], 0.0, 9.0),
        ([], 0.0, 9.0),
        ([(1, 1)], 45.0, 9.0),
    ],
)
def test_ray_hull_intersection(native, hull, pa, expected):
    assert native.ray_hull_intersection(pts(native, hull), pa, 9.0) == pytest.approx(expected, rel=1e-15)


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda n: n.convex_hull_2d(pts(n, [(0, 0), (NAN, 1), (1, 1)])),
         "convex_hull_2d: point coordinates must be finite"),
        (lambda n: n.convex_hull_2d(pts(n, [(INF, 0)])), "convex_hull_2d: point coordinates must be finite"),
        (lambda n: n.ray_hull_intersection(pts(n, [(0, 0), (1, 1)]), NAN, 1.0),
         "ray_hull_intersection: position angle must be finite"),
        (lambda n: n.ray_hull_intersection(pts(n, [(0, 1), (INF, 1)]), 0.0, 1.0),
         "ray_hull_intersection: hull coordinates must be finite"),
    ],
)
def test_hull_refusals(native, call, message):
    with pytest.raises(ValueError, match="^" + re.escape(message) + "$"):
        call(native)
