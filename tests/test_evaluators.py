"""Evaluators: the leaves against independent evaluations (numpy, the NAIF
toolkit, jplephem, erfa, closed formulas), the composites, construction
refusals, the one-entry cache, batches, threads and the interpreter lock."""

import gc
import itertools
import math
import threading

import erfa
import numpy as np
import pytest
import spiceypy
from jplephem.spk import SPK
from numpy.polynomial import chebyshev
from tavrin_native import leap_seconds_kernel_path

import daf_files
import spk_writers
from lock_release import other_thread_runs_during

J2000 = 2451545.0
DAY = 86400.0
EARTH_RATE = 6.30038736  # rad/day, the site's rotation rate


def _chebyshev(native, ascending, init, intlen):
    """ChebyshevEvaluator over records x components x K coefficients given in
    ascending degree (the evaluator stores them highest degree first)."""
    ascending = np.asarray(ascending, dtype=float)
    n, components, k = ascending.shape
    return native.ChebyshevEvaluator(init, intlen, n, components, k, ascending[:, :, ::-1].ravel().tolist())


def _random_records(rng, n, components, k, scale=1.0):
    # Decaying coefficients, like a fitted ephemeris series.
    return rng.normal(size=(n, components, k)) * scale * 0.3 ** np.arange(k)


def _motion(native, seed, *, init=-50.0 * DAY, intlen=8.0 * DAY, n=40):
    """A six-component Chebyshev evaluator with varied positions and rates,
    covering J2000 - 50 days to J2000 + 270 days."""
    rng = np.random.default_rng(seed)
    return _chebyshev(native, _random_records(rng, n, 6, 7, scale=1e6), init, intlen)


def _heavy(native, nodes=300):
    """A Type13Evaluator whose every computation costs about a millisecond:
    the window spans all nodes. Uniform motion keeps the interpolant exact."""
    epochs = J2000 + np.arange(nodes, dtype=float)
    seconds = (epochs - J2000) * DAY
    velocity = np.array([3.0, -2.0, 0.5])
    states = np.concatenate([np.outer(velocity, seconds) + 1e6, np.repeat(velocity[:, None], nodes, axis=1)])
    return native.Type13Evaluator(epochs.tolist(), states.ravel().tolist(), nodes)


@pytest.fixture
def zoo(native):
    """One instance of every evaluator class that Python can construct."""
    a, b = _motion(native, 1), _motion(native, 2)
    epochs = [J2000 + d for d in (0.0, 1.0, 2.5, 4.0)]
    states = [float(v) for v in range(24)]
    return {
        "TtToTdbEvaluator": native.TtToTdbEvaluator(a),
        "ChebyshevEvaluator": a,
        "Type13Evaluator": native.Type13Evaluator(epochs, states, 2),
        "LagrangeEvaluator": native.LagrangeEvaluator(epochs, states, 3),
        "RelativeEvaluator": native.RelativeEvaluator(a, b),
        "SumEvaluator": native.SumEvaluator(a, b),
        "NegateEvaluator": native.NegateEvaluator(b),
        "TopocentricEvaluator": native.TopocentricEvaluator(a, 45.0, 7.0, 300.0),
        "FixedStarEvaluator": native.FixedStarEvaluator(10.0, 20.0, 1.0, 2.0, 3.0, 4.0),
        "PiecewiseEvaluator": native.PiecewiseEvaluator([(J2000, J2000 + 10.0, a)]),
    }


# --- Registration -------------------------------------------------------------


def test_class_registration(native, zoo):
    assert native.LagrangeEvaluator is native.Type13Evaluator
    for name, evaluator in zoo.items():
        assert isinstance(evaluator, native.IEvaluator), name
        assert type(evaluator).__name__ == name.replace("Lagrange", "Type13")
    assert issubclass(native.SpkSegmentEvaluator, native.IEvaluator)
    # Only factories create these two.
    for cls in (native.IEvaluator, native.SpkSegmentEvaluator):
        with pytest.raises(TypeError):
            cls()


@pytest.mark.parametrize("epoch", [math.nan, math.inf, -math.inf])
def test_every_evaluator_refuses_a_non_finite_epoch(zoo, epoch):
    for evaluator in zoo.values():
        with pytest.raises(ValueError, match="^native evaluator epoch must be finite$"):
            evaluator.evaluate(epoch)
        with pytest.raises(ValueError, match="^native evaluator epoch must be finite$"):
            evaluator.evaluate_batch([J2000, epoch])


# --- PiecewiseEvaluator -------------------------------------------------------


def test_piecewise_takes_the_first_piece_that_holds_the_epoch(native):
    a, b = _motion(native, 1), _motion(native, 2)
    piecewise = native.PiecewiseEvaluator([(J2000 + 4.0, J2000 + 8.0, b), (J2000, J2000 + 6.0, a)])
    for epoch, source in ((J2000, a), (J2000 + 3.999, a), (J2000 + 4.0, b), (J2000 + 8.0, b)):
        assert piecewise.evaluate(epoch) == source.evaluate(epoch)
    with pytest.raises(ValueError, match="^PiecewiseEvaluator: epoch is outside the span of every piece$"):
        piecewise.evaluate(J2000 + 8.5)


@pytest.mark.parametrize("pieces, message", [
    ([], "PiecewiseEvaluator requires at least one piece"),
    ([(J2000, J2000 + 1.0, None)], "PiecewiseEvaluator requires an evaluator in every piece"),
    ([(J2000 + 1.0, J2000, "a")], "PiecewiseEvaluator: a piece's span must be finite with start <= end"),
    ([(math.nan, J2000, "a")], "PiecewiseEvaluator: a piece's span must be finite with start <= end"),
])
def test_piecewise_validation(native, pieces, message):
    a = _motion(native, 1)
    with pytest.raises(ValueError, match=f"^{message}$"):
        native.PiecewiseEvaluator([(start, end, a if e == "a" else e) for start, end, e in pieces])


# --- ChebyshevEvaluator -------------------------------------------------------


@pytest.mark.parametrize("components", [1, 3, 4, 6])
def test_chebyshev_matches_numpy(native, components):
    # Whole-day init and intlen make the record boundaries exact epochs.
    init, intlen, n = -37.0 * DAY, 2.0 * DAY, 5
    rng = np.random.default_rng(components)
    records = _random_records(rng, n, components, 9, scale=1e3)
    evaluator = _chebyshev(native, records, init, intlen)
    start = J2000 + init / DAY
    boundaries = [start + 2.0 * j for j in range(n + 1)]
    for jd in boundaries + list(rng.uniform(start, boundaries[-1], size=200)):
        t = (jd - J2000) * DAY - init
        i = min(int(t // intlen), n - 1)
        s = 2.0 * (t - i * intlen) / intlen - 1.0
        expected = [chebyshev.chebval(s, records[i, c]) for c in range(components)]
        got = evaluator.evaluate(jd)
        assert len(got) == 6 and got[components:] == [0.0] * (6 - components)
        assert np.max(np.abs(np.array(got[:components]) - expected)) <= 1e-9
    # Each boundary opens the next record (s = -1); the last one closes the
    # last record (s = +1).
    for j, jd in enumerate(boundaries):
        sign = 1.0 if j == n else -1.0
        record = records[min(j, n - 1)]
        edge = [chebyshev.chebval(sign, record[c]) for c in range(components)]
        assert np.allclose(evaluator.evaluate(jd)[:components], edge, rtol=0.0, atol=1e-9)


@pytest.mark.parametrize("init, jd, expected", [
    (0.0, J2000, (0, -1.0)),
    (0.0, J2000 + 1.0, (1, -1.0)),
    (0.0, J2000 + 2.0, (1, 1.0)),
    (1e-9, J2000, None),           # t = -1e-9 s
    (-0.001, J2000 + 2.0, None),   # t = 172800.001 s
    (0.0, J2000 + 1e9, None),
    (0.0, -1e300, None),
])
def test_chebyshev_coverage_is_inclusive(native, init, jd, expected):
    # Two records of one day; record r holds x = 10r + 1 + 2s (s in [-1, 1]).
    # `expected` is the (record, s) the epoch must land on.
    records = [[[1.0, 2.0]], [[11.0, 2.0]]]
    evaluator = _chebyshev(native, records, init, DAY)
    if expected is None:
        with pytest.raises(ValueError, match="^ChebyshevEvaluator epoch is outside payload coverage$"):
            evaluator.evaluate(jd)
    else:
        record, s = expected
        assert evaluator.evaluate(jd)[0] == 10.0 * record + 1.0 + 2.0 * s


@pytest.mark.parametrize("data_type", [2, 3])
def test_chebyshev_matches_the_toolkit(native, tmp_path, data_type):
    """Type 2 payloads give positions and zero velocity slots; type 3 payloads
    give the six stored series, velocities in km/s as the toolkit reports."""
    components = 3 if data_type == 2 else 6
    init, intlen, n = -3.0e7, 691200.0, 12
    rng = np.random.default_rng(data_type)
    records = _random_records(rng, n, components, 11, scale=1e8)
    if data_type == 3:
        records[:, 3:] *= 1e-5
    path = spk_writers.write_chebyshev(tmp_path / "cheb.bsp", data_type, records, init=init, intlen=intlen)
    evaluator = _chebyshev(native, records, init, intlen)
    spiceypy.furnsh(str(path))
    try:
        for jd in J2000 + rng.uniform(init, init + n * intlen, size=300) / DAY:
            expected, _ = spiceypy.spkez(1000, (jd - J2000) * DAY, "J2000", "NONE", 10)
            got = evaluator.evaluate(jd)
            assert np.max(np.abs(np.array(got[:3]) - expected[:3])) <= 1e-6
            if data_type == 2:
                assert got[3:] == [0.0, 0.0, 0.0]
            else:
                assert np.max(np.abs(np.array(got[3:]) - expected[3:])) <= 1e-11
    finally:
        spiceypy.unload(str(path))


@pytest.mark.parametrize("target, center", [(3, 0), (301, 3), (10, 0)])
def test_chebyshev_over_de421_matches_jplephem(native, de421_path, target, center):
    kernel = SPK.open(de421_path)
    try:
        segment = kernel[center, target]
        payload = native.read_spk_chebyshev_segment_payload(de421_path, segment.start_i, segment.end_i, True, 2)
        evaluator = native.ChebyshevEvaluator(payload["init"], payload["intlen"], payload["record_count"],
                                              payload["component_count"], payload["coefficient_count"],
                                              np.ravel(payload["coefficients"]).tolist())
        rng = np.random.default_rng(target)
        tdb = np.concatenate([[segment.start_jd, segment.end_jd],
                              rng.uniform(segment.start_jd, segment.end_jd, size=500)])
        expected = segment.compute(tdb).T
    finally:
        kernel.close()
    got = np.array(evaluator.evaluate_batch(tdb.tolist()))
    # jplephem forms the record time its own way: a few 1e-8 km on ~1.5e8 km.
    assert np.max(np.abs(got[:, :3] - expected)) < 2e-6
    assert not got[:, 3:].any()


@pytest.mark.parametrize("init, intlen, records, components, k, coefficients, message", [
    (math.nan, DAY, 1, 3, 1, [0.0] * 3, "init and interval must be finite with interval > 0"),
    (math.inf, DAY, 1, 3, 1, [0.0] * 3, "init and interval must be finite with interval > 0"),
    (0.0, math.inf, 1, 3, 1, [0.0] * 3, "init and interval must be finite with interval > 0"),
    (0.0, -DAY, 1, 3, 1, [0.0] * 3, "init and interval must be finite with interval > 0"),
    (0.0, 0.0, 0, 7, 1, [math.nan], "init and interval must be finite with interval > 0"),
    (0.0, DAY, 0, 7, 0, [math.nan], "component count exceeds the six-value result vessel"),
    (0.0, DAY, 0, 3, 1, [], "invalid payload dimensions"),
    (0.0, DAY, 1, 0, 1, [], "invalid payload dimensions"),
    (0.0, DAY, 1, 3, 0, [], "invalid payload dimensions"),
    (0.0, DAY, -1, -1, 1, [1.0], "invalid payload dimensions"),
    (0.0, DAY, 2**62, 6, 2, [math.nan], "invalid payload dimensions"),  # product overflows
    (0.0, DAY, 2**40, 1, 1, [], "coefficient payload size does not match dimensions"),
    (0.0, DAY, 2, 3, 2, [math.nan] * 11, "coefficient payload size does not match dimensions"),
    (0.0, DAY, 1, 3, 1, [0.0, math.nan, 0.0], "coefficients must be finite"),
    (0.0, DAY, 1, 1, 2, [-math.inf, 0.0], "coefficients must be finite"),
])
def test_chebyshev_validation_order(native, init, intlen, records, components, k, coefficients, message):
    with pytest.raises(ValueError) as info:
        native.ChebyshevEvaluator(init, intlen, records, components, k, coefficients)
    assert str(info.value) == "ChebyshevEvaluator: " + message


def test_chebyshev_argument_types(native):
    # Any sequence of numbers serves as coefficients; anything else is a type
    # mismatch, not a value error.
    expected = [3.0, 0.0, 0.0, 0.0, 0.0, 0.0]
    assert native.ChebyshevEvaluator(0, 86400, 1, 1, 2, (1, 3)).evaluate(J2000 + 0.5) == expected
    assert native.ChebyshevEvaluator(0.0, DAY, 1, 1, 2, np.array([1.0, 3.0])).evaluate(J2000 + 0.5) == expected
    for bad in ([1.0, "3"], "13", 3.0):
        with pytest.raises(TypeError):
            native.ChebyshevEvaluator(0.0, DAY, 1, 1, 2, bad)


# --- Type13Evaluator ----------------------------------------------------------


def _orbit(n, seed):
    """N states of an eccentric orbit at unequal steps of whole eighths of a
    day, so epochs convert to Julian dates and back exactly."""
    rng = np.random.default_rng(seed)
    days = 100.0 + np.concatenate([[0.0], np.cumsum(rng.integers(8, 48, size=n - 1) / 8.0)])
    epochs = days * DAY
    return epochs, np.array([spk_writers.kepler_state(t) for t in epochs])


@pytest.mark.parametrize("degree", [3, 7, 11])
def test_type13_matches_the_toolkit(native, tmp_path, degree):
    """A kernel written by the toolkit from the same states: with an even node
    count (degree + 1) / 2 the toolkit and the evaluator pick the same nodes."""
    epochs, states = _orbit(50, degree)
    path = spk_writers.write_type13(tmp_path / "t13.bsp", epochs, states, degree)
    window = (degree + 1) // 2
    evaluator = native.Type13Evaluator((epochs / DAY + J2000).tolist(), states.T.ravel().tolist(), window)
    rng = np.random.default_rng(degree)
    jds = J2000 + np.concatenate([epochs[[0, 1, 25, -1]], rng.uniform(epochs[0], epochs[-1], size=200)]) / DAY
    got = np.array(evaluator.evaluate_batch(jds.tolist()))
    spiceypy.furnsh(str(path))
    try:
        for jd, state in zip(jds, got):
            expected, _ = spiceypy.spkez(1000, (jd - J2000) * DAY, "J2000", "NONE", 10)
            assert np.max(np.abs(state[:3] - expected[:3])) <= 1e-6
            assert np.max(np.abs(state[3:] / DAY - expected[3:])) <= 1e-10  # km/day here
    finally:
        spiceypy.unload(str(path))


def test_type13_reproduces_its_nodes_and_extrapolates_at_the_ends(native):
    epochs, states = _orbit(12, 1)
    epochs_jd = (epochs / DAY + J2000).tolist()
    evaluator = native.LagrangeEvaluator(epochs_jd, states.T.ravel().tolist(), 4)
    for jd, state in zip(epochs_jd, states):
        got = evaluator.evaluate(jd)
        assert np.allclose(got[:3], state[:3], rtol=1e-14, atol=0.0)
        assert np.allclose(np.array(got[3:]) / DAY, state[3:], rtol=1e-9, atol=0.0)
    # Outside the epochs the end window extrapolates smoothly.
    before, first = evaluator.evaluate(epochs_jd[0] - 1e-3), evaluator.evaluate(epochs_jd[0])
    assert np.allclose(before[:3], np.array(first[:3]) - 1e-3 * np.array(first[3:]), rtol=1e-9)


@pytest.mark.parametrize("epochs, states, window, message", [
    ([], [], 0, "window must be in [1, epoch_count]"),
    ([J2000, J2000 + 1], [0.0] * 12, 0, "window must be in [1, epoch_count]"),
    ([J2000, J2000 + 1], [0.0] * 12, 3, "window must be in [1, epoch_count]"),
    ([J2000, J2000], [math.nan] * 5, 0, "window must be in [1, epoch_count]"),
    ([J2000, J2000 + 1], [0.0] * 11, 2, "states must contain six rows per epoch"),
    ([J2000, J2000], [math.nan] * 13, 1, "states must contain six rows per epoch"),
    ([J2000 + 1, J2000], [0.0] * 12, 1, "epochs must be finite and strictly increasing"),
    ([J2000, J2000], [0.0] * 12, 1, "epochs must be finite and strictly increasing"),
    ([J2000, math.nan], [math.nan] * 12, 1, "epochs must be finite and strictly increasing"),
    ([J2000, J2000 + 1], [0.0] * 11 + [math.inf], 2, "states must be finite"),
])
def test_type13_validation_order(native, epochs, states, window, message):
    for cls in (native.Type13Evaluator, native.LagrangeEvaluator):
        with pytest.raises(ValueError) as info:
            cls(epochs, states, window)
        assert str(info.value) == "Type13Evaluator: " + message


# --- FixedStarEvaluator -------------------------------------------------------

STARS = {
    # ra_deg, dec_deg, pmra_mas (east), pmdec_mas, parallax (mas), rv (km/s)
    "sirius": (101.28715533, -16.71611586, -546.01, -1223.07, 379.21, -5.5),
    "barnard": (269.45207511, 4.69336399, -802.803, 10362.542, 547.4506, -110.51),
    "near the pole": (37.95456067, 89.26410897, 44.48, -11.85, 7.54, -16.42),
    "no parallax": (83.0, -5.0, 20.0, -30.0, 0.0, 1000.0),
    "negative parallax": (200.0, 30.0, -4.0, 7.0, -0.5, 12.0),
    "at the parallax floor": (300.0, -60.0, 1.0, 1.0, 1e-9, 5.0),
    "just above the floor": (300.0, -60.0, 1.0, 1.0, 2e-9, 5.0),
}


def _star_position(ra_deg, dec_deg, pmra_mas, pmdec_mas, parallax, rv, jd):
    """Linear space motion from the J2000 place, the east/north proper motion
    as a tangent vector; a star without parallax at 9.4607e18 km."""
    ra, dec = math.radians(ra_deg), math.radians(dec_deg)
    p = np.array([math.cos(dec) * math.cos(ra), math.cos(dec) * math.sin(ra), math.sin(dec)])
    east = np.array([-math.sin(ra), math.cos(ra), 0.0])
    north = np.array([-math.sin(dec) * math.cos(ra), -math.sin(dec) * math.sin(ra), math.cos(dec)])
    mas = math.radians(1.0 / 3600.0) / 1000.0
    motion = pmra_mas * mas * east + pmdec_mas * mas * north
    years = (jd - J2000) / 365.25
    if parallax > 1e-9:
        distance = 1000.0 / parallax * 206264.80624709636 * 149597870.7
        return p * distance + (p * rv * 31557600.0 + motion * distance) * years
    return (p + motion * years) * 9.4607e18


@pytest.mark.parametrize("star", STARS)
def test_fixed_star_linear_motion(native, star):
    evaluator = native.FixedStarEvaluator(*STARS[star])
    for jd in (J2000, J2000 + 36525.0, J2000 - 50000.5, 2299160.5):
        got = evaluator.evaluate(jd)
        expected = _star_position(*STARS[star], jd)
        assert np.max(np.abs(np.array(got[:3]) - expected)) <= 1e-13 * np.linalg.norm(expected)
        assert got[3:] == [0.0, 0.0, 0.0]


def test_fixed_star_place_and_distance_at_j2000(native):
    assert native.FixedStarEvaluator(0, 0, 0, 0, 0, 0).evaluate(J2000) == [9.4607e18, 0.0, 0.0, 0.0, 0.0, 0.0]
    one_parsec = 206264.80624709636 * 149597870.7
    for star, (ra, dec, pmra, pmdec, parallax, rv) in STARS.items():
        got = np.array(native.FixedStarEvaluator(ra, dec, pmra, pmdec, parallax, rv).evaluate(J2000)[:3])
        distance = 1000.0 / parallax * one_parsec if parallax > 1e-9 else 9.4607e18
        assert abs(np.linalg.norm(got) / distance - 1.0) < 2e-15, star
        assert np.allclose(got / distance, erfa.s2c(math.radians(ra), math.radians(dec)), rtol=0, atol=2e-15)
    assert native.FixedStarEvaluator(0, 0, 0, 0, 1000, 0).evaluate(J2000)[0] == one_parsec


@pytest.mark.parametrize("star", ["sirius", "barnard", "near the pole"])
def test_fixed_star_proper_motion_against_erfa(native, star):
    """Without radial velocity the direction after 50 years matches erfa's
    space motion, which takes the rate of right ascension: the evaluator's
    east rate divided by cos(dec)."""
    ra_deg, dec_deg, pmra, pmdec, parallax, _ = STARS[star]
    ra, dec = math.radians(ra_deg), math.radians(dec_deg)
    mas = math.radians(1.0 / 3600.0) / 1000.0
    ra1, dec1, *_ = erfa.starpm(ra, dec, pmra * mas / math.cos(dec), pmdec * mas, parallax / 1000.0, 0.0,
                                J2000, 0.0, J2000 + 50 * 365.25, 0.0)
    got = np.array(native.FixedStarEvaluator(ra_deg, dec_deg, pmra, pmdec, parallax, 0.0)
                   .evaluate(J2000 + 50 * 365.25)[:3])
    separation = erfa.sepp(got, erfa.s2c(ra1, dec1))
    assert math.degrees(separation) * 3.6e6 < 1e-4  # mas, on a motion of up to 518 arcseconds


# --- TtToTdbEvaluator ---------------------------------------------------------


def test_tt_to_tdb_conversion_against_the_toolkit(native):
    # The toolkit reads its TDB - TT constants from a leap-seconds kernel.
    kernel = str(leap_seconds_kernel_path())
    spiceypy.furnsh(kernel)
    try:
        rng = np.random.default_rng(5)
        for jd in [J2000] + list(rng.uniform(2300000.0, 2600000.0, size=300)):
            seconds_tt = (jd - J2000) * DAY
            expected = jd + (spiceypy.unitim(seconds_tt, "TT", "TDB") - seconds_tt) / DAY
            assert abs(native.TtToTdbEvaluator.convert(jd) - expected) <= 2 * np.spacing(jd)
    finally:
        spiceypy.unload(kernel)
    for jd in (math.nan, math.inf):
        with pytest.raises(ValueError, match="^TT evaluator epoch must be finite$"):
            native.TtToTdbEvaluator.convert(jd)


def test_tt_to_tdb_evaluator_answers_at_the_tdb_epoch(native):
    # x moves at 1e4 km/s, so the up to 1.7 ms between TT and TDB shows as up
    # to 17 km.
    raw = _chebyshev(native, [[[0.0, 1e12], [5.0, 0.0], [0.0, 0.0], [1.0, 2.0], [0.0, 0.0], [0.0, 0.0]]],
                     -1e8, 2e8)
    evaluator = native.TtToTdbEvaluator(raw_tdb_evaluator=raw)
    for jd_tt in (J2000, J2000 + 365.25 / 4, J2000 - 700.3):
        tdb = native.TtToTdbEvaluator.convert(jd_tt)
        assert evaluator.evaluate(jd_tt) == raw.evaluate(tdb)
        assert abs(evaluator.evaluate(jd_tt)[0] - raw.evaluate(jd_tt)[0]) > 0.5


# --- SpkSegmentEvaluator ------------------------------------------------------


def _load_only_segment(native, path):
    descriptor = native.read_daf_catalog(str(path))["summaries"][0]["descriptor"]
    data_type, start_i, end_i = descriptor[5:8]
    return native.load_spk_segment_evaluator(str(path), start_i, end_i, True, data_type)


@pytest.mark.parametrize("data_type", [2, 3])
def test_segment_evaluator_methods_against_the_toolkit(native, tmp_path, data_type):
    """Every way of asking a Chebyshev segment evaluator for its state, at
    epochs on a 1/128-day grid (exact both as Julian dates and as seconds),
    against the toolkit; and its records, read back in ascending degree."""
    components = 3 if data_type == 2 else 6
    init, intlen, n = -2.0 * DAY, 4.0 * DAY, 9
    rng = np.random.default_rng(20 + data_type)
    records = _random_records(rng, n, components, 8, scale=1e8)
    if data_type == 3:
        records[:, 3:] *= 1e-5
    path = spk_writers.write_chebyshev(tmp_path / "cheb.bsp", data_type, records, init=init, intlen=intlen)
    segment = _load_only_segment(native, path)
    assert isinstance(segment, native.IEvaluator)
    assert segment.chebyshev_metadata() == (init, intlen, n, components, 8)
    assert segment.chebyshev_records(0, n) == tuple(tuple(tuple(c) for c in r) for r in records.tolist())
    assert segment.chebyshev_records(n - 1) == (tuple(tuple(c) for c in records[n - 1].tolist()),)

    steps = np.concatenate([[0, 512, n * 512], rng.integers(0, n * 512, size=150)])
    jds = J2000 + (init / DAY + steps / 128.0)
    batch = segment.evaluate_batch(jds.tolist())
    spiceypy.furnsh(str(path))
    try:
        for jd, state in zip(jds, batch):
            expected, _ = spiceypy.spkez(1000, (jd - J2000) * DAY, "J2000", "NONE", 10)
            position, velocity = segment.position_and_velocity(jd)
            assert segment.position(jd) == position
            assert segment.evaluate(jd) == state == position + velocity
            assert np.max(np.abs(np.array(position) - expected[:3])) <= 1e-6
            # Type 2 differentiates into km/day; type 3 reports its stored km/s.
            rate = np.array(velocity) / (DAY if data_type == 2 else 1.0)
            assert np.max(np.abs(rate - expected[3:])) <= 1e-11 * np.max(np.abs(expected[3:]))
    finally:
        spiceypy.unload(str(path))


@pytest.fixture(scope="module")
def de421_moon(native, de421_path):
    """The Moon about the Earth-Moon barycentre: 4-day records."""
    for summary in native.read_daf_catalog(de421_path)["summaries"]:
        start_i, end_i = summary["descriptor"][6:8]
        if tuple(summary["descriptor"][2:4]) == (301, 3):
            return native.load_spk_segment_evaluator(de421_path, start_i, end_i, True, 2)
    raise AssertionError("no Moon segment")


def test_segment_two_part_epochs(de421_moon):
    init, intlen = de421_moon.chebyshev_metadata()[:2]
    boundary = J2000 + (init + 1000 * intlen) / DAY  # the start of record 1000
    for jd in (2455000.0, boundary, boundary - 1e-9, 2451545.0 + 1e-11):
        whole, split = de421_moon.position(jd), de421_moon.position(jd - 0.5, 0.5)
        assert np.allclose(whole, split, rtol=0, atol=1e-9)
    # A fraction far below the resolution of the whole date still counts.
    tiny = np.array(de421_moon.position(2455000.0, 1e-9)) - de421_moon.position(2455000.0)
    velocity = np.array(de421_moon.position_and_velocity(2455000.0)[1])
    assert np.allclose(tiny, velocity * 1e-9, rtol=1e-4, atol=0)
    assert de421_moon.evaluate(2455000.25) == sum(de421_moon.position_and_velocity(2455000.25), [])


def test_segment_velocity_is_the_derivative_of_position(de421_moon):
    h = 1.0 / 1024
    for jd in 2451545.0 + np.array([-12345.5, -0.25, 0.0, 3001.0, 10000.125]):
        ahead, behind = de421_moon.position(jd, h), de421_moon.position(jd, -h)
        difference = (np.array(ahead) - behind) / (2 * h)  # km/day
        velocity = np.array(de421_moon.position_and_velocity(jd)[1])
        assert np.linalg.norm(difference - velocity) < 1e-6 * np.linalg.norm(velocity)


@pytest.mark.parametrize("first, count, ok", [
    (0, 1, True), (0, 256, True), (0, 257, False), (-1, 1, False), (0, 0, False), (5, -1, False),
    ("last", 1, True), ("last", 2, False), ("end", 1, False),
])
def test_segment_record_selection_bounds(de421_moon, first, count, ok):
    records = de421_moon.chebyshev_metadata()[2]
    first = {"last": records - 1, "end": records}.get(first, first)
    if ok:
        assert len(de421_moon.chebyshev_records(first, count)) == count
    else:
        with pytest.raises(ValueError, match="^invalid bounded Chebyshev record selection$"):
            de421_moon.chebyshev_records(first, count)


def _crafted_type13(tmp_path, nodes, window, step_days):
    """A type-13 segment of uniform motion from J2000 on, written word by word;
    a binary fraction of a day as step keeps the node epochs exact."""
    epochs = np.arange(nodes) * (step_days * DAY)
    velocity = np.array([2.0, -1.0, 0.25])
    states = [list(1e5 + velocity * t) + list(velocity) for t in epochs]
    path = daf_files.write_segment(tmp_path / "t13.bsp", daf_files.type13_array(states, epochs, window=window), 13,
                                   start_et=0.0, end_et=float(epochs[-1]))
    return path, velocity


def test_type13_segment_evaluator(native, tmp_path):
    path, velocity = _crafted_type13(tmp_path, 40, 6, 1 / 64)
    segment = _load_only_segment(native, path)
    for jd in J2000 + np.array([0.0, 7.0, 38.0, 77.0]) / 128:
        position, rate = segment.position_and_velocity(jd - 0.25, 0.25)
        assert np.allclose(position, 1e5 + velocity * (jd - J2000) * DAY, rtol=1e-14, atol=0)
        assert np.allclose(rate, velocity * DAY, rtol=1e-12, atol=0)
        assert segment.evaluate(jd) == sum(segment.position_and_velocity(jd), [])
    with pytest.raises(ValueError, match="^SPK evaluator epoch is outside descriptor coverage$"):
        segment.position(J2000 + 0.5, 0.25)
    with pytest.raises(ValueError, match="^Chebyshev metadata requires an SPK type 2 or 3 segment$"):
        segment.chebyshev_metadata()
    with pytest.raises(ValueError, match="^invalid bounded Chebyshev record selection$"):
        segment.chebyshev_records(0)


def test_segment_methods_release_the_lock(native, tmp_path):
    # A window of 100 nodes, the most a file may set, makes each call take
    # tens of microseconds; a few hundred calls give the other thread its turn.
    segment = _load_only_segment(native, _crafted_type13(tmp_path, 1000, 100, 1 / 1024)[0])
    fresh = itertools.count(1)
    assert other_thread_runs_during(lambda: [segment.position(J2000 + 1e-4 * next(fresh)) for _ in range(300)])
    assert other_thread_runs_during(
        lambda: [segment.position_and_velocity(J2000, 1e-4 * next(fresh)) for _ in range(300)])
    assert other_thread_runs_during(lambda: [segment.evaluate(J2000 + 1e-4 * next(fresh)) for _ in range(300)])


def test_composites_over_de421_against_jplephem(native, de421_path):
    """The geocentric Moon (Moon minus Earth about their barycentre) and the
    barycentric Earth (barycentre plus Earth about it), taken in TT."""
    segments = {tuple(s["descriptor"][2:4]): s["descriptor"][6:8]
                for s in native.read_daf_catalog(de421_path)["summaries"]}

    def segment(target, center):
        return native.load_spk_segment_evaluator(de421_path, *segments[(target, center)], True, 2)

    moon = native.TtToTdbEvaluator(native.RelativeEvaluator(segment(301, 3), segment(399, 3)))
    earth = native.SumEvaluator(segment(3, 0), segment(399, 3))
    kernel = SPK.open(de421_path)
    try:
        rng = np.random.default_rng(7)
        for jd_tt in rng.uniform(2415100.0, 2469700.0, size=50):
            tdb = native.TtToTdbEvaluator.convert(jd_tt)
            got_moon = np.array(moon.evaluate(jd_tt))
            expected_moon = kernel[3, 301].compute_and_differentiate(tdb)
            expected_moon = [a - b for a, b in zip(expected_moon, kernel[3, 399].compute_and_differentiate(tdb))]
            assert np.max(np.abs(got_moon[:3] - expected_moon[0])) < 1e-7
            assert np.max(np.abs(got_moon[3:] - expected_moon[1])) < 1e-8
            got_earth = np.array(earth.evaluate(tdb))
            expected_earth = [a + b for a, b in zip(kernel[0, 3].compute_and_differentiate(tdb),
                                                    kernel[3, 399].compute_and_differentiate(tdb))]
            assert np.max(np.abs(got_earth[:3] - expected_earth[0])) < 2e-6
            assert np.max(np.abs(got_earth[3:] - expected_earth[1])) < 1e-7
    finally:
        kernel.close()


# --- Composites ---------------------------------------------------------------


def test_composite_arithmetic(native):
    a, b, c = _motion(native, 1), _motion(native, 2), _motion(native, 3)
    star = native.FixedStarEvaluator(30.0, 40.0, 5.0, 6.0, 100.0, 10.0)
    chain = native.NegateEvaluator(native.RelativeEvaluator(native.SumEvaluator(a, b), c))
    epochs = list(J2000 + np.linspace(-50.0, 270.0, 41))
    va, vb, vc, vs = (np.array(e.evaluate_batch(epochs)) for e in (a, b, c, star))
    cases = [
        (native.RelativeEvaluator(a, b), va - vb),
        (native.RelativeEvaluator(star, a), vs - va),
        (native.SumEvaluator(a, b), va + vb),
        (native.NegateEvaluator(a), -va),
        (chain, -((va + vb) - vc)),
        (native.RelativeEvaluator(a, a), np.zeros_like(va)),
    ]
    for evaluator, expected in cases:
        assert np.array_equal(np.array(evaluator.evaluate_batch(epochs)), expected)
        assert evaluator.evaluate(epochs[7]) == expected[7].tolist()


@pytest.mark.parametrize("build, message", [
    (lambda n, a: n.TtToTdbEvaluator(None), "TtToTdbEvaluator requires a raw evaluator"),
    (lambda n, a: n.NegateEvaluator(None), "NegateEvaluator requires a source evaluator"),
    (lambda n, a: n.RelativeEvaluator(None, a), "RelativeEvaluator requires target and observer evaluators"),
    (lambda n, a: n.RelativeEvaluator(a, None), "RelativeEvaluator requires target and observer evaluators"),
    (lambda n, a: n.SumEvaluator(None, a), "SumEvaluator requires first and second evaluators"),
    (lambda n, a: n.SumEvaluator(a, None), "SumEvaluator requires first and second evaluators"),
    (lambda n, a: n.TopocentricEvaluator(None, 0.0, 0.0, 0.0), "TopocentricEvaluator requires a source evaluator"),
])
def test_composites_refuse_a_missing_operand(native, build, message):
    with pytest.raises(ValueError) as info:
        build(native, _motion(native, 1))
    assert str(info.value) == message


@pytest.mark.parametrize("build", [
    lambda n, a: n.TtToTdbEvaluator(1.0),
    lambda n, a: n.NegateEvaluator(a.evaluate),
    lambda n, a: n.RelativeEvaluator(a, [0.0] * 6),
    lambda n, a: n.SumEvaluator("a", a),
    lambda n, a: n.TopocentricEvaluator(2451545.0, 0.0, 0.0, 0.0),
])
def test_composites_take_only_evaluators(native, build):
    with pytest.raises(TypeError):
        build(native, _motion(native, 1))


@pytest.mark.parametrize("wrap", [
    lambda n, a, narrow: n.RelativeEvaluator(a, narrow),
    lambda n, a, narrow: n.RelativeEvaluator(narrow, a),
    lambda n, a, narrow: n.SumEvaluator(a, narrow),
    lambda n, a, narrow: n.NegateEvaluator(narrow),
    lambda n, a, narrow: n.TtToTdbEvaluator(narrow),
    lambda n, a, narrow: n.TopocentricEvaluator(n.SumEvaluator(narrow, a), 10.0, 20.0, 30.0),
])
def test_composites_pass_on_their_operands_failures(native, wrap):
    narrow = _chebyshev(native, [[[1.0, 2.0, 3.0]]], 0.0, DAY)  # J2000 to J2000 + 1
    evaluator = wrap(native, _motion(native, 1), narrow)
    evaluator.evaluate(J2000 + 0.5)
    with pytest.raises(ValueError, match="^ChebyshevEvaluator epoch is outside payload coverage$"):
        evaluator.evaluate(J2000 + 3.0)
    with pytest.raises(ValueError, match="^ChebyshevEvaluator epoch is outside payload coverage$"):
        evaluator.evaluate_batch([J2000 + 0.25, J2000 + 3.0])


@pytest.mark.parametrize("build", [
    lambda n, a, b: n.RelativeEvaluator(a, b),
    lambda n, a, b: n.SumEvaluator(a, b),
    lambda n, a, b: n.NegateEvaluator(a),
    lambda n, a, b: n.TtToTdbEvaluator(a),
    lambda n, a, b: n.TopocentricEvaluator(a, 1.0, 2.0, 3.0),
])
def test_composites_keep_their_operands_alive(native, build):
    epochs = [J2000 + 0.5 * d for d in range(10)]
    expected = build(native, _motion(native, 1), _motion(native, 2)).evaluate_batch(epochs)
    a, b = _motion(native, 1), _motion(native, 2)
    composite = build(native, a, b)
    del a, b
    gc.collect()
    assert composite.evaluate_batch(epochs) == expected


# --- TopocentricEvaluator -----------------------------------------------------


@pytest.mark.parametrize("latitude, longitude, elevation", [
    (0.0, 0.0, 0.0),
    (51.4779, -0.0015, 46.0),
    (-33.9249, 18.4241, 1200.0),
    (19.8207, -155.4681, 4205.0),
    (89.99, 120.0, 3000.0),
    (-90.0, 0.0, 0.0),
    (45.0, 540.0, -400.0),
])
def test_topocentric_against_erfa(native, latitude, longitude, elevation):
    """The site from erfa's WGS-84 geodetic conversion, turned by erfa's IAU
    2006 mean sidereal time taken at the evaluation epoch for both UT and TT."""
    source = _motion(native, 4)
    evaluator = native.TopocentricEvaluator(source, latitude, longitude, elevation)
    fixed = erfa.gd2gc(1, math.radians(longitude), math.radians(latitude), elevation) / 1000.0
    for jd in J2000 + np.array([-50.0, -12.3, 0.0, 0.37, 100.9, 269.99]):
        theta = erfa.gmst06(jd, 0.0, jd, 0.0)
        site = np.array([math.cos(theta) * fixed[0] - math.sin(theta) * fixed[1],
                         math.sin(theta) * fixed[0] + math.cos(theta) * fixed[1], fixed[2]])
        site_velocity = EARTH_RATE * np.array([-site[1], site[0], 0.0])
        state = np.array(source.evaluate(jd))
        got = np.array(evaluator.evaluate(jd))
        # The sidereal times agree to 15 microarcseconds: below 1 mm here.
        assert np.max(np.abs(got[:3] - (state[:3] - site))) < 1e-6
        assert np.max(np.abs(got[3:] - (state[3:] - site_velocity))) < 1e-5


def test_topocentric_of_the_geocentre(native):
    geocentre = native.RelativeEvaluator(_motion(native, 1), _motion(native, 1))
    equator = native.TopocentricEvaluator(geocentre, 0.0, 0.0, 0.0)
    pole = native.TopocentricEvaluator(geocentre, 90.0, 0.0, 1000.0)
    for jd in (J2000, J2000 + 0.3, J2000 + 77.7):
        state = equator.evaluate(jd)
        assert abs(math.hypot(*state[:3]) - 6378.137) < 1e-9
        assert state[2] == 0.0
        assert abs(math.hypot(*state[3:]) - 6378.137 * EARTH_RATE) < 1e-8
        # Polar radius a * (1 - e^2) / sqrt(1 - e^2) = b, plus one km.
        assert abs(pole.evaluate(jd)[2] + 6356.752314245179 + 1.0) < 1e-9


# --- Cache, batches, threads and the lock -------------------------------------


def test_repeated_epoch_is_served_from_the_cache(native, testing):
    counted = testing.CountingEvaluator(_heavy(native))
    first = counted.evaluate(J2000 + 0.5)
    assert counted.evaluate(J2000 + 0.5) == first
    assert counted.computations() == 1
    # One entry only: going back to an earlier epoch computes again.
    counted.evaluate(J2000 + 0.75)
    assert counted.evaluate(J2000 + 0.5) == first
    assert counted.computations() == 3


def test_failed_evaluation_leaves_the_cache(native, testing):
    """After a failure the composite still answers its last good epoch from
    its own cache: its operand, whose cache by then holds the failed epoch,
    is not asked again."""
    counted = testing.CountingEvaluator(_heavy(native))
    narrow = _chebyshev(native, [[[1.0, 2.0, 3.0]]], 0.0, DAY)
    relative = native.RelativeEvaluator(counted, narrow)
    good = relative.evaluate(J2000 + 0.5)
    for bad in (J2000 + 2.0, math.nan):
        with pytest.raises(ValueError):
            relative.evaluate(bad)
    before = counted.computations()
    assert relative.evaluate(J2000 + 0.5) == good
    assert counted.computations() == before


def test_batch_results_and_refusals(native, zoo):
    epochs = [J2000 + d for d in (0.5, 0.5, 1.25, 3.0, 1.25)]
    for name, evaluator in zoo.items():
        expected = [evaluator.evaluate(jd) for jd in epochs]
        assert evaluator.evaluate_batch(epochs) == expected, name
        assert evaluator.evaluate_batch(tuple(epochs)) == expected
        assert evaluator.evaluate_batch(np.array(epochs)) == expected
        assert evaluator.evaluate_batch([]) == []
    with pytest.raises(ValueError, match="^ChebyshevEvaluator epoch is outside payload coverage$"):
        zoo["ChebyshevEvaluator"].evaluate_batch([J2000, J2000 + 1e4, math.nan])
    with pytest.raises(TypeError):
        zoo["SumEvaluator"].evaluate_batch([J2000, "J2000"])
    with pytest.raises(TypeError):
        zoo["SumEvaluator"].evaluate_batch(J2000)


def test_batch_leaves_the_cycle_collector_as_it_found_it(zoo):
    evaluator = zoo["SumEvaluator"]
    try:
        for enabled in (True, False):
            (gc.enable if enabled else gc.disable)()
            assert len(evaluator.evaluate_batch([J2000 + 0.01 * i for i in range(100)])) == 100
            assert gc.isenabled() is enabled
            with pytest.raises(ValueError):
                evaluator.evaluate_batch([J2000, math.nan])
            assert gc.isenabled() is enabled
    finally:
        gc.enable()


def test_batch_computes_equal_consecutive_epochs_once(native, testing):
    counted = testing.CountingEvaluator(_heavy(native))
    a, b = J2000 + 0.25, J2000 + 0.75
    batch = counted.evaluate_batch([a, a, a, b, b, a])
    assert counted.computations() == 3
    reference = _heavy(native)
    assert batch == [reference.evaluate(jd) for jd in (a, a, a, b, b, a)]
    # The batch leaves its last good epoch in the cache, also when a later
    # epoch fails.
    with pytest.raises(ValueError):
        counted.evaluate_batch([a, b, math.inf])
    before = counted.computations()
    counted.evaluate(b)
    assert counted.computations() == before


def test_concurrent_evaluations_match_sequential_ones(native):
    """Threads evaluating shared evaluators (lock released) at interleaved
    epochs each get their own epoch's state, never another thread's."""
    a, b = _motion(native, 1), _motion(native, 2)
    shared = native.RelativeEvaluator(native.Type13Evaluator(*_small_type13(), 6), a)
    composite = native.SumEvaluator(shared, native.TopocentricEvaluator(b, 10.0, 20.0, 0.0))
    epochs = [J2000 + 0.01 * i for i in range(400)]
    expected = [native.SumEvaluator(native.RelativeEvaluator(native.Type13Evaluator(*_small_type13(), 6), a),
                                    native.TopocentricEvaluator(b, 10.0, 20.0, 0.0)).evaluate(jd) for jd in epochs]
    failures = []

    def work(offset):
        for i in range(offset, offset + 2000):
            k = (i * 7) % len(epochs)
            if composite.evaluate(epochs[k]) != expected[k]:
                failures.append(k)

    threads = [threading.Thread(target=work, args=(t,)) for t in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert not failures


def _small_type13():
    epochs, states = _orbit(30, 9)
    return (epochs / DAY + J2000 - 200.0).tolist(), states.T.ravel().tolist()


def test_evaluate_and_batch_release_the_lock(native):
    # Several milliseconds per call, long enough for the other thread to wake.
    heavy = _heavy(native, nodes=1000)
    fresh = itertools.count(1)
    assert other_thread_runs_during(lambda: heavy.evaluate(J2000 + 0.001 * next(fresh)))
    assert other_thread_runs_during(
        lambda: heavy.evaluate_batch([J2000 + 0.001 * next(fresh) for _ in range(5)]))
