"""Buffers (numpy arrays of any real dtype, array.array, memoryview) wherever a
sequence of numbers is read: every input kind gives the result, or the error,
that the same numbers in plain lists give."""

import array
import re

import numpy as np
import pytest

J2000 = 2451545.0


def _uniform_motion(native):
    epochs = [J2000 + d for d in (-10.0, -3.0, 0.0, 2.0, 9.0)]
    rows = [[1e5 + 2.0 * (t - J2000) * 86400 for t in epochs], [0.0] * 5, [3.0] * 5, [2.0] * 5, [0.0] * 5,
            [0.0] * 5]
    return native.Type13Evaluator(epochs, sum(rows, []), 3)


# (name, call(native, testing, x), base values); the base is the valid input.
FUNCTIONS = [
    ("sequence_to_doubles", lambda n, t, x: t.sequence_to_doubles(x, "L"), [1.5, -2.0, 3.25, 4.0]),
    ("sequence_to_ints", lambda n, t, x: t.sequence_to_ints(x, "L"), [3, -1, 7]),
    ("sequence_to_matrix", lambda n, t, x: t.sequence_to_matrix(x, "L"), [[1.5, 2.0, -3.0], [4.0, 5.5, 6.0]]),
    ("sequence_to_cube", lambda n, t, x: t.sequence_to_cube(x, "L"),
     [[[1.0, 2.5, 3.0], [4.0, 5.0, 6.0]], [[7.0, 8.0, 9.5], [10.0, 11.0, 12.0]]]),
    ("sequence_to_mat3", lambda n, t, x: t.sequence_to_mat3(x), [[0.5, 1.0, 2.0], [3.0, 4.0, 5.0], [6.0, 7.0, 8.0]]),
    ("sequence_to_vec3", lambda n, t, x: t.sequence_to_vec3(x), [1.5, -2.0, 3.0]),
    ("horner", lambda n, t, x: n.horner(x, 0.75), [1.5, -2.0, 3.25, 4.0]),
    ("rotation_matrix_apply", lambda n, t, x: n.rotation_matrix_apply(x, [1.0, 2.0, 3.0]),
     [[0.5, 1.0, 2.0], [3.0, 4.0, 5.0], [6.0, 7.0, 8.0]]),
    ("normalize_longitude_bulk", lambda n, t, x: n.normalize_longitude_bulk(x), [190.0, -541.5, 3.0, 720.0]),
    ("cartesian_to_spherical_bulk", lambda n, t, x: n.cartesian_to_spherical_bulk(x, x, x), [1.0, -2.0, 3.5]),
    ("evaluate_batch", lambda n, t, x: _uniform_motion(n).evaluate_batch(x), [J2000 - 1.5, J2000, J2000 + 3.0]),
    ("bulk record indices", lambda n, t, x: n.spk_chebyshev_series_bulk_evaluate(
        [[[1.0, 2.0]], [[3.0, -1.0]]], x, [0.5] * len(x), [2.0] * len(x), True), [1, 0, 1]),
    ("bulk s values", lambda n, t, x: n.spk_chebyshev_series_bulk_evaluate(
        [[[1.0, 2.0, 0.5]]], [0] * len(x), x, [2.0] * len(x), True), [0.5, -1.0, 0.25]),
    ("bulk coefficients", lambda n, t, x: n.spk_chebyshev_series_bulk_evaluate(x, [0, 1], [0.5, -0.5], [1.0, 2.0],
                                                                               True),
     [[[1.0, 2.0, 3.0], [0.5, 0.0, 1.0]], [[3.0, -1.0, 0.0], [2.0, 2.0, 2.0]]]),
    ("spk_type13_record states", lambda n, t, x: n.spk_type13_record([J2000, J2000 + 1.0], x, 2, J2000 + 0.25),
     [[1.0, 2.0], [0.0, 1.0], [5.0, 4.0], [1e-5, 2e-5], [0.0, 0.0], [-1e-5, 0.0]]),
]


def _half(a):
    with np.errstate(over="ignore"):  # Julian dates overflow to inf, in both inputs alike
        return a.astype(np.float16)


def _non_contiguous(a):
    wide = np.repeat(a, 2, axis=-1)
    return wide[..., ::2]


class _MisreportedLength:
    """A sequence of `items` whose buffer (Python 3.12 and later) holds other
    numbers than its length and items say: it must be read as its items."""

    def __init__(self, items, buffer):
        self._items = items
        self._buffer = np.ascontiguousarray(buffer)

    def __buffer__(self, flags):
        return memoryview(self._buffer)

    def __len__(self):
        return len(self._items)

    def __getitem__(self, i):
        return self._items[i]


def _longer_buffer(a):
    # Far more items than the length: copied by the length, they overrun.
    return _MisreportedLength(a.tolist(), np.concatenate([a, np.full((100_000,) + a.shape[1:], 9.0)]))


# (name, make(base ndarray) -> input, reference(base ndarray) -> the same numbers as lists)
KINDS = [
    ("list", lambda a: a.tolist(), lambda a: a.tolist()),
    ("tuple", lambda a: tuple(map(tuple, a)) if a.ndim == 2 else tuple(a.tolist()), lambda a: a.tolist()),
    ("float64", lambda a: a.astype(np.float64), lambda a: a.tolist()),
    ("float32", lambda a: a.astype(np.float32), lambda a: a.astype(np.float32).tolist()),
    ("float16", lambda a: _half(a), lambda a: _half(a).tolist()),
    ("int64", lambda a: np.rint(a).astype(np.int64), lambda a: np.rint(a).astype(np.int64).tolist()),
    ("uint8", lambda a: np.abs(np.rint(a)).astype(np.uint8), lambda a: np.abs(np.rint(a)).astype(np.uint8).tolist()),
    ("big-endian float64", lambda a: a.astype(">f8"), lambda a: a.tolist()),
    ("non-contiguous slice", _non_contiguous, lambda a: a.tolist()),
    ("transposed", lambda a: np.asfortranarray(a), lambda a: a.tolist()),
    ("array.array", lambda a: array.array("d", a.ravel()) if a.ndim == 1 else a.tolist(), lambda a: a.tolist()),
    ("memoryview", lambda a: memoryview(np.ascontiguousarray(a, dtype=np.float64)), lambda a: a.tolist()),
    ("buffer longer than its length", _longer_buffer, lambda a: a.tolist()),
    ("buffer shorter than its length", lambda a: _MisreportedLength(a.tolist(), a[:1]), lambda a: a.tolist()),
    ("one more dimension", lambda a: a[np.newaxis], lambda a: [a.tolist()]),
    ("wrong shape", lambda a: a[..., :-1], lambda a: a[..., :-1].tolist()),
    ("ragged outer", lambda a: a[:-1] if a.ndim > 1 else a[:0], lambda a: a[:-1].tolist() if a.ndim > 1 else []),
    ("empty", lambda a: np.zeros((0,) + a.shape[1:]), lambda a: []),
    ("empty rows", lambda a: np.zeros(a.shape[:1] + (0,) * (a.ndim - 1)),
     lambda a: np.zeros(a.shape[:1] + (0,) * (a.ndim - 1)).tolist()),
]


def _outcome(call):
    try:
        return "result", call()
    except Exception as error:  # noqa: BLE001 - the error is the outcome compared
        message = str(error).split("\nInvoked with:")[0]
        # Element types differ by kind (numpy.float64 against float).
        return type(error).__name__, re.sub(r"<class '[^']*'>", "<class>", message)


@pytest.mark.parametrize("kind, make, reference", KINDS, ids=[k[0] for k in KINDS])
@pytest.mark.parametrize("name, call, base", FUNCTIONS, ids=[f[0] for f in FUNCTIONS])
def test_buffer_gives_the_list_outcome(native, testing, name, call, base, kind, make, reference):
    values = np.array(base, dtype=np.float64)
    got = _outcome(lambda: call(native, testing, make(values)))
    expected = _outcome(lambda: call(native, testing, reference(values)))
    assert got == expected


@pytest.mark.parametrize("name, call, base", FUNCTIONS, ids=[f[0] for f in FUNCTIONS])
def test_valid_arrays_succeed(native, testing, name, call, base):
    values = np.array(base)
    kind, _ = _outcome(lambda: call(native, testing, values))
    assert kind == "result"


def test_integer_inputs_refuse_float_buffers_and_out_of_range_values(testing):
    for bad in (np.array([1.0, 2.0]), np.array([1, 2], dtype=np.float32), np.array([2**31], dtype=np.int64),
                np.array([2**32], dtype=np.uint64)):
        with pytest.raises(RuntimeError, match="^Unable to cast Python instance of type"):
            testing.sequence_to_ints(bad, "L")
    assert testing.sequence_to_ints(np.array([-2**31, 2**31 - 1], dtype=np.int64), "L") == [-2**31, 2**31 - 1]


def test_borrowed_array_is_read_as_it_stands(native):
    # A C-contiguous float64 array is read in place: the call sees its values
    # and leaves it untouched and resizable afterwards.
    epochs = np.linspace(J2000 - 5.0, J2000 + 5.0, 1001).copy()
    evaluator = _uniform_motion(native)
    assert evaluator.evaluate_batch(epochs) == evaluator.evaluate_batch(epochs.tolist())
    epochs.resize(10, refcheck=False)
    assert len(evaluator.evaluate_batch(epochs)) == 10
