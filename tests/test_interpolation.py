"""Horner and Lagrange evaluation and the cubic smoothing spline."""

import math
import random
from fractions import Fraction

import numpy as np
import pytest


# ---------------------------------------------------------------- Horner, Lagrange


def test_horner(native):
    assert native.horner([1, 2, 3], 2) == 17.0
    assert native.horner((4.5,), 1e300) == 4.5
    rng = random.Random(3)
    for _ in range(20):
        coeffs = [rng.uniform(-3, 3) for _ in range(rng.randint(1, 12))]
        x = rng.uniform(-1.5, 1.5)
        exact = sum(Fraction(c) * Fraction(x) ** k for k, c in enumerate(coeffs))
        assert native.horner(coeffs, x) == pytest.approx(float(exact), rel=1e-13, abs=1e-13)


def test_lagrange_interpolate(native):
    assert native.lagrange_interpolate([0, 1, 2], (0, 1, 4), 3) == 9.0
    assert native.lagrange_interpolate([2.5], [7.0], -1.0) == 7.0
    rng = random.Random(5)
    for _ in range(20):
        n = rng.randint(2, 8)
        xs = sorted(rng.sample(range(-20, 20), n))
        xs = [x / 4 for x in xs]
        ys = [rng.uniform(-2, 2) for _ in range(n)]
        x = rng.uniform(-5, 5)
        exact = np.polynomial.polynomial.Polynomial.fit(xs, ys, n - 1).convert()(x)
        assert native.lagrange_interpolate(xs, ys, x) == pytest.approx(exact, rel=1e-8, abs=1e-8)
    # Repeated abscissae are not detected.
    assert not math.isfinite(native.lagrange_interpolate([1.0, 1.0], [1.0, 2.0], 0.5))


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda n: n.horner([], 1.0), "Horner coefficients cannot be empty"),
        (lambda n: n.lagrange_interpolate([], [], 1.0), "Lagrange x points cannot be empty"),
        (lambda n: n.lagrange_interpolate([1.0], [], 1.0), "Lagrange y points cannot be empty"),
        (lambda n: n.lagrange_interpolate([1.0, 2.0], [1.0], 1.0), "Lagrange points must have same size"),
        (lambda n: n.horner([1.0, "2"], 1.0), "Unable to cast Python instance of type"),
        (lambda n: n.lagrange_interpolate([None], [1.0], 1.0), "Unable to cast Python instance of type"),
    ],
)
def test_interpolation_errors(native, call, message):
    with pytest.raises(RuntimeError) as excinfo:
        call(native)
    assert str(excinfo.value).startswith(message)


# ---------------------------------------------------------------- smoothing spline


def dense_reinsch(x, y, lam):
    """The same fit by a dense solve: (R + lam Q^T Q) gamma = Q^T y."""
    x, y = np.asarray(x, float), np.asarray(y, float)
    n = len(x)
    h = np.diff(x)
    m = n - 2
    q = np.zeros((n, m))
    r = np.zeros((m, m))
    for k in range(m):
        q[k, k] = 1 / h[k]
        q[k + 1, k] = -(1 / h[k] + 1 / h[k + 1])
        q[k + 2, k] = 1 / h[k + 1]
        r[k, k] = (h[k] + h[k + 1]) / 3
        if k + 1 < m:
            r[k, k + 1] = r[k + 1, k] = h[k + 1] / 6
    gamma = np.linalg.solve(r + lam * q.T @ q, q.T @ y)
    return y - lam * q @ gamma, np.concatenate([[0.0], gamma, [0.0]]), q, r


def random_data(rng, n):
    x = np.cumsum(rng.uniform(0.2, 2.0, n))
    return list(x), list(np.sin(x) + rng.normal(0, 0.1, n))


@pytest.mark.parametrize("n", [3, 4, 5, 6, 9, 400])
@pytest.mark.parametrize("lam", [0.0, 0.05, 1.0, 30.0])
def test_spline_matches_a_dense_solve(native, n, lam):
    rng = np.random.default_rng(n)
    x, y = random_data(rng, n)
    spline = native.CubicSmoothingSpline(x, y, lam)
    y_hat, m, q, r = dense_reinsch(x, y, lam)
    np.testing.assert_allclose(spline.get_M(), m, rtol=1e-9, atol=1e-11)
    np.testing.assert_allclose(spline.get_y_hat(), y_hat, rtol=1e-9, atol=1e-11)
    assert spline.get_M()[0] == 0.0 and spline.get_M()[-1] == 0.0
    assert spline.get_knots() == x
    # The fitted values and second derivatives describe one C2 cubic spline:
    # its slope is continuous at the interior knots (Q^T y_hat = R gamma).
    gamma = np.array(spline.get_M()[1:-1])
    np.testing.assert_allclose(q.T @ np.array(spline.get_y_hat()), r @ gamma, atol=1e-9)


def test_spline_evaluation_between_and_beyond_the_knots(native):
    rng = np.random.default_rng(11)
    x, y = random_data(rng, 12)
    spline = native.CubicSmoothingSpline(x, y, 0.3)
    y_hat, m = spline.get_y_hat(), spline.get_M()
    # Knots give the fitted values; outside, the end values (no slope).
    assert [spline.evaluate(v) for v in x] == pytest.approx(y_hat, abs=1e-14)
    assert spline.evaluate(x[0] - 5.0) == y_hat[0] and spline.evaluate(x[0]) == y_hat[0]
    assert spline.evaluate(x[-1] + 1e9) == y_hat[-1] and spline.evaluate(x[-1]) == y_hat[-1]
    # Inside, a cubic whose second derivative interpolates M linearly and whose
    # slope is continuous across each interior knot.
    step = 1e-4
    for k in range(1, len(x) - 1):
        second = (spline.evaluate(x[k] + step) - 2 * spline.evaluate(x[k]) + spline.evaluate(x[k] - step)) / step**2
        assert second == pytest.approx(m[k], abs=1e-4)
        left = (spline.evaluate(x[k]) - spline.evaluate(x[k] - step)) / step
        right = (spline.evaluate(x[k] + step) - spline.evaluate(x[k])) / step
        assert left == pytest.approx(right, abs=2 * step * max(1.0, abs(m[k])))
    mid = (x[3] + x[4]) / 2
    h = x[4] - x[3]
    expected = (y_hat[3] + y_hat[4]) / 2 - h * h / 16 * (m[3] + m[4])
    assert spline.evaluate(mid) == pytest.approx(expected, abs=1e-14)


def test_spline_interpolates_with_zero_smoothing_and_keeps_lines_straight(native):
    rng = np.random.default_rng(2)
    x, y = random_data(rng, 15)
    spline = native.CubicSmoothingSpline(x, y, 0.0)
    assert spline.get_y_hat() == y
    assert [spline.evaluate(v) for v in x] == y
    for lam in (0.0, 1.0, 1e6):
        # Equally spaced integer knots: every second difference is exactly 0.
        line = native.CubicSmoothingSpline(list(range(8)), [3.0 * v - 2.0 for v in range(8)], lam)
        assert line.get_M() == [0.0] * 8
        assert line.get_y_hat() == [3.0 * v - 2.0 for v in range(8)]
        assert line.evaluate(2.5) == 5.5
        line = native.CubicSmoothingSpline(x, [0.5 * v + 1.0 for v in x], lam)
        np.testing.assert_allclose(line.get_M(), 0.0, atol=1e-9)
        np.testing.assert_allclose(line.get_y_hat(), [0.5 * v + 1.0 for v in x], atol=1e-9)


def test_spline_with_one_or_two_points(native):
    single = native.CubicSmoothingSpline([2.0], [5.0], 3.0)
    assert [single.evaluate(v) for v in (-1e9, 2.0, 7.0)] == [5.0, 5.0, 5.0]
    assert single.get_M() == [0.0] and single.get_y_hat() == [5.0]
    pair = native.CubicSmoothingSpline([1.0, 3.0], [2.0, 6.0], 10.0)
    assert pair.get_M() == [0.0, 0.0] and pair.get_y_hat() == [2.0, 6.0]
    assert [pair.evaluate(v) for v in (0.0, 1.5, 2.0, 2.75, 9.0)] == [2.0, 3.0, 4.0, 5.5, 6.0]


NAN, INF = math.nan, math.inf


@pytest.mark.parametrize(
    "x, y, p, message",
    [
        ([], [], 1.0, "CubicSmoothingSpline: x and y must have the same non-zero length"),
        ([0.0, 1.0], [0.0], 1.0, "CubicSmoothingSpline: x and y must have the same non-zero length"),
        ([0.0, 1.0], [0.0, 1.0], -1.0, "CubicSmoothingSpline: p must be finite and non-negative"),
        ([0.0, 1.0], [0.0, 1.0], NAN, "CubicSmoothingSpline: p must be finite and non-negative"),
        ([0.0, 1.0], [0.0, 1.0], INF, "CubicSmoothingSpline: p must be finite and non-negative"),
        ([0.0, NAN], [0.0, 1.0], 1.0, "CubicSmoothingSpline: x and y values must be finite"),
        ([0.0, 1.0], [0.0, -INF], 1.0, "CubicSmoothingSpline: x and y values must be finite"),
        ([0.0, 1.0, 1.0], [0.0, 1.0, 2.0], 1.0, "CubicSmoothingSpline: x values must be strictly increasing"),
        ([0.0, 2.0, 1.0], [0.0, 1.0, 2.0], 1.0, "CubicSmoothingSpline: x values must be strictly increasing"),
        # Index by index: finiteness of an index before its ordering, and an
        # earlier index before a later one.
        ([1.0, NAN], [0.0, 0.0], 1.0, "CubicSmoothingSpline: x and y values must be finite"),
        ([1.0, 0.0, NAN], [0.0, 0.0, 0.0], 1.0, "CubicSmoothingSpline: x values must be strictly increasing"),
        ([0.0, 1.0, 0.5], [0.0, NAN, 0.0], 1.0, "CubicSmoothingSpline: x and y values must be finite"),
    ],
)
def test_spline_constructor_validation(native, x, y, p, message):
    with pytest.raises(ValueError) as excinfo:
        native.CubicSmoothingSpline(x, y, p)
    assert str(excinfo.value) == message


def test_spline_failures_after_construction(native):
    # Knots 1e-170 apart: the squared reciprocal widths overflow and the
    # factorisation meets a NaN pivot.
    with pytest.raises(RuntimeError) as excinfo:
        native.CubicSmoothingSpline([k * 1e-170 for k in range(6)], [0.0, 1.0, 0.0, 1.0, 0.0, 1.0], 1.0)
    assert str(excinfo.value) == "CubicSmoothingSpline Cholesky: system is not positive-definite"
    spline = native.CubicSmoothingSpline([0.0, 1.0, 2.0], [0.0, 1.0, 0.0], 1.0)
    for bad in (NAN, INF, -INF):
        with pytest.raises(ValueError) as excinfo:
            spline.evaluate(bad)
        assert str(excinfo.value) == "CubicSmoothingSpline: target must be finite"
    with pytest.raises(TypeError):
        native.CubicSmoothingSpline(["a", "b"], [0.0, 1.0], 1.0)
