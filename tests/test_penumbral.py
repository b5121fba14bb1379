"""The penumbral clearance scanner and the penumbral envelope on synthetic
cones built here: a Moon about 384400 km away, cone terms from the solar and
lunar radii, an orthonormal basis across the axis."""

import math

import numpy as np
import pytest

from lock_release import other_thread_runs_during

A2, B2 = 40680631.59076899, 40408299.98466144
R_SUN, R_MOON, AU = 696000.0, 1737.4, 149597870.7
MOON_DISTANCE = 384400.0
C1 = math.tan(math.asin((R_SUN + R_MOON) / AU))  # penumbral half-angle


def unit(v):
    v = np.asarray(v, dtype=float)
    return v / np.linalg.norm(v)


def cone(offset_km=0.0, axis=(0.3, -0.8, 0.25), shift=(0.0, 0.0, 0.0)):
    """(15-number row, 8-number row): the plane point is the axis point
    nearest the Earth's centre, `offset_km` from it along u, the Moon lies
    MOON_DISTANCE km up the axis (axis projection -MOON_DISTANCE)."""
    a = unit(axis)
    u = unit(np.cross(a, (0.0, 0.0, 1.0)))
    v = np.cross(a, u)
    point = offset_km * u + np.asarray(shift)
    c0 = R_MOON + C1 * MOON_DISTANCE
    row8 = [*point, *a, c0, C1]
    return row8 + [-MOON_DISTANCE, *u, *v], row8


def clearance(row, sites):
    row = np.asarray(row, dtype=float)
    d = np.atleast_2d(sites) - row[:3]
    h = d @ row[3:6]
    r = np.linalg.norm(d - h[:, None] * row[3:6], axis=1)
    return h * row[7] + row[6] - r


def generators(row15, theta):
    row = np.asarray(row15, dtype=float)
    theta = np.atleast_1d(theta)
    across = np.cos(theta)[:, None] * row[9:12] + np.sin(theta)[:, None] * row[12:15]
    return row[:3] + row[6] * across, row[3:6] + row[7] * across


def half_chord(row15, theta):
    """(delta * |G|^2, first crossing beyond the Moon or NaN) per azimuth."""
    base, g = generators(row15, theta)
    scale = np.array([1 / A2, 1 / A2, 1 / B2])
    qa = np.sum(g * g * scale, axis=1)
    qb = np.sum(g * base * scale, axis=1)
    qc = np.sum(base * base * scale, axis=1) - 1.0
    delta = (qb * qb - qa * qc) / qa ** 2
    t = -qb / qa - np.sqrt(np.maximum(delta, 0.0))
    points = base + t[:, None] * g
    points[delta < -1e-6] = np.nan
    return delta * np.sum(g * g, axis=1), points


# ---------------------------------------------------------------- scanner

def test_clearance_matches_numpy(native):
    rng = np.random.default_rng(7)
    for offset in (0.0, 4000.0, 9000.0):
        _, row = cone(offset)
        scanner = native.PenumbralClearanceScanner([0.0, 1.0, 2.0], [row] * 3)
        sites = rng.normal(scale=5000.0, size=(40, 3))
        expected = clearance(row, sites)
        for site, value in zip(sites, expected):
            scan = scanner.scan(list(site), 0.5, row)
            assert scan.sampled_maximum == pytest.approx(value, rel=1e-12, abs=1e-9)
    # A site on the axis at the plane point lies c0 deep.
    assert scanner.scan(row[:3], 1.0, row).sampled_maximum == pytest.approx(row[6], rel=1e-15)


def brute_force_brackets(epochs, rows, site, witness, witness_row):
    samples = [(t, clearance(r, site)[0]) for t, r in zip(epochs, rows)]
    if witness not in epochs:
        samples = sorted(samples + [(witness, clearance(witness_row, site)[0])])
    values = [c for _, c in samples]
    brackets = [[samples[i - 1][0], samples[i][0], samples[i + 1][0]] for i in range(1, len(samples) - 1)
                if values[i] >= values[i - 1] and values[i] >= values[i + 1]]
    return max(values), brackets


def test_local_maximum_brackets_match_brute_force(native):
    epochs = [0.01 * i for i in range(300)]
    # The axis sweeps to and fro across the site three times.
    rows = [cone(7000.0 * math.sin(9.0 * t) + 300.0 * math.cos(23.0 * t))[1] for t in epochs]
    scanner = native.PenumbralClearanceScanner(epochs, rows)
    assert scanner.size() == 300
    site = [500.0, -2000.0, 1200.0]
    for witness, witness_row in ((1.234, cone(-6500.0)[1]), (1.5, cone(12345.0)[1]), (0.0, rows[0]),
                                 (epochs[-1], rows[-1])):
        scan = scanner.scan(site, witness, witness_row)
        maximum, brackets = brute_force_brackets(epochs, rows, site, witness, witness_row)
        assert scan.sampled_maximum == pytest.approx(maximum, rel=1e-12)
        assert scan.local_maximum_brackets == brackets
        assert len(brackets) >= 3


def test_plateaus_monotone_series_and_the_witness(native):
    _, row = cone(0.0)
    site = [0.0, 0.0, 0.0]
    flat = native.PenumbralClearanceScanner([0.0, 1.0, 2.0, 3.0], [row] * 4)
    # A plateau brackets every interior sample; a witness at a new epoch adds
    # one sample, one at a stored epoch adds none (and its row is not used).
    assert flat.scan(site, 1.0, cone(9000.0)[1]).local_maximum_brackets == [[0.0, 1.0, 2.0], [1.0, 2.0, 3.0]]
    assert len(flat.scan(site, 1.5, row).local_maximum_brackets) == 3
    rising = native.PenumbralClearanceScanner([0.0, 1.0, 2.0], [cone(x)[1] for x in (3000.0, 2000.0, 1000.0)])
    assert rising.scan(site, 2.0, row).local_maximum_brackets == []
    peak = native.PenumbralClearanceScanner([0.0, 1.0, 2.0], [cone(x)[1] for x in (3000.0, 1000.0, 2000.0)])
    assert peak.scan(site, 0.0, row).local_maximum_brackets == [[0.0, 1.0, 2.0]]


def tilted_axis(excess):
    """A row whose axis has squared length 1 + excess."""
    row = cone(0.0)[1]
    row[3:6] = list(np.asarray(row[3:6]) * math.sqrt(1.0 + excess))
    return row


GOOD = cone(0.0)[1]


@pytest.mark.parametrize("epochs, rows, message", [
    ([0.0, 1.0], [GOOD] * 2, "penumbral clearance scanner requires at least three paired epochs and shadows"),
    ([0.0, 1.0, 2.0], [GOOD] * 2, "penumbral clearance scanner requires at least three paired epochs and shadows"),
    ([0.0, math.nan, 2.0], [GOOD] * 3, "penumbral clearance epochs must be finite"),
    ([0.0, 1.0, 1.0], [GOOD] * 3, "penumbral clearance epochs must be strictly increasing"),
    # Epoch i is checked before row i, row i before epoch i + 1.
    ([0.0, 1.0, 1.0], [GOOD, [math.nan] + GOOD[1:], GOOD], "penumbral shadow plane point must be finite"),
    ([0.0, 1.0, 0.5], [GOOD, GOOD, GOOD[:3] + [math.inf] + GOOD[4:]],
     "penumbral clearance epochs must be strictly increasing"),
    ([0.0, 1.0, 2.0], [GOOD, GOOD, GOOD[:3] + [math.inf] + GOOD[4:]], "penumbral shadow axis must be finite"),
    ([0.0, 1.0, 2.0], [GOOD, tilted_axis(2e-12), GOOD], "penumbral shadow axis must be unit length"),
    ([0.0, 1.0, 2.0], [GOOD, GOOD[:3] + [1e200, 0.0, 0.0] + GOOD[6:], GOOD],
     "penumbral shadow axis must be unit length"),
    ([0.0, 1.0, 2.0], [GOOD, GOOD, GOOD[:7] + [math.nan]], "penumbral shadow cone terms must be finite"),
])
def test_scanner_construction_is_validated_in_order(native, epochs, rows, message):
    with pytest.raises(ValueError) as excinfo:
        native.PenumbralClearanceScanner(epochs, rows)
    assert str(excinfo.value) == message


def test_scan_arguments_are_validated(native):
    scanner = native.PenumbralClearanceScanner([0.0, 1.0, 2.0], [GOOD] * 3)
    native.PenumbralClearanceScanner([0.0, 1.0, 2.0], [GOOD, tilted_axis(0.5e-12), GOOD])
    cases = [
        (([0.0, math.nan, 0.0], 1.0, GOOD), "penumbral clearance site must be finite"),
        (([0.0, 0.0, 0.0], math.inf, GOOD), "penumbral clearance witness epoch must be finite"),
        (([0.0, 0.0, 0.0], -1e-9, GOOD), "penumbral clearance witness epoch must lie inside the scanner interval"),
        (([0.0, 0.0, 0.0], 2.0 + 1e-9, GOOD), "penumbral clearance witness epoch must lie inside the scanner interval"),
        (([0.0, 0.0, 0.0], 1.0, tilted_axis(2e-12)), "penumbral shadow axis must be unit length"),
    ]
    for args, message in cases:
        with pytest.raises(ValueError) as excinfo:
            scanner.scan(*args)
        assert str(excinfo.value) == message
    with pytest.raises(TypeError):
        scanner.scan([0.0, 0.0], 1.0, GOOD)
    with pytest.raises(TypeError):
        native.PenumbralClearanceScanner([0.0, 1.0, 2.0], [GOOD[:7]] * 3)
    with pytest.raises(TypeError):
        native.PenumbralClearanceScan()


def test_scan_releases_the_interpreter_lock(native):
    n = 300000
    scanner = native.PenumbralClearanceScanner([float(i) for i in range(n)], [GOOD] * n)
    assert other_thread_runs_during(lambda: scanner.scan([1.0, 2.0, 3.0], 0.5, GOOD))


# ---------------------------------------------------------------- envelope

def test_a_cone_inside_the_earth_is_lawful_all_round(native):
    row15, _ = cone(0.0)
    start, end, full = native.penumbral_lawful_azimuth_interval(row15)
    assert full == 1.0 and end - start == pytest.approx(2 * math.pi, abs=1e-12)
    values, _ = half_chord(row15, np.linspace(0, 2 * math.pi, 721))
    # The longest chord, refined beyond the best of a half-degree grid.
    assert values.max() <= half_chord(row15, start)[0][0] <= values.max() * (1 + 1e-6)


@pytest.mark.parametrize("offset", [5000.0, 8000.0, 9500.0])
def test_partial_cone_interval_ends_at_the_limb(native, offset):
    row15, _ = cone(offset)
    start, end, full = native.penumbral_lawful_azimuth_interval(row15)
    assert full == 0.0 and start < end < start + 2 * math.pi
    ends, _ = half_chord(row15, np.array([start, end]))
    assert np.all(np.abs(ends) < 1e-3)  # km^2, of chords up to ~1e7 km^2
    inside, _ = half_chord(row15, np.linspace(start, end, 2001)[1:-1])
    outside, _ = half_chord(row15, np.linspace(end, start + 2 * math.pi, 2001)[1:-1])
    assert np.all(inside > 0) and np.all(outside < 0)


def test_envelope_candidates_have_equal_clearance_before_and_after(native):
    for offset, step in ((0.0, 200.0), (6000.0, 150.0), (3000.0, 500.0)):
        row15, row8 = cone(offset)
        direction = np.cross(row8[3:6], (1.0, 0.0, 0.0))
        before = cone(offset, shift=-step * unit(direction))[1]
        after = cone(offset, shift=step * unit(direction) + (0.0, 0.0, 30.0))[1]
        candidates = native.penumbral_envelope_candidates(row15, before, after)
        start, end, _ = native.penumbral_lawful_azimuth_interval(row15)

        # Brute force: sign changes of the clearance difference along the arc.
        theta = np.linspace(start, end, 20001)
        _, points = half_chord(row15, theta)
        difference = clearance(before, points) - clearance(after, points)
        changes = np.count_nonzero(np.diff(np.sign(difference)) != 0)
        assert len(candidates) == changes >= (2 if offset == 0.0 else 1)

        azimuths = [c.azimuth_rad for c in candidates]
        assert azimuths == sorted(azimuths) and all(0 <= a < 2 * math.pi for a in azimuths)
        for c in candidates:
            x = np.array(c.xyz_itrf_km)
            assert (x[0] ** 2 + x[1] ** 2) / A2 + x[2] ** 2 / B2 == pytest.approx(1.0, abs=1e-9)
            assert abs(clearance(before, x)[0] - clearance(after, x)[0]) < 1e-6
            assert c.longitude_deg == pytest.approx(math.degrees(math.atan2(x[1], x[0])), abs=1e-12)
            assert c.latitude_deg == pytest.approx(math.degrees(math.atan2(x[2] / B2, math.hypot(x[0], x[1]) / A2)))
            assert c.signed_half_chord_sq_km2 == pytest.approx(half_chord(row15, c.azimuth_rad)[0][0], rel=1e-9)
            _, point = half_chord(row15, c.azimuth_rad)
            assert np.allclose(point[0], x, atol=1e-6)


def test_identical_rows_give_roots_thinned_along_the_arc(native):
    row15, row8 = cone(9800.0)  # a short arc keeps the dense subdivision small
    start, end, _ = native.penumbral_lawful_azimuth_interval(row15)
    candidates = native.penumbral_envelope_candidates(row15, row8, row8)
    azimuths = np.array([c.azimuth_rad for c in candidates])
    gaps = np.diff(azimuths)
    assert np.all(gaps > 1.7453292519943296e-6)
    # Roots all along the arc: no gap much wider than the finest cells.
    assert gaps.max() < 1e-4
    span = (end - start) % (2 * math.pi)
    assert np.ptp(azimuths) == pytest.approx(span, abs=1e-4) or 2 * math.pi - np.ptp(azimuths) < 1e-3


def test_a_cone_missing_the_earth_is_an_arithmetic_error(native):
    row15, row8 = cone(20000.0)
    for call in (lambda: native.penumbral_lawful_azimuth_interval(row15),
                 lambda: native.penumbral_envelope_candidates(row15, row8, row8)):
        with pytest.raises(ArithmeticError) as excinfo:
            call()
        assert str(excinfo.value) == "penumbral cone has no strict WGS-84 intersection"
    # A Moon placed inside the Earth, less than its radius before the far
    # crossings (about 5300 km along the axis).
    moon_inside = with_values(cone(0.0)[0], i8=4500.0)
    with pytest.raises(ArithmeticError) as excinfo:
        native.penumbral_envelope_candidates(moon_inside, row8, cone(0.0, shift=(0.0, 0.0, 50.0))[1])
    assert str(excinfo.value) == "penumbral generator has no physical Earth intersection beyond the Moon"


def with_values(row, **changes):
    row = list(row)
    for index, value in changes.items():
        row[int(index[1:])] = value
    return row


ROW15 = cone(0.0)[0]
U, V, AXIS = np.array(ROW15[9:12]), np.array(ROW15[12:15]), np.array(ROW15[3:6])


def scaled_u(excess):
    return dict(zip(("i9", "i10", "i11"), U * math.sqrt(1 + excess)))


def tipped_u(dot):
    """u tipped towards the axis so that u . axis = dot, still of unit length."""
    w = U + dot * AXIS
    return dict(zip(("i9", "i10", "i11"), w / np.linalg.norm(w) * (1 + 0.0)))


@pytest.mark.parametrize("changes, message", [
    ({"i0": math.nan}, "penumbral shadow plane point must be finite"),
    ({"i8": math.inf}, "penumbral shadow axis projection must be finite"),
    ({"i10": math.nan}, "penumbral shadow basis must be finite"),
    (scaled_u(2e-12), "penumbral shadow basis must be unit length"),
    (tipped_u(2e-12), "penumbral shadow basis must be axis-orthogonal"),
    ({"i14": math.inf}, "penumbral shadow basis must be finite"),
    (dict(zip(("i12", "i13", "i14"), U)), "penumbral shadow basis must be orthogonal"),
])
def test_cone_rows_are_validated(native, changes, message):
    row = with_values(ROW15, **changes)
    for call in (lambda: native.penumbral_lawful_azimuth_interval(row),
                 lambda: native.penumbral_envelope_candidates(row, GOOD, GOOD)):
        with pytest.raises(ValueError) as excinfo:
            call()
        assert str(excinfo.value) == message


def test_before_and_after_rows_are_validated_after_the_cone(native):
    bad = tilted_axis(2e-12)
    with pytest.raises(ValueError, match="^penumbral shadow cone terms must be finite$"):
        native.penumbral_envelope_candidates(ROW15, GOOD[:6] + [math.nan, 0.0], bad)
    with pytest.raises(ValueError, match="^penumbral shadow axis must be unit length$"):
        native.penumbral_envelope_candidates(ROW15, GOOD, bad)
    with pytest.raises(ValueError, match="^penumbral shadow basis must be finite$"):
        native.penumbral_envelope_candidates(with_values(ROW15, i9=math.nan), bad, bad)
    with pytest.raises(TypeError):
        native.penumbral_envelope_candidates(ROW15[:14], GOOD, GOOD)


def test_envelope_functions_release_the_interpreter_lock(native):
    # Identical before and after rows make the solver subdivide all along
    # the arc: a call long enough for the other thread to be scheduled.
    row15, row8 = cone(9800.0)
    assert other_thread_runs_during(lambda: native.penumbral_envelope_candidates(row15, row8, row8),
                                    repeat=1)
    assert other_thread_runs_during(lambda: [native.penumbral_lawful_azimuth_interval(row15) for _ in range(300)])
