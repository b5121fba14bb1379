"""Bulk column operations on 1,000,000 points against the equivalent numpy
expressions.

The native functions take Python sequences and return lists; numpy is timed
twice: on arrays (the arithmetic alone) and with the same list input and
output as the native call. Medians over repetitions, in milliseconds.

Run with the project's environment: ``.venv/bin/python bench/bench_bulk_conversions.py``."""


import numpy as np

import _tavrin_native as native
from timing import median_ms

POINTS = 1_000_000
REPEATS = 5


def numpy_normalize(x, y, z):
    r = np.sqrt(x * x + y * y + z * z)
    safe = np.where(r < 1e-15, 1.0, r)
    keep = r >= 1e-15
    return np.where(keep, x / safe, 0.0), np.where(keep, y / safe, 0.0), np.where(keep, z / safe, 0.0)


def numpy_to_spherical(x, y, z):
    r = np.sqrt(x * x + y * y + z * z)
    keep = r >= 1e-15
    lon = np.where(keep, np.degrees(np.arctan2(y, x)), 0.0)
    lat = np.where(keep, np.degrees(np.arcsin(np.clip(z / np.where(keep, r, 1.0), -1.0, 1.0))), 0.0)
    return lon, lat, r


def numpy_to_cartesian(lon, lat, radius):
    lam, phi = np.radians(lon), np.radians(lat)
    cr = np.cos(phi) * radius
    return np.cos(lam) * cr, np.sin(lam) * cr, np.sin(phi) * radius


def numpy_dot(x, y, z, ref):
    return x * ref[0] + y * ref[1] + z * ref[2]


def numpy_normalize_longitude(lon):
    m = np.fmod(lon + 180.0, 360.0)
    return np.where(m < 0.0, m + 360.0, m) - 180.0


def main():
    rng = np.random.default_rng(0)
    x, y, z = (rng.normal(size=POINTS) for _ in range(3))
    lon, lat, radius = rng.uniform(-180, 180, POINTS), rng.uniform(-90, 90, POINTS), rng.uniform(1, 2, POINTS)
    lists = {name: a.tolist() for name, a in dict(x=x, y=y, z=z, lon=lon, lat=lat, radius=radius).items()}
    ref = (0.3, -1.2, 2.5)
    vref = native.Vec3(*ref)

    def as_lists(arrays):
        return [a.tolist() for a in arrays] if isinstance(arrays, tuple) else arrays.tolist()

    def with_lists(fn, *names):
        return lambda: as_lists(fn(*(np.asarray(lists[n]) for n in names)))

    cases = [
        ("normalize_vectors_bulk",
         lambda: native.normalize_vectors_bulk(lists["x"], lists["y"], lists["z"]),
         lambda: native.normalize_vectors_bulk(x, y, z),
         lambda: numpy_normalize(x, y, z), with_lists(numpy_normalize, "x", "y", "z")),
        ("dot_product_bulk",
         lambda: native.dot_product_bulk(lists["x"], lists["y"], lists["z"], vref),
         lambda: native.dot_product_bulk(x, y, z, vref),
         lambda: numpy_dot(x, y, z, ref), with_lists(lambda a, b, c: numpy_dot(a, b, c, ref), "x", "y", "z")),
        ("cartesian_to_spherical_bulk",
         lambda: native.cartesian_to_spherical_bulk(lists["x"], lists["y"], lists["z"]),
         lambda: native.cartesian_to_spherical_bulk(x, y, z),
         lambda: numpy_to_spherical(x, y, z), with_lists(numpy_to_spherical, "x", "y", "z")),
        ("spherical_to_cartesian_bulk",
         lambda: native.spherical_to_cartesian_bulk(lists["lon"], lists["lat"], lists["radius"]),
         lambda: native.spherical_to_cartesian_bulk(lon, lat, radius),
         lambda: numpy_to_cartesian(lon, lat, radius), with_lists(numpy_to_cartesian, "lon", "lat", "radius")),
        ("normalize_longitude_bulk",
         lambda: native.normalize_longitude_bulk(lists["lon"]),
         lambda: native.normalize_longitude_bulk(lon),
         lambda: numpy_normalize_longitude(lon), with_lists(numpy_normalize_longitude, "lon")),
    ]
    floor = median_ms(lambda: [x.tolist(), y.tolist(), z.tolist()], REPEATS)
    print(f"{POINTS:,} points; medians in ms. Building three lists of floats alone (x.tolist() x3): {floor:.1f} ms")
    header = (f"{'operation':30s} {'ours lists':>10s} {'ours arrays':>11s} {'numpy arrays':>12s} "
              f"{'numpy lists':>11s} {'ours/np arr':>11s} {'ours/np lists':>13s}")
    print(header)
    for name, ours_lists, ours_arrays, numpy_arrays, numpy_lists in cases:
        a, b, c, d = (median_ms(f, REPEATS) for f in (ours_lists, ours_arrays, numpy_arrays, numpy_lists))
        print(f"{name:30s} {a:10.1f} {b:11.1f} {c:12.1f} {d:11.1f} {b / c:11.2f} {a / d:13.2f}")


if __name__ == "__main__":
    main()
