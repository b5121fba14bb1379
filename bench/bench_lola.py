"""Limb profile on 1,000,000 points against numpy and scipy.

A rough sphere of the Moon's radius is reduced to its limb: the combined
filter (visible side, sky-plane radius, position-angle window), then the
largest perspective radius per position-angle bin (3600 bins of 0.1 degrees).
numpy runs the same definitions on ready arrays; the native calls run on a
ready cloud. The convex hull of the projected points is timed against
scipy.spatial.ConvexHull on an array (the native call includes reading its
list of Point2D). Medians over repetitions, in milliseconds.

Run with the project's environment: ``.venv/bin/python bench/bench_lola.py``."""

import time

import numpy as np
from scipy.spatial import ConvexHull

import _tavrin_native as native
from timing import median_ms

POINTS = 1_000_000
REPEATS = 5
MOON_RADIUS_KM = 1737.4
DISTANCE_KM = 384_400.0
TARGET_PA, TOLERANCE, MIN_RADIUS = 200.0, 120.0, 1500.0
LOWER, UPPER, WIDTH = 0.0, 360.0, 0.1


def sky_basis():
    observer = np.array([0.6, -0.48, 0.64])
    observer /= np.linalg.norm(observer)
    north = np.array([0.0, 0.0, 1.0]) - observer[2] * observer
    north /= np.linalg.norm(north)
    return observer, np.cross(north, observer), north


def numpy_filter(x, y, z, observer, east, north):
    o = x * observer[0] + y * observer[1] + z * observer[2]
    e = x * east[0] + y * east[1] + z * east[2]
    n = x * north[0] + y * north[1] + z * north[2]
    t = np.sqrt(n * n + e * e)
    d = np.abs(np.degrees(np.arctan2(e, n)) % 360.0 - TARGET_PA)
    d = np.where(d > 180.0, 360.0 - d, d)
    keep = (o > 0) & (t >= MIN_RADIUS) & (t >= 1e-15) & (d <= TOLERANCE)
    return x[keep], y[keep], z[keep]


def numpy_bin_maxima(x, y, z, observer, east, north):
    e = x * east[0] + y * east[1] + z * east[2]
    n = x * north[0] + y * north[1] + z * north[2]
    r = np.hypot(e, n)
    offset = np.degrees(np.arctan2(e, n)) % 360.0 - LOWER % 360.0
    unwrapped = np.where(offset < 0, offset + 360.0, offset) + LOWER
    count = round((UPPER - LOWER) / WIDTH)
    k = np.floor((unwrapped - LOWER) / WIDTH)
    admitted = np.flatnonzero((r > 0) & (unwrapped < UPPER) & (k < count))
    k = k[admitted].astype(np.int64)
    depth = x[admitted] * observer[0] + y[admitted] * observer[1] + z[admitted] * observer[2]
    radius = DISTANCE_KM * r[admitted] / np.hypot(DISTANCE_KM - depth, r[admitted])
    best = np.full(count, -np.inf)
    np.maximum.at(best, k, radius)
    hits = np.flatnonzero(radius == best[k])
    bins, first = np.unique(k[hits], return_index=True)
    return bins, best[bins], admitted[hits[first]]


def main():
    rng = np.random.default_rng(2026)
    directions = rng.normal(size=(POINTS, 3))
    directions /= np.linalg.norm(directions, axis=1)[:, None]
    points = directions * (MOON_RADIUS_KM + rng.normal(0.0, 3.0, POINTS))[:, None]
    x, y, z = (points[:, i].copy() for i in range(3))
    observer, east, north = sky_basis()
    o, e, n = (native.Vec3(*map(float, a)) for a in (observer, east, north))

    start = time.perf_counter()
    cloud = native.LolaPointCloud(x.tolist(), y.tolist(), z.tolist())
    build_ms = (time.perf_counter() - start) * 1e3

    # The results agree before anything is timed.
    filtered = cloud.filter_combined(o, e, n, TARGET_PA, TOLERANCE, MIN_RADIUS)
    fx, fy, fz = numpy_filter(x, y, z, observer, east, north)
    assert np.array_equal(filtered.x_view, fx) and np.array_equal(filtered.z_view, fz)
    maxima = filtered.project_max_radius_per_pa_bin(o, e, n, LOWER, UPPER, WIDTH, DISTANCE_KM)
    bins, radii, indices = numpy_bin_maxima(fx, fy, fz, observer, east, north)
    assert maxima.bin_count == 3600
    assert maxima.bin_indices == bins.tolist() and maxima.point_indices == indices.tolist()
    assert np.allclose(maxima.radii_km, radii, rtol=1e-15, atol=0)

    def native_chain():
        cloud.filter_combined(o, e, n, TARGET_PA, TOLERANCE, MIN_RADIUS).project_max_radius_per_pa_bin(
            o, e, n, LOWER, UPPER, WIDTH, DISTANCE_KM)

    def numpy_chain():
        numpy_bin_maxima(*numpy_filter(x, y, z, observer, east, north), observer, east, north)

    rows = [
        ("filter_combined", lambda: cloud.filter_combined(o, e, n, TARGET_PA, TOLERANCE, MIN_RADIUS),
         lambda: numpy_filter(x, y, z, observer, east, north)),
        ("project_max_radius_per_pa_bin, 3600 bins", lambda: cloud.project_max_radius_per_pa_bin(
            o, e, n, LOWER, UPPER, WIDTH, DISTANCE_KM), lambda: numpy_bin_maxima(x, y, z, observer, east, north)),
        ("combined filter, then per-bin maxima", native_chain, numpy_chain),
    ]

    sky_x, sky_y = x * east[0] + y * east[1] + z * east[2], x * north[0] + y * north[1] + z * north[2]
    plane = np.column_stack([sky_x, sky_y])
    point_list = [native.Point2D(a, b) for a, b in zip(sky_x.tolist(), sky_y.tolist())]
    hull = native.convex_hull_2d(point_list)
    scipy_hull = plane[ConvexHull(plane).vertices]
    assert len(hull) == len(scipy_hull) and {(p.x, p.y) for p in hull} == set(map(tuple, scipy_hull.tolist()))
    rows.append(("convex_hull_2d (list of Point2D) vs ConvexHull (array)", lambda: native.convex_hull_2d(point_list),
                 lambda: ConvexHull(plane)))

    print(f"{POINTS:,} points; {len(fx):,} pass the combined filter; {len(hull)} hull vertices; "
          f"LolaPointCloud from three lists {build_ms:.0f} ms")
    print(f"{'operation':58s} {'native ms':>10s} {'peer ms':>10s} {'native/peer':>12s}")
    for label, ours, theirs in rows:
        a, b = median_ms(ours, REPEATS), median_ms(theirs, REPEATS)
        print(f"{label:58s} {a:10.1f} {b:10.1f} {a / b:12.2f}")


if __name__ == "__main__":
    main()
