"""SPK type-13 Hermite interpolation: against the NAIF toolkit's own
evaluation of kernels it wrote, window placement, special cases and the
validation order of spk_type13_record."""

import gc
import math
from fractions import Fraction

import numpy as np
import pytest
import spiceypy

import spk_writers
from lock_release import other_thread_runs_during

J2000 = 2451545.0
DAY = 86400.0


def _orbit(n, seed):
    """N states of an eccentric heliocentric orbit at unequal steps of whole
    eighths of a day, so epochs convert to Julian dates and back exactly."""
    rng = np.random.default_rng(seed)
    days = 100.0 + np.concatenate([[0.0], np.cumsum(rng.integers(8, 48, size=n - 1) / 8.0)])
    epochs = days * DAY
    return epochs, np.array([spk_writers.kepler_state(t) for t in epochs])


def _toolkit_nodes(epochs_jd, jd, count):
    """The nodes the toolkit interpolates over: an odd count is centred on the
    nearest epoch, an even count brackets the request between its middle two."""
    n = len(epochs_jd)
    if count % 2:
        first = int(np.argmin(np.abs(np.asarray(epochs_jd) - jd))) - (count - 1) // 2
    else:
        first = int(np.searchsorted(epochs_jd, jd, side="right")) - count // 2
    return min(max(first, 0), n - count)


# Position (km) and velocity (km/s) tolerances. At degree 15 the toolkit's own
# rounding reaches 1e-5 km (see test_matches_the_exact_interpolant).
@pytest.mark.parametrize("degree, km, km_per_s", [(3, 1e-6, 1e-10), (5, 1e-6, 1e-10), (7, 1e-6, 1e-10),
                                                  (11, 1e-6, 1e-10), (15, 1e-4, 1e-9)])
def test_matches_toolkit_state_on_the_toolkit_nodes(native, tmp_path, degree, km, km_per_s):
    epochs, states = _orbit(60, degree)
    path = spk_writers.write_type13(tmp_path / "t13.bsp", epochs, states, degree, body=1000, center=10)
    (summary,) = native.read_daf_catalog(str(path))["summaries"]
    start_i, end_i = summary["descriptor"][6:8]
    payload = native.read_spk_type13_segment_payload(str(path), start_i, end_i, True)
    epochs_jd, rows = list(payload["epochs_jd"]), payload["states"]
    # The toolkit interpolates over (degree + 1) / 2 nodes; its window slot
    # holds one less, and the payload reports the node count.
    count = (degree + 1) // 2
    assert payload["window_size"] == count

    rng = np.random.default_rng(degree)
    spiceypy.furnsh(str(path))
    try:
        for jd in J2000 + rng.uniform(epochs[0] / DAY, epochs[-1] / DAY, size=150):
            et = (jd - J2000) * DAY  # the same seconds the native code forms
            expected, _ = spiceypy.spkez(1000, et, "J2000", "NONE", 10)
            first = _toolkit_nodes(epochs_jd, jd, count)
            nodes = slice(first, first + count)
            got = native.spk_type13_record(epochs_jd[nodes], [list(r[nodes]) for r in rows], count, jd)
            assert np.max(np.abs(np.array(got[:3]) - expected[:3])) <= km
            assert np.max(np.abs(np.array(got[3:]) / DAY - expected[3:])) <= km_per_s
            if count % 2 == 0:
                # For an even count the window placement over the whole
                # segment picks the same nodes.
                assert native.spk_type13_record(epochs_jd, rows, count, jd) == got
    finally:
        spiceypy.unload(str(path))


GM_EARTH = 398600.4418  # km^3/s^2


def _low_orbit(seed):
    """States of a low Earth orbit (a = 7000 km, period about 97 minutes)
    about every ten minutes at uneven spacing, from a 2026 epoch on."""
    rng = np.random.default_rng(seed)
    steps = rng.uniform(480.0, 720.0, size=59)
    epochs = 8.3e8 + np.concatenate([[0.0], np.cumsum(steps)])
    states = np.array([spk_writers.kepler_state(t - epochs[0], a=7000.0, e=0.001, gm=GM_EARTH) for t in epochs])
    return epochs, states


def _two_part(et):
    """A two-part TDB Julian date (whole days since J2000, remainder) that
    holds `et` seconds to well under a nanosecond."""
    days = math.floor(et / DAY)
    return J2000 + days, (et - days * DAY) / DAY


@pytest.mark.parametrize("degree", range(1, 16, 2))
def test_kernel_segments_match_the_toolkit(native, tmp_path, degree):
    """Segment evaluators made from a kernel interpolate as the toolkit does:
    same node count, same nodes for odd and even counts, node epochs kept in
    the file's seconds. Requests: random epochs, every node, every midpoint
    (ties for odd node counts) and both segment ends."""
    epochs, states = _low_orbit(degree)
    path = str(spk_writers.write_type13(tmp_path / "leo.bsp", epochs, states, degree, body=-1000, center=399))
    (summary,) = native.read_daf_catalog(path)["summaries"]
    start_i, end_i = summary["descriptor"][6:8]
    segment = native.load_spk_segment_evaluator(path, start_i, end_i, True, 13)
    handle = native.open_spk_kernel(path)
    rng = np.random.default_rng(100 + degree)
    requests = np.concatenate([epochs, (epochs[1:] + epochs[:-1]) / 2, rng.uniform(epochs[0], epochs[-1], 150)])
    spiceypy.furnsh(path)
    try:
        for et in requests:
            expected, _ = spiceypy.spkgeo(-1000, float(et), "J2000", 399)
            speed = np.linalg.norm(expected[3:])
            jd, jd2 = _two_part(et)
            for position, velocity in (segment.position_and_velocity(jd, jd2),
                                       handle.segment_position_and_velocity(start_i, end_i, 13, jd, jd2)):
                assert np.linalg.norm(np.array(position) - expected[:3]) <= 1e-6, et
                assert np.linalg.norm(np.array(velocity) / DAY - expected[3:]) <= 1e-9 * speed, et
    finally:
        spiceypy.unload(path)
        handle.close()


def _exact_hermite(z, f, df, tau):
    """The Hermite interpolant through (z_m, f_m, df_m) and its derivative at
    tau, in exact rational arithmetic, rounded to doubles at the end."""
    nodes = [Fraction(x) for x in z for _ in (0, 1)]
    values = [Fraction(x) for x in f for _ in (0, 1)]
    n = len(nodes)
    q = [Fraction(df[k // 2]) if k % 2 == 0 else (values[k + 1] - values[k]) / (nodes[k + 1] - nodes[k])
         for k in range(n - 1)]
    newton = [values[0], q[0]]
    for order in range(2, n):
        q = [(q[m + 1] - q[m]) / (nodes[m + order] - nodes[m]) for m in range(n - order)]
        newton.append(q[0])
    value, slope, tau = newton[-1], Fraction(0), Fraction(tau)
    for j in range(n - 2, -1, -1):
        value, slope = value * (tau - nodes[j]) + newton[j], slope * (tau - nodes[j]) + value
    return float(value), float(slope)


@pytest.mark.parametrize("window", [1, 2, 5, 8])
def test_matches_the_exact_interpolant(native, window):
    epochs, states = _orbit(20, window)
    epochs_jd = (epochs / DAY + J2000).tolist()
    rows = states.T.tolist()
    rng = np.random.default_rng(window)
    for jd in J2000 + rng.uniform(epochs[0] / DAY, epochs[-1] / DAY, size=12):
        got = native.spk_type13_record(epochs_jd, rows, window, jd)
        i = int(np.searchsorted(epochs_jd, jd))
        first = min(max(i - window // 2, 0), len(epochs) - window)
        nodes = slice(first, first + window)
        for c in range(3):
            value, slope = _exact_hermite(epochs[nodes], states[nodes, c], states[nodes, c + 3], (jd - J2000) * DAY)
            assert abs(got[c] - value) <= 1e-6
            assert abs(got[c + 3] / DAY - slope) <= 1e-11


def test_node_epochs_reproduce_the_nodes(native):
    epochs, states = _orbit(12, 1)
    epochs_jd = (epochs / DAY + J2000).tolist()
    rows = states.T.tolist()
    for window in (1, 2, 3, 4, 7, 12):
        for j in range(12):
            got = native.spk_type13_record(epochs_jd, rows, window, epochs_jd[j])
            assert np.allclose(got[:3], states[j, :3], rtol=0, atol=1e-6)
            assert np.allclose(np.array(got[3:]) / DAY, states[j, 3:], rtol=1e-12, atol=0)


def test_uniform_motion_is_reproduced_by_any_window(native):
    p0, v = np.array([1.2e8, -3.4e7, 5.0e6]), np.array([12.5, -29.75, 0.125])
    epochs = np.array([-10.0, -7.5, -1.0, 0.0, 0.25, 3.0, 11.0]) * DAY
    rows = np.concatenate([p0 + np.outer(epochs, v), np.tile(v, (len(epochs), 1))], axis=1).T.tolist()
    epochs_jd = (epochs / DAY + J2000).tolist()
    for window in range(1, 8):
        for jd in J2000 + np.array([-12.0, -8.0, -0.3, 0.1, 2.0, 10.5, 15.0]):
            got = native.spk_type13_record(epochs_jd, rows, window, jd)
            assert np.allclose(got[:3], p0 + v * (jd - J2000) * DAY, rtol=0, atol=1e-6)
            assert np.allclose(got[3:], v * DAY, rtol=1e-12, atol=0)


def test_single_node_window_is_the_linear_taylor_term(native):
    epochs, states = _orbit(6, 2)
    epochs_jd = (epochs / DAY + J2000).tolist()
    jd = epochs_jd[3] + 0.3
    # The first epoch not before jd is node 4; a one-node window uses it.
    got = native.spk_type13_record(epochs_jd, states.T.tolist(), 1, jd)
    tau = (jd - J2000) * DAY - epochs[4]
    assert got[:3] == pytest.approx(states[4, :3] + states[4, 3:] * tau, abs=1e-7)
    assert got[3:] == [v * DAY for v in states[4, 3:]]


@pytest.mark.parametrize("offset_days, first", [
    (-5.0, 0),   # before the first node: nodes 0-2 extrapolate
    (0.4, 0),    # between nodes 0 and 1
    (1.0, 0),    # exactly node 1: the first epoch not before it is node 1
    (1.6, 1),    # between nodes 1 and 2
    (2.5, 2),    # between nodes 2 and 3
    (3.9, 2),    # between nodes 3 and 4
    (9.0, 2),    # after the last node: nodes 2-4 extrapolate
])
def test_window_placement(native, offset_days, first):
    epochs, states = _orbit(5, 3)
    epochs_jd = list(J2000 + np.array([0.0, 1.0, 2.0, 3.0, 4.0]))
    rows = states.T.tolist()
    jd = J2000 + offset_days
    nodes = slice(first, first + 3)
    assert native.spk_type13_record(epochs_jd, rows, 3, jd) == native.spk_type13_record(
        epochs_jd[nodes], [r[nodes] for r in rows], 3, jd)


EPOCHS = [J2000, J2000 + 1.0, J2000 + 2.0]
STATES = [[1.0, 2.0, 3.0]] * 6
NAN = math.nan
WINDOW_MESSAGE = "spk_type13_record: window must be in [1, epoch_count]"
EPOCHS_MESSAGE = "spk_type13_record: epochs must be finite and strictly increasing"
STATES_MESSAGE = "spk_type13_record: states must be finite"
SHAPE_MESSAGE = "Type13 states must have shape (6, epoch_count)"
INTERPOLATION_MESSAGE = "SPK type-13 interpolation requires a finite epoch and a window in [1, state_count]"

VALIDATION = [
    # (case, epochs, states, window, jd, exception, message); each case also
    # breaks the later rules, so the first failing rule is the one reported.
    ("empty epochs", [], [[]], 0, NAN, RuntimeError, "Type13 epochs cannot be empty"),
    ("empty states", [NAN], [], 0, NAN, RuntimeError, "Type13 states cannot be empty"),
    ("ragged states", [NAN], [[1.0], []], 0, NAN, RuntimeError, "Type13 states rows must have consistent length"),
    ("five rows", [NAN] * 3, [[NAN] * 3] * 5, 0, NAN, ValueError, SHAPE_MESSAGE),
    ("seven rows", [NAN] * 3, [[NAN] * 3] * 7, 0, NAN, ValueError, SHAPE_MESSAGE),
    ("columns short of the epochs", [NAN] * 3, [[NAN] * 2] * 6, 0, NAN, ValueError, SHAPE_MESSAGE),
    ("window 0", [NAN] * 3, [[NAN] * 3] * 6, 0, NAN, ValueError, WINDOW_MESSAGE),
    ("window past N", [NAN] * 3, [[NAN] * 3] * 6, 4, NAN, ValueError, WINDOW_MESSAGE),
    ("negative window", [NAN] * 3, [[NAN] * 3] * 6, -1, NAN, ValueError, WINDOW_MESSAGE),
    ("NaN epoch", [J2000, NAN, J2000 + 2], [[NAN] * 3] * 6, 3, NAN, ValueError, EPOCHS_MESSAGE),
    ("infinite epoch", [J2000, J2000 + 1, math.inf], [[NAN] * 3] * 6, 3, NAN, ValueError, EPOCHS_MESSAGE),
    ("repeated epoch", [J2000, J2000, J2000 + 2], [[NAN] * 3] * 6, 1, NAN, ValueError, EPOCHS_MESSAGE),
    ("decreasing epochs", [J2000 + 2, J2000 + 1, J2000], [[NAN] * 3] * 6, 2, NAN, ValueError, EPOCHS_MESSAGE),
    ("NaN state", EPOCHS, STATES[:5] + [[1.0, NAN, 3.0]], 2, NAN, ValueError, STATES_MESSAGE),
    ("infinite state", EPOCHS, [[-math.inf, 2.0, 3.0]] + STATES[1:], 2, NAN, ValueError, STATES_MESSAGE),
    ("NaN jd", EPOCHS, STATES, 2, NAN, ValueError, INTERPOLATION_MESSAGE),
    ("infinite jd", EPOCHS, STATES, 3, -math.inf, ValueError, INTERPOLATION_MESSAGE),
]


@pytest.mark.parametrize("case, epochs, states, window, jd, exception, message", VALIDATION,
                         ids=[c[0] for c in VALIDATION])
def test_validation_order(native, case, epochs, states, window, jd, exception, message):
    with pytest.raises(exception) as info:
        native.spk_type13_record(epochs, states, window, jd)
    assert type(info.value) is exception and str(info.value) == message


@pytest.mark.parametrize("epochs, window, jd", [([], 1, J2000), (EPOCHS, 0, J2000), (EPOCHS, 4, J2000),
                                                (EPOCHS, 2, NAN), (EPOCHS, 2, math.inf)])
def test_native_interpolation_refusals(testing, epochs, window, jd):
    states = [1.0] * (6 * len(epochs))
    with pytest.raises(ValueError) as info:
        testing.hermite_type13(epochs, states, window, jd)
    assert str(info.value) == INTERPOLATION_MESSAGE


def test_holds_the_lock(native):
    epochs, states = _orbit(40, 4)
    epochs_jd, rows = (epochs / DAY + J2000).tolist(), states.T.tolist()
    # A collection during the calls could run finalizers of objects left by
    # earlier tests (closing files releases the lock); none runs here.
    gc.collect()
    gc.disable()
    try:
        assert not other_thread_runs_during(
            lambda: [native.spk_type13_record(epochs_jd, rows, 8, epochs_jd[20] + 0.1) for _ in range(300)])
    finally:
        gc.enable()
