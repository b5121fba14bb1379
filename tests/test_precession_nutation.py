"""Bias-precession and true-of-date matrices and the true ecliptic longitude
of date (native only, reached through the test-only module)."""

import math

import erfa
import numpy as np
import pytest

J2000 = 2451545.0
CENTURY = 36525.0
ARCSEC = 4.84813681109536e-6


def jd_of(t):
    return J2000 + t * CENTURY


def julian_epoch(jd):
    return 2000.0 + (jd - J2000) / 365.25


def bias_precession(testing, jd):
    return np.array(testing.bias_precession_matrix(jd))


def test_iau2006_branch_against_erfa_pmat06(testing):
    rng = np.random.default_rng(1)
    for t in np.concatenate([rng.uniform(-1, 1, 500), rng.uniform(-50, 50, 1500), [0.0, 50.0, -50.0]]):
        jd = jd_of(t)
        assert np.abs(bias_precession(testing, jd) - erfa.pmat06(jd, 0.0)).max() < 2e-15, t


def test_long_term_branch_against_erfa_ltpb(testing):
    rng = np.random.default_rng(2)
    for t in np.concatenate([rng.uniform(50.0, 200.0, 500), -rng.uniform(50.0, 200.0, 500),
                             rng.uniform(-2000.0, 2000.0, 500)]):
        if abs(t) <= 50.0:
            continue
        jd = jd_of(t)
        assert np.abs(bias_precession(testing, jd) - erfa.ltpb(julian_epoch(jd))).max() < 2e-14, t


def test_long_term_poles_against_erfa(testing):
    for t in np.linspace(-2000.0, 2000.0, 401):
        epoch = 2000.0 + 100.0 * t
        np.testing.assert_allclose(testing.long_term_ecliptic_pole(t), erfa.ltpecl(epoch), rtol=0, atol=2e-15)
        np.testing.assert_allclose(testing.long_term_equator_pole(t), erfa.ltpequ(epoch), rtol=0, atol=2e-15)


@pytest.mark.parametrize("sign", [1.0, -1.0])
def test_branch_switch_at_fifty_centuries(testing, sign):
    at = jd_of(sign * 50.0)
    assert (at - J2000) / CENTURY == sign * 50.0
    # The first day whose T, as computed, lies beyond fifty centuries.
    beyond = at
    while abs((beyond - J2000) / CENTURY) <= 50.0:
        beyond = float(np.nextafter(beyond, beyond + sign))
    # At this distance the two models differ by far more than either's error.
    assert np.abs(erfa.pmat06(at, 0.0) - erfa.ltpb(julian_epoch(at))).max() > 1e-7
    assert np.abs(bias_precession(testing, at) - erfa.pmat06(at, 0.0)).max() < 2e-15
    assert np.abs(bias_precession(testing, beyond) - erfa.ltpb(julian_epoch(beyond))).max() < 2e-14


def test_j2000_gives_the_frame_bias_not_the_identity(testing):
    pb = bias_precession(testing, J2000)
    gamma, phi, psi, eps = -0.052928, 84381.412819, -0.041775, 84381.406
    assert phi - eps == pytest.approx(0.006819, abs=1e-9)
    expected = erfa.fw2m(gamma * ARCSEC, phi * ARCSEC, psi * ARCSEC, eps * ARCSEC)
    np.testing.assert_allclose(pb, expected, rtol=0, atol=2.3e-16)
    np.testing.assert_allclose(pb, erfa.bp06(J2000, 0.0)[0], rtol=0, atol=1e-15)
    assert np.abs(pb - np.eye(3)).max() > 5e-8


def test_true_of_date_against_erfa(testing):
    rng = np.random.default_rng(3)
    for t in np.concatenate([rng.uniform(-50, 50, 1000), [0.0]]):
        jd = jd_of(t)
        dpsi, deps = rng.normal(0.0, 1e-4, 2)
        npb, true_obliquity = testing.true_of_date_matrix(jd, dpsi, deps)
        eps_a = erfa.obl06(jd, 0.0)
        expected = erfa.numat(eps_a, dpsi, deps) @ erfa.pmat06(jd, 0.0)
        assert np.abs(np.array(npb) - expected).max() < 2e-15
        assert true_obliquity == pytest.approx(eps_a + deps, abs=1e-15)


def test_true_ecliptic_longitude_of_date_against_erfa(testing):
    rng = np.random.default_rng(4)
    for t in rng.uniform(-3, 3, 500):
        jd = jd_of(t)
        p = rng.normal(size=3) * rng.uniform(1e3, 1e9)
        dpsi, deps = erfa.nut06a(jd, 0.0)
        eps = erfa.obl06(jd, 0.0) + deps
        ecliptic = erfa.rx(eps, erfa.numat(erfa.obl06(jd, 0.0), dpsi, deps) @ erfa.pmat06(jd, 0.0)) @ p
        expected = math.degrees(math.atan2(ecliptic[1], ecliptic[0]))
        longitude = testing.true_ecliptic_longitude_of_date(p.tolist(), jd, dpsi, deps)
        assert -180.0 < longitude <= 180.0
        assert abs((longitude - expected + 180.0) % 360.0 - 180.0) < 1e-10
        # Without nutation it is the mean ecliptic longitude of date.
        mean = erfa.ecm06(jd, 0.0) @ p
        assert testing.true_ecliptic_longitude_of_date(p.tolist(), jd, 0.0, 0.0) == pytest.approx(
            math.degrees(math.atan2(mean[1], mean[0])), abs=1e-10)


def test_longitude_along_the_axes_of_date(testing):
    jd, dpsi, deps = jd_of(0.24), 7e-5, -3e-5
    npb = np.array(testing.true_of_date_matrix(jd, dpsi, deps)[0])
    along_x = npb.T @ np.array([1.0, 0.0, 0.0])
    assert testing.true_ecliptic_longitude_of_date(along_x.tolist(), jd, dpsi, deps) == pytest.approx(0.0, abs=1e-12)
    assert abs(testing.true_ecliptic_longitude_of_date((-along_x).tolist(), jd, dpsi, deps)) == pytest.approx(
        180.0, abs=1e-12)


@pytest.mark.parametrize(
    "q, obliquity, longitude",
    [
        ((-1.0, -0.0, -0.0), 0.4, 180.0),    # atan2 of a negative zero gives -pi
        ((-1.0, -1e-300, 0.0), 0.4, 180.0),  # a negative ordinate that rounds away
        ((-1.0, 0.0, 0.0), 0.4, 180.0),
        ((1.0, 0.0, 0.0), 0.4, 0.0),
        ((0.0, 1.0, 0.0), 0.0, 90.0),
        ((0.0, 0.0, 1.0), math.pi / 2, 90.0),  # the pole of the equator lies on the ecliptic
        ((0.0, -1.0, 0.0), 0.0, -90.0),
    ],
)
def test_longitude_range_is_half_open_at_minus_180(testing, q, obliquity, longitude):
    assert testing.ecliptic_longitude_of_date(q, obliquity) == pytest.approx(longitude, abs=1e-13)
