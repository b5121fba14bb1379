"""SPK segment payload readers: the real DE421 against jplephem, kernels written
by the NAIF toolkit, byte order, and crafted files for every refusal."""

import math

import numpy as np
import pytest
from jplephem.spk import SPK

import daf_files
import spk_writers
from lock_release import other_thread_runs_during

J2000 = 2451545.0


@pytest.fixture(scope="module")
def de421_reference(de421_path):
    """Per segment: (start_i, end_i, data_type, init, intlen, rsize, coefficients
    as N x components x K in ascending degree), read by jplephem."""
    kernel = SPK.open(de421_path)
    try:
        out = []
        for segment in kernel.segments:
            init, intlen, _ = segment._data
            _, _, rsize, _ = segment.daf.read_array(segment.end_i - 3, segment.end_i)
            ascending = np.transpose(segment.load_array()[2], (1, 0, 2)).copy()
            out.append((segment.start_i, segment.end_i, segment.data_type, init, intlen, int(rsize), ascending))
        return out
    finally:
        kernel.close()


def test_de421_payloads_equal_jplephem(native, testing, de421_path, de421_reference):
    assert len(de421_reference) == 15
    for start_i, end_i, data_type, init, intlen, rsize, ascending in de421_reference:
        n, components, k = ascending.shape
        payload = native.read_spk_chebyshev_segment_payload(de421_path, start_i, end_i, True, data_type)
        assert list(payload) == ["init", "intlen", "record_count", "component_count", "coefficient_count",
                                 "coefficients"]
        assert (payload["init"], payload["intlen"]) == (init, intlen)
        assert (payload["record_count"], payload["component_count"], payload["coefficient_count"]) == (n, 3, k)
        assert type(payload["coefficients"]) is tuple and type(payload["coefficients"][0][0]) is tuple
        assert np.array_equal(np.array(payload["coefficients"]), ascending[:, :, ::-1])

        native_payload = testing.read_spk_chebyshev_payload(de421_path, start_i, end_i, True, data_type, True)
        assert (native_payload["record_size"], native_payload["record_count"]) == (rsize, n)
        assert np.array_equal(np.array(native_payload["coefficients"]).reshape(n, components, k), ascending)


def test_de421_big_endian_copy_reads_identically(native, testing, de421_path, de421_big_endian, de421_reference):
    for start_i, end_i, data_type, *_ in de421_reference:
        little = native.read_spk_chebyshev_segment_payload(de421_path, start_i, end_i, True, data_type)
        big = native.read_spk_chebyshev_segment_payload(de421_big_endian, start_i, end_i, False, data_type)
        assert big == little
        assert (testing.read_spk_chebyshev_payload(de421_big_endian, start_i, end_i, False, data_type, True)
                == testing.read_spk_chebyshev_payload(de421_path, start_i, end_i, True, data_type, True))


def _only_segment(native, path):
    (summary,) = native.read_daf_catalog(str(path))["summaries"]
    return summary["descriptor"]


@pytest.mark.parametrize("data_type, components, n, k", [(2, 3, 7, 9), (3, 6, 5, 4), (2, 3, 1, 1)])
def test_toolkit_chebyshev_kernels_read_back_exactly(native, testing, tmp_path, data_type, components, n, k):
    rng = np.random.default_rng(data_type * 100 + k)
    records = rng.normal(scale=1e6, size=(n, components, k))
    path = spk_writers.write_chebyshev(tmp_path / "cheb.bsp", data_type, records, init=-4.5e8, intlen=691200.0)
    descriptor = _only_segment(native, path)
    assert descriptor[5] == data_type
    payload = native.read_spk_chebyshev_segment_payload(str(path), descriptor[6], descriptor[7], True, data_type)
    assert (payload["init"], payload["intlen"]) == (-4.5e8, 691200.0)
    assert (payload["record_count"], payload["component_count"], payload["coefficient_count"]) == (n, components, k)
    assert np.array_equal(np.array(payload["coefficients"]), records[:, :, ::-1])
    ascending = testing.read_spk_chebyshev_payload(str(path), descriptor[6], descriptor[7], True, data_type, True)
    assert ascending["record_size"] == 2 + components * k
    assert np.array_equal(np.array(ascending["coefficients"]).reshape(records.shape), records)


def _orbit_states(epochs_seconds):
    return np.array([spk_writers.kepler_state(t) for t in epochs_seconds])


@pytest.mark.parametrize("n, degree", [(101, 7), (250, 3), (40, 15), (2, 3), (5, 1)])
def test_toolkit_type13_kernels_read_back_exactly(native, tmp_path, n, degree):
    # Unequal steps from J2000 on, so the first epoch is exactly 0 seconds.
    rng = np.random.default_rng(n)
    epochs = np.concatenate([[0.0], np.cumsum(rng.uniform(3600.0, 5 * 86400.0, size=n - 1))])
    states = _orbit_states(epochs)
    path = spk_writers.write_type13(tmp_path / "t13.bsp", epochs, states, degree)
    descriptor = _only_segment(native, path)
    assert descriptor[5] == 13
    assert descriptor[7] - descriptor[6] == 7 * n + (n - 1) // 100 + 1
    payload = native.read_spk_type13_segment_payload(str(path), descriptor[6], descriptor[7], True)
    assert list(payload) == ["epochs_jd", "states", "window_size"]
    assert payload["epochs_jd"][0] == J2000
    assert payload["epochs_jd"] == tuple(t / 86400.0 + J2000 for t in epochs)
    assert type(payload["states"]) is list and len(payload["states"]) == 6
    assert all(type(row) is tuple for row in payload["states"])
    assert np.array_equal(np.array(payload["states"]), states.T)
    # The toolkit stores the number of nodes minus one, (degree - 1) / 2, in
    # the window slot (0 for degree 1); the reader reports the node count.
    assert payload["window_size"] == (degree + 1) // 2


def test_crafted_type13_reads_in_both_byte_orders(native, tmp_path):
    states = [[float(10 * j + k) for k in range(6)] for j in range(3)]
    epochs = [-86400.0, 0.0, 43200.0]
    doubles = daf_files.type13_array(states, epochs, window=2)
    end = daf_files.ARRAY_START + len(doubles) - 1
    expected = {"epochs_jd": (J2000 - 1.0, J2000, J2000 + 0.5),
                "states": [tuple(states[j][k] for j in range(3)) for k in range(6)],
                "window_size": 3}
    for little in (True, False):
        path = daf_files.write_segment(tmp_path / f"t13_{little}.bsp", doubles, 13, little_endian=little)
        assert native.read_spk_type13_segment_payload(str(path), daf_files.ARRAY_START, end, little) == expected


# Two type-2 records of RSIZE 8 (K = 2): the base of the Chebyshev refusals.
CHEB_RECORDS = [[1.0, 2.0, 3.0, 4.0, 5.0, 6.0], [7.0, 8.0, 9.0, 10.0, 11.0, 12.0]]
CHEB_LEN = len(daf_files.chebyshev_array(CHEB_RECORDS))
START = daf_files.ARRAY_START
END = START + CHEB_LEN - 1
BIG = 2.0**31 - 1


def _seek_before_file_start():
    # A consistent fill whose record area would begin at address 0: RSIZE 41,
    # N = 10, start_i = 0, so INIT .. N sit at addresses 410 .. 413.
    doubles = [0.0] * (410 - START) + [0.0, 86400.0, 41.0, 10.0] + [0.0] * 8
    return doubles, 0, 413


CHEBYSHEV_REFUSALS = [
    # (case, doubles or None for the base segment, start_i, end_i, data_type, message)
    ("type 5", None, START, END, 5, "only SPK type 2 and type 3 payloads are supported"),
    ("type 13", None, START, END, 13, "only SPK type 2 and type 3 payloads are supported"),
    ("metadata before the file", None, START, 3, 2, "failed to seek SPK segment metadata"),
    ("negative end", None, START, -7, 2, "failed to seek SPK segment metadata"),
    ("metadata past the end", None, START, 100000, 2, "failed to read SPK segment metadata"),
    ("N = 0", daf_files.chebyshev_array(CHEB_RECORDS, n=0), START, END, 2,
     "invalid SPK record sizing in segment payload"),
    ("N = -1", daf_files.chebyshev_array(CHEB_RECORDS, n=-1), START, END, 2,
     "invalid SPK record sizing in segment payload"),
    ("N = NaN", daf_files.chebyshev_array(CHEB_RECORDS, n=math.nan), START, END, 2,
     "invalid SPK record sizing in segment payload"),
    ("N beyond int32", daf_files.chebyshev_array(CHEB_RECORDS, n=1e300), START, END, 2,
     "invalid SPK record sizing in segment payload"),
    ("RSIZE 2.9 truncates to 2", daf_files.chebyshev_array(CHEB_RECORDS, rsize=2.9), START, END, 2,
     "invalid SPK record sizing in segment payload"),
    ("RSIZE 4 leaves no coefficient", daf_files.chebyshev_array([[1.0, 2.0], [3.0, 4.0]]), START, START + 11, 2,
     "invalid SPK coefficient count in segment payload"),
    ("N * RSIZE beyond 32 bits", daf_files.chebyshev_array(CHEB_RECORDS, rsize=BIG, n=BIG), START, END, 2,
     "invalid SPK record sizing in segment payload"),
    ("one record more than stored", daf_files.chebyshev_array(CHEB_RECORDS, n=3), START, END, 2,
     "invalid SPK record sizing in segment payload"),
    ("one record fewer than stored", daf_files.chebyshev_array(CHEB_RECORDS, n=1), START, END, 2,
     "invalid SPK record sizing in segment payload"),
    ("start one past the records", None, START + 1, END, 2, "invalid SPK record sizing in segment payload"),
    ("records before the file start", *_seek_before_file_start(), 2, "failed to seek SPK coefficient payload"),
]


@pytest.mark.parametrize("case, doubles, start_i, end_i, data_type, message", CHEBYSHEV_REFUSALS,
                         ids=[c[0] for c in CHEBYSHEV_REFUSALS])
def test_chebyshev_refusals(native, testing, tmp_path, case, doubles, start_i, end_i, data_type, message):
    if doubles is None:
        doubles = daf_files.chebyshev_array(CHEB_RECORDS)
    path = str(daf_files.write_segment(tmp_path / "seg.bsp", doubles, 2))
    with pytest.raises(RuntimeError) as info:
        native.read_spk_chebyshev_segment_payload(path, start_i, end_i, True, data_type)
    assert str(info.value) == message
    with pytest.raises(RuntimeError) as info:
        testing.read_spk_chebyshev_payload(path, start_i, end_i, True, data_type, True)
    assert str(info.value) == message


def test_crafted_chebyshev_segment_and_trusted_type(native, tmp_path):
    # 41 doubles per record: MID, RADIUS and 3 x 13 coefficients.
    coefficients = [float(c) for c in range(39)]
    path = str(daf_files.write_segment(tmp_path / "seg.bsp", daf_files.chebyshev_array([coefficients]), 2))
    end = START + 41 + 4 - 1
    payload = native.read_spk_chebyshev_segment_payload(path, START, end, True, 2)
    assert (payload["component_count"], payload["coefficient_count"]) == (3, 13)
    assert payload["coefficients"][0][0] == tuple(float(c) for c in range(12, -1, -1))
    # The type argument is trusted: read as type 3 the record splits into six
    # components of K = 6 and the three leftover doubles are ignored.
    as_type3 = native.read_spk_chebyshev_segment_payload(path, START, end, True, 3)
    assert (as_type3["component_count"], as_type3["coefficient_count"]) == (6, 6)
    assert as_type3["coefficients"][0][5] == tuple(float(c) for c in range(35, 29, -1))


def test_unopenable_paths(native, tmp_path):
    for path in (str(tmp_path / "missing.bsp"), str(tmp_path)):
        for read in (lambda: native.read_spk_chebyshev_segment_payload(path, START, END, True, 2),
                     lambda: native.read_spk_chebyshev_segment_payload(path, START, END, True, 7),
                     lambda: native.read_spk_type13_segment_payload(path, START, END, True)):
            with pytest.raises(RuntimeError, match="^unable to open DAF file$"):
                read()


T13_STATES = [[float(k + 6 * j) for k in range(6)] for j in range(3)]
T13_EPOCHS = [0.0, 60.0, 120.0]
T13_LEN = len(daf_files.type13_array(T13_STATES, T13_EPOCHS, window=2))
T13_END = START + T13_LEN - 1
HUGE_N_SPAN = 7 * int(BIG) + (int(BIG) - 1) // 100 + 1

TYPE13_REFUSALS = [
    # (case, window, n, start_i, end_i, message)
    ("trailer before the file", 2, None, START, 1, "failed to seek SPK type 13 trailer"),
    ("trailer past the end", 2, None, START, 100000, "failed to read SPK type 13 trailer"),
    ("window slot -1", -1, None, START, T13_END, "invalid SPK type 13 payload sizing"),
    ("window beyond int32", 1e10, None, START, T13_END, "invalid SPK type 13 payload sizing"),
    ("N = 0", 2, 0, START, T13_END, "invalid SPK type 13 payload sizing"),
    ("N = NaN", 2, math.nan, START, T13_END, "invalid SPK type 13 payload sizing"),
    ("end one short", 2, None, START, T13_END - 1, "SPK type 13 payload length does not match descriptor bounds"),
    ("start one late", 2, None, START + 1, T13_END, "SPK type 13 payload length does not match descriptor bounds"),
    ("N one too many", 2, 4, START, T13_END, "SPK type 13 payload length does not match descriptor bounds"),
    ("huge N with matching bounds", 2, BIG, T13_END - HUGE_N_SPAN, T13_END, "failed to seek SPK type 13 payload"),
]


@pytest.mark.parametrize("case, window, n, start_i, end_i, message", TYPE13_REFUSALS,
                         ids=[c[0] for c in TYPE13_REFUSALS])
def test_type13_refusals(native, tmp_path, case, window, n, start_i, end_i, message):
    doubles = daf_files.type13_array(T13_STATES, T13_EPOCHS, window=window, n=n)
    path = str(daf_files.write_segment(tmp_path / "t13.bsp", doubles, 13))
    with pytest.raises(RuntimeError) as info:
        native.read_spk_type13_segment_payload(path, start_i, end_i, True)
    assert str(info.value) == message


def test_payload_reads_release_the_lock(native, de421_path, tmp_path):
    moon = native.read_daf_catalog(de421_path)["summaries"][10]["descriptor"]
    assert other_thread_runs_during(
        lambda: native.read_spk_chebyshev_segment_payload(de421_path, moon[6], moon[7], True, 2))
    epochs = np.arange(20000) * 600.0
    states = np.tile([1.5e8, 2.0e7, -3.0e6, 1.0, 29.0, 0.5], (len(epochs), 1))
    path = spk_writers.write_type13(tmp_path / "big13.bsp", epochs, states, 7)
    descriptor = _only_segment(native, path)
    assert other_thread_runs_during(
        lambda: native.read_spk_type13_segment_payload(str(path), descriptor[6], descriptor[7], True))
