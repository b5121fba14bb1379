"""Chebyshev record evaluation: the kernel's paths against an extended-precision
evaluation of the same coefficients, path selection, the five module functions
and their refusals."""

import gc
import math

import numpy as np
import pytest
from jplephem.spk import SPK
from numpy.polynomial import chebyshev

from lock_release import other_thread_runs_during

ULPS = 4  # allowed error, in units of the last place of the series' magnitude


@pytest.fixture(scope="module")
def de421_records(native, de421_path):
    """Descending records (components x K) of every DE421 segment, 40 per
    segment, with the segment's payload."""
    rng = np.random.default_rng(421)
    picked = []
    for summary in native.read_daf_catalog(de421_path)["summaries"]:
        start_i, end_i = summary["descriptor"][6:8]
        payload = native.read_spk_chebyshev_segment_payload(de421_path, start_i, end_i, True, 2)
        for i in rng.integers(0, payload["record_count"], size=40):
            picked.append(payload["coefficients"][i])
    return picked


def _reference(descending_row, s):
    """Value and d/ds in extended precision, with the magnitudes that bound
    the rounding of a double evaluation: the series of |c_k| and its
    derivative at max(1, |s|) (sum of |c_k| and of k^2 |c_k| inside [-1, 1])."""
    ascending = np.array(descending_row[::-1], dtype=np.longdouble)
    reach = max(1.0, abs(s))
    s = np.longdouble(s)
    return (chebyshev.chebval(s, ascending), chebyshev.chebval(s, chebyshev.chebder(ascending)),
            float(chebyshev.chebval(reach, np.abs(ascending))),
            float(chebyshev.chebval(reach, chebyshev.chebder(np.abs(ascending)))))


def _assert_close(got, reference, magnitude):
    assert abs(float(np.longdouble(got) - reference)) <= ULPS * np.spacing(magnitude)


def _paths(testing):
    return ["scalar", "avx2"] if testing.avx2_available() else ["scalar"]


def test_de421_records_on_every_path_against_extended_precision(testing, de421_records):
    rng = np.random.default_rng(7)
    for record in de421_records:
        k = len(record[0])
        for path in _paths(testing) + ["auto"]:
            s = float(rng.uniform(-1.0, 1.0))
            for ascending in (False, True):
                flat = [c for row in record for c in (row[::-1] if ascending else row)]
                values, rates = testing.chebyshev_record_eval(flat, k, 3, s, ascending, k, path, True)
                for row, value, rate in zip(record, values, rates):
                    ref, dref, magnitude, dmagnitude = _reference(row, s)
                    _assert_close(value, ref, magnitude)
                    _assert_close(rate, dref, dmagnitude)


@pytest.mark.parametrize("components", [1, 2, 3, 4, 6, 9])
@pytest.mark.parametrize("k", [1, 2, 5, 13, 18])
def test_any_component_count_order_and_stride(testing, components, k):
    rng = np.random.default_rng(components * 100 + k)
    stride = k + 3  # three junk doubles between components
    block = rng.normal(scale=1e5, size=(components, stride))
    block[:, k:] = np.nan
    s = float(rng.uniform(-1.2, 1.2))
    for path in ["auto", "scalar"] + (["avx2"] if components == 3 and testing.avx2_available() else []):
        for ascending in (False, True):
            rows = block[:, :k][:, ::-1] if ascending else block[:, :k]
            flat = np.concatenate([rows, block[:, k:]], axis=1).ravel().tolist()
            values, rates = testing.chebyshev_record_eval(flat, k, components, s, ascending, stride, path, True)
            only_values, none = testing.chebyshev_record_eval(flat, k, components, s, ascending, stride, path, False)
            assert none is None and only_values == values
            for r in range(components):
                ref, dref, magnitude, dmagnitude = _reference(block[r, :k].tolist(), s)
                _assert_close(values[r], ref, magnitude)
                _assert_close(rates[r], dref, dmagnitude)


def test_path_selection(native, testing, de421_records):
    """Three components take the AVX2 path wherever AVX2 exists, except the
    value-only evaluations of spk_chebyshev_record and
    spk_chebyshev_series_record, which are always scalar; other component
    counts are always scalar. The two orders give identical bits on a path."""
    three = "avx2" if testing.avx2_available() else "scalar"
    rng = np.random.default_rng(3)
    differ = 0
    for record in de421_records[::5]:
        k = len(record[0])
        flat = [c for row in record for c in row]
        flat_ascending = [c for row in record for c in row[::-1]]
        s, scale = float(rng.uniform(-1, 1)), float(rng.uniform(0.5, 2.0))
        scalar = testing.chebyshev_record_eval(flat, k, 3, s, False, k, "scalar", True)
        vector = testing.chebyshev_record_eval(flat, k, 3, s, False, k, three, True)
        assert testing.chebyshev_record_eval(flat, k, 3, s, False, k, "auto", True) == vector
        assert testing.chebyshev_record_eval(flat_ascending, k, 3, s, True, k, "auto", True) == vector
        assert testing.chebyshev_record_eval(flat_ascending, k, 3, s, True, k, "scalar", True) == scalar
        assert native.spk_chebyshev_record(record, s) == scalar[0]
        assert native.spk_chebyshev_series_record([record, record], 1, s) == scalar[0]
        expected = (vector[0], [scale * d for d in vector[1]])
        assert native.spk_chebyshev_record_with_derivative(record, s, scale) == expected
        assert native.spk_chebyshev_series_record_with_derivative([record], 0, s, scale) == expected
        two = [row for row in record[:2]]
        two_flat = [c for row in two for c in row]
        assert (native.spk_chebyshev_record_with_derivative(two, s, 1.0)
                == tuple(testing.chebyshev_record_eval(two_flat, k, 2, s, False, k, "scalar", True)))
        differ += scalar != vector
    if three == "avx2":
        # The vector path associates each step differently: it must not be
        # the scalar path in disguise.
        assert differ > 0


def test_empty_record_writes_nothing(testing):
    for path in ["auto", "scalar"] + (["avx2"] if testing.avx2_available() else []):
        assert testing.chebyshev_record_eval([], 0, 3, 0.5, False, 0, path, True) == ([-1.0] * 3, [-1.0] * 3)


@pytest.mark.parametrize("row, s, scale, value, rate", [
    ([5.0], 0.3, 1.0, 5.0, 0.0),
    ([5.0], -7.0, 3.0, 5.0, 0.0),
    ([1.0, 0.0], 0.25, 1.0, 0.25, 1.0),
    ([1.0, 0.0], 0.25, 2.0, 0.25, 2.0),
    ([1.0, 0.0, 0.0], 0.5, 1.0, -0.5, 2.0),
    ([1.0, 0.0, 0.0], 1.5, 1.0, 3.5, 6.0),  # extrapolation outside [-1, 1]
    ([1.0, 0.0, 0.0, 0.0], 0.25, 10.0, -0.6875, -22.5),  # T3 = 4s^3 - 3s; d/ds = 12s^2 - 3
])
def test_known_series(native, row, s, scale, value, rate):
    rows = [row, [2.0 * c for c in row], [-c for c in row]]
    expected_values = [value, 2.0 * value, -value]
    expected_rates = [rate, 2.0 * rate, -rate]
    assert native.spk_chebyshev_record(rows, s) == expected_values
    assert native.spk_chebyshev_record_with_derivative(rows, s, scale) == (expected_values, expected_rates)
    assert native.spk_chebyshev_series_record([rows], 0, s) == expected_values
    assert native.spk_chebyshev_series_record_with_derivative([rows], 0, s, scale) == (expected_values,
                                                                                         expected_rates)
    assert native.spk_chebyshev_series_bulk_evaluate([rows], [0], [s], [scale], True) == (
        [expected_values], [expected_rates])


def test_non_finite_input_propagates(native):
    rows = [[math.nan, 1.0], [math.inf, 0.0], [0.0, 1.0]]
    for values, rates in (native.spk_chebyshev_record_with_derivative(rows, 0.5, 1.0),
                          native.spk_chebyshev_record_with_derivative(rows[:2], 0.5, 1.0)):
        assert math.isnan(values[0]) and math.isnan(rates[0])
        assert values[1] == rates[1] == math.inf
    assert math.isnan(native.spk_chebyshev_record([[1.0, 0.0]], math.inf)[0])


def test_series_selects_the_record(native):
    series = [[[0.0, 0.0, 0.0, float(10 * a + r)] for r in range(3)] for a in range(4)]
    for a in range(4):
        assert native.spk_chebyshev_series_record(series, a, 0.3) == [float(10 * a + r) for r in range(3)]
    # Sequences of any kind: tuples, ranges and ints convert like lists of floats.
    assert native.spk_chebyshev_series_record(((range(1, -1, -1), (1, 0)),), 0, 0.5) == [0.5, 0.5]
    assert native.spk_chebyshev_record(((1, 0),), 2) == [2.0]


@pytest.mark.parametrize("call", [
    lambda n, rec, i: n.spk_chebyshev_series_record(rec, i, 0.0),
    lambda n, rec, i: n.spk_chebyshev_series_record_with_derivative(rec, i, 0.0, 1.0),
])
def test_series_record_index_out_of_range(native, call):
    series = [[[1.0, 2.0]] * 3] * 4
    for index in (4, -1, 2**40, -(2**40)):
        with pytest.raises(RuntimeError) as info:
            call(native, series, index)
        assert str(info.value) == "Series evaluator record index is out of range"


CONVERSION_REFUSALS = [
    (lambda n: n.spk_chebyshev_record([], 0.0), "Evaluator coefficients cannot be empty"),
    (lambda n: n.spk_chebyshev_record([[]], 0.0), "Evaluator coefficients rows cannot be empty"),
    (lambda n: n.spk_chebyshev_record_with_derivative([[1.0, 2.0], [1.0]], 0.0, 1.0),
     "Evaluator coefficients rows must have consistent length"),
    (lambda n: n.spk_chebyshev_series_record([[[1.0]], [[1.0, 2.0]]], 0, 0.0),
     "Series evaluator coefficients inner dimensions must have consistent length"),
    (lambda n: n.spk_chebyshev_series_record_with_derivative([[[1.0]], [[1.0], [2.0]]], 0, 0.0, 1.0),
     "Series evaluator coefficients mid dimensions must have consistent length"),
    (lambda n: n.spk_chebyshev_series_record([[]], 0, 0.0), "Series evaluator coefficients inner dimensions cannot be empty"),
    (lambda n: n.spk_chebyshev_series_bulk_evaluate([], [0], [0.0], [1.0], True), "Bulk evaluator coefficients cannot be empty"),
    (lambda n: n.spk_chebyshev_series_bulk_evaluate([[[]]], [0], [0.0], [1.0], True),
     "Bulk evaluator coefficients innermost dimension cannot be empty"),
    (lambda n: n.spk_chebyshev_series_bulk_evaluate([[[1.0]]], [], [0.0], [1.0], True),
     "Bulk evaluator record indices cannot be empty"),
    (lambda n: n.spk_chebyshev_series_bulk_evaluate([[[1.0]]], [0], [], [1.0], True), "Bulk evaluator s values cannot be empty"),
    (lambda n: n.spk_chebyshev_series_bulk_evaluate([[[1.0]]], [0], [0.0], [], False),
     "Bulk evaluator derivative scales cannot be empty"),
    # Converted in order: the coefficients fail before a bad index list.
    (lambda n: n.spk_chebyshev_series_bulk_evaluate([], [], [], [], True), "Bulk evaluator coefficients cannot be empty"),
    (lambda n: n.spk_chebyshev_series_bulk_evaluate([[[1.0]]], [0, 0, 0], [0.0, 0.0], [1.0, 1.0, 1.0], True),
     "Bulk evaluator workload arrays must have matching length"),
    (lambda n: n.spk_chebyshev_series_bulk_evaluate([[[1.0]]], [0, 0], [0.0, 0.0], [1.0], False),
     "Bulk evaluator workload arrays must have matching length"),
    (lambda n: n.spk_chebyshev_series_bulk_evaluate([[[1.0]]], [0, 1], [0.0, 0.0], [1.0, 1.0], True),
     "Bulk evaluator record index is out of range"),
    (lambda n: n.spk_chebyshev_series_bulk_evaluate([[[1.0]]] * 2, [1, -1, 5], [0.0] * 3, [1.0] * 3, False),
     "Bulk evaluator record index is out of range"),
]


@pytest.mark.parametrize("call, message", CONVERSION_REFUSALS, ids=[m for _, m in CONVERSION_REFUSALS])
def test_refusals(native, call, message):
    with pytest.raises(RuntimeError) as info:
        call(native)
    assert type(info.value) is RuntimeError and str(info.value) == message


def test_cast_failures(native):
    for call in (lambda: native.spk_chebyshev_series_bulk_evaluate([[[1.0]]], [0.0], [0.0], [1.0], True),
                 lambda: native.spk_chebyshev_record([["x"]], 0.0),
                 lambda: native.spk_chebyshev_series_bulk_evaluate([[[1.0]]], [0], ["0.5"], [1.0], True)):
        with pytest.raises(RuntimeError, match="^Unable to cast Python instance of type"):
            call()
    with pytest.raises(TypeError):
        native.spk_chebyshev_record([[1.0]], "0.5")


def test_bulk_matches_single_records_and_jplephem(native, testing, de421_path):
    """Earth-Moon barycentre positions and velocities at 2000 epochs, through
    the bulk function, equal the single-record functions bit for bit and
    jplephem to rounding."""
    kernel = SPK.open(de421_path)
    try:
        segment = kernel[0, 3]
        payload = native.read_spk_chebyshev_segment_payload(de421_path, segment.start_i, segment.end_i, True, 2)
        rng = np.random.default_rng(11)
        tdb = rng.uniform(segment.start_jd + 1.0, segment.end_jd - 1.0, size=2000)
        seconds = (tdb - 2451545.0) * 86400.0 - payload["init"]
        index = np.floor(seconds / payload["intlen"]).astype(int)
        s = 2.0 * (seconds - index * payload["intlen"]) / payload["intlen"] - 1.0
        scale = np.full_like(s, 2.0 * 86400.0 / payload["intlen"])
        coefficients = payload["coefficients"]
        values, rates = native.spk_chebyshev_series_bulk_evaluate(coefficients, index.tolist(), s.tolist(),
                                                                  scale.tolist(), True)
        only_values, no_rates = native.spk_chebyshev_series_bulk_evaluate(coefficients, index.tolist(), s.tolist(),
                                                                          scale.tolist(), False)
        position, velocity = segment.compute_and_differentiate(tdb)
    finally:
        kernel.close()
    assert no_rates is None and only_values == values
    assert len(values) == len(rates) == 2000 and all(len(v) == 3 for v in values)
    for j in range(0, 2000, 97):
        assert native.spk_chebyshev_series_record_with_derivative(coefficients, int(index[j]), s[j], scale[j]) == (
            values[j], rates[j])
    # jplephem forms s its own way; positions of ~1.5e8 km agree to a few 1e-8 km.
    assert np.max(np.abs(np.array(values) - position.T)) < 2e-6
    assert np.max(np.abs(np.array(rates) - velocity.T)) < 1e-7


def test_only_the_bulk_function_releases_the_lock(native, de421_path):
    moon = native.read_daf_catalog(de421_path)["summaries"][10]["descriptor"]
    coefficients = native.read_spk_chebyshev_segment_payload(de421_path, moon[6], moon[7], True, 2)["coefficients"]
    requests = 300000
    indices = (np.arange(requests) % len(coefficients)).tolist()
    s = np.linspace(-1.0, 1.0, requests).tolist()
    scales = [1.0] * requests
    assert other_thread_runs_during(
        lambda: native.spk_chebyshev_series_bulk_evaluate(coefficients[:50], [i % 50 for i in indices], s, scales,
                                                          True))
    record = coefficients[0]
    assert not other_thread_runs_during(lambda: [native.spk_chebyshev_record(record, 0.5) for _ in range(2000)])


def test_bulk_call_leaves_the_cycle_collector_as_it_found_it(native):
    series = [[[1.0, 0.0]] * 3] * 2
    try:
        for enabled in (True, False):
            (gc.enable if enabled else gc.disable)()
            for need_rates in (True, False):
                native.spk_chebyshev_series_bulk_evaluate(series, [0, 1], [0.5, -0.5], [1.0, 1.0], need_rates)
                assert gc.isenabled() is enabled
    finally:
        gc.enable()
