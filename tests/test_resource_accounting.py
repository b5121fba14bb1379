"""Every call releases what it took: the process has as many open file
descriptors, and as many Python objects, after a batch of failed (or
successful) calls as before. Each call is repeated, so that a single leaked
descriptor or object per call shows as a clear difference."""

import gc
import sys

import pytest

import daf_files
from descriptors import descriptors_on, open_descriptors

REPEAT = 25


def chebyshev_file(path, **trailer):
    return str(daf_files.write_segment(path, daf_files.chebyshev_array([[1.0] * 9] * 2, **trailer), 2))


def type13_file(path, **trailer):
    states = [(1.0, 2.0, 3.0, 0.1, 0.2, 0.3)] * 3
    return str(daf_files.write_segment(path, daf_files.type13_array(states, [0.0, 60.0, 120.0], window=2, **trailer),
                                       13))


def lsk_file(path, text):
    path.write_text(text)
    return str(path)


FIRST = daf_files.ARRAY_START

# (case, call(native, tmp_path), exception, message or None)
FAILING_CALLS = [
    ("catalogue of a missing file", lambda n, d: n.read_daf_catalog(str(d / "absent.bsp")),
     RuntimeError, "unable to open DAF file"),
    ("catalogue of a directory", lambda n, d: n.read_daf_catalog(str(d)), RuntimeError, "unable to open DAF file"),
    ("catalogue of an empty file",
     lambda n, d: n.read_daf_catalog(str(daf_files.write_records(d / "empty.bsp", []))),
     RuntimeError, "failed to read full DAF record"),
    ("catalogue of a truncated file",
     lambda n, d: n.read_daf_catalog(str(daf_files.write_records(d / "short.bsp", [daf_files.file_record()[:1000]]))),
     RuntimeError, "failed to read full DAF record"),
    ("catalogue whose chain runs past the end",
     lambda n, d: n.read_daf_catalog(str(daf_files.write_records(d / "past.bsp", [daf_files.file_record(fward=9)]))),
     RuntimeError, "failed to read full DAF record"),
    ("catalogue with a bad format marker",
     lambda n, d: n.read_daf_catalog(str(daf_files.write_records(d / "fmt.bsp", [daf_files.file_record(locfmt=b"VAX")]))),
     RuntimeError, "unsupported DAF format marker"),
    ("catalogue with a cyclic chain",
     lambda n, d: n.read_daf_catalog(str(daf_files.write_records(d / "cycle.bsp", [
         daf_files.file_record(), daf_files.summary_record([], next_record=2.0), daf_files.name_record([])]))),
     RuntimeError, "DAF summary record chain is cyclic or unbounded"),
    ("Chebyshev payload of a missing file",
     lambda n, d: n.read_spk_chebyshev_segment_payload(str(d / "absent.bsp"), FIRST, FIRST + 25, True, 2),
     RuntimeError, "unable to open DAF file"),
    ("Chebyshev payload of a directory",
     lambda n, d: n.read_spk_chebyshev_segment_payload(str(d), FIRST, FIRST + 25, True, 2),
     RuntimeError, "unable to open DAF file"),
    ("Chebyshev payload at address 0",
     lambda n, d: n.read_spk_chebyshev_segment_payload(chebyshev_file(d / "c.bsp"), -21, 0, True, 2),
     RuntimeError, "failed to seek SPK segment metadata"),
    ("Chebyshev payload past the end of the file",
     lambda n, d: n.read_spk_chebyshev_segment_payload(chebyshev_file(d / "c.bsp"), 10**6, 10**6 + 25, True, 2),
     RuntimeError, "failed to read SPK segment metadata"),
    ("Chebyshev payload claiming more records than stored",
     lambda n, d: n.read_spk_chebyshev_segment_payload(chebyshev_file(d / "c.bsp", n=10**9), FIRST, FIRST + 25,
                                                       True, 2),
     RuntimeError, None),
    ("Chebyshev payload of an unsupported type",
     lambda n, d: n.read_spk_chebyshev_segment_payload(chebyshev_file(d / "c.bsp"), FIRST, FIRST + 25, True, 5),
     RuntimeError, "only SPK type 2 and type 3 payloads are supported"),
    ("type-13 payload of a missing file",
     lambda n, d: n.read_spk_type13_segment_payload(str(d / "absent.bsp"), FIRST, FIRST + 22, True),
     RuntimeError, "unable to open DAF file"),
    ("type-13 payload with a zero count",
     lambda n, d: n.read_spk_type13_segment_payload(type13_file(d / "t.bsp", n=0), FIRST, FIRST + 22, True),
     RuntimeError, "invalid SPK type 13 payload sizing"),
    ("type-13 payload one address short",
     lambda n, d: n.read_spk_type13_segment_payload(type13_file(d / "t.bsp"), FIRST, FIRST + 21, True),
     RuntimeError, None),
    ("type-13 payload past the end of the file",
     lambda n, d: n.read_spk_type13_segment_payload(type13_file(d / "t.bsp"), 10**6, 10**6 + 22, True),
     RuntimeError, "failed to read SPK type 13 trailer"),
    ("SPK handle on a missing file", lambda n, d: n.open_spk_kernel(str(d / "absent.bsp")),
     RuntimeError, "unable to open DAF file"),
    ("SPK handle on a directory", lambda n, d: n.open_spk_kernel(str(d)), RuntimeError, "unable to open DAF file"),
    ("SPK handle on a truncated file",
     lambda n, d: n.open_spk_kernel(str(daf_files.write_records(d / "short.bsp", [daf_files.file_record()[:1000]]))),
     RuntimeError, "failed to read full DAF record"),
    ("SPK handle on a PCK-shaped file",
     lambda n, d: n.open_spk_kernel(str(daf_files.write_records(d / "pck.bsp", [
         daf_files.file_record(nd=2, ni=5, locidw=b"DAF/PCK "),
         daf_files.summary_record([], nd=2, ni=5), daf_files.name_record([], nd=2, ni=5)]))),
     RuntimeError, "native SPK handle requires a DAF/SPK ND=2 NI=6 kernel"),
    ("SPK handle segment with a broken type-13 payload",
     lambda n, d: n.open_spk_kernel(type13_file(d / "t.bsp", n=0)).segment_position(FIRST, FIRST + 22, 13, 2451545.0),
     RuntimeError, "invalid SPK type 13 payload sizing"),
    ("SPK handle segment with a broken Chebyshev payload",
     lambda n, d: n.open_spk_kernel(chebyshev_file(d / "c.bsp", rsize=4)).segment_position(FIRST, FIRST + 25, 2,
                                                                                           2451545.0),
     RuntimeError, None),
    ("segment evaluator from a path without that segment",
     lambda n, d: n.load_spk_segment_evaluator(chebyshev_file(d / "c.bsp"), FIRST, FIRST + 24, True, 2),
     ValueError, "SPK segment payload has no matching descriptor coverage"),
    ("segment evaluator from a path with a broken payload",
     lambda n, d: n.load_spk_segment_evaluator(type13_file(d / "t.bsp", n=0), FIRST, FIRST + 22, True, 13),
     RuntimeError, "invalid SPK type 13 payload sizing"),
    ("PCK handle on a missing file", lambda n, d: n.open_pck_kernel(str(d / "absent.bpc")),
     RuntimeError, "unable to open DAF file"),
    ("PCK handle on a directory", lambda n, d: n.open_pck_kernel(str(d)), RuntimeError, "unable to open DAF file"),
    ("PCK handle on an SPK file", lambda n, d: n.open_pck_kernel(chebyshev_file(d / "c.bsp")),
     RuntimeError, "PCK catalog requires a DAF/PCK ND=2 NI=5 kernel"),
    ("PCK handle on a file without segments",
     lambda n, d: n.open_pck_kernel(str(daf_files.write_records(d / "empty.bpc", [
         daf_files.file_record(nd=2, ni=5, locidw=b"DAF/PCK ", fward=0)]))),
     RuntimeError, "PCK kernel contains no segments"),
    ("PCK handle on a type-3 segment",
     lambda n, d: n.open_pck_kernel(str(daf_files.write_records(d / "t3.bpc", [
         daf_files.file_record(nd=2, ni=5, locidw=b"DAF/PCK "),
         daf_files.summary_record([((0.0, 86400.0), (31008, 1, 3, FIRST, FIRST + 25))], nd=2, ni=5),
         daf_files.name_record([b"t3"], nd=2, ni=5)]))),
     RuntimeError, "only PCK type 2 segments are supported"),
    ("leap seconds from a missing file", lambda n, d: n.load_naif_lsk(str(d / "absent.tls")), RuntimeError, None),
    ("leap seconds from a directory", lambda n, d: n.load_naif_lsk(str(d)), RuntimeError, None),
    ("leap seconds from an empty file", lambda n, d: n.load_naif_lsk(lsk_file(d / "e.tls", "")), RuntimeError, None),
    ("leap seconds with a malformed row",
     lambda n, d: n.load_naif_lsk(lsk_file(d / "m.tls", "DELTET/DELTA_AT = (\n  10 @1972-JAN-1 )\n")),
     RuntimeError, "Malformed DELTET/DELTA_AT row in LSK: 10 @1972-JAN-1"),
    ("leap seconds with a bad number",
     lambda n, d: n.load_naif_lsk(lsk_file(d / "v.tls", "DELTET/K = x\nDELTET/DELTA_AT = ( 10, @1972-JAN-1 )\n")),
     ValueError, None),
    ("leap seconds with an overflowing year",
     lambda n, d: n.load_naif_lsk(lsk_file(d / "y.tls", "DELTET/DELTA_AT = ( 10, @99999999999-JAN-1 )\n")),
     IndexError, None),
]


@pytest.fixture(autouse=True)
def package_leap_seconds():
    """Failed loads leave the table as it was; the package's kernel is put back
    anyway, for the tests that follow."""
    yield
    from tavrin_native.leap_seconds import load_leap_seconds

    load_leap_seconds()


@pytest.mark.parametrize("case, call, exception, message", FAILING_CALLS, ids=[c[0] for c in FAILING_CALLS])
def test_failed_calls_close_their_files(native, tmp_path, case, call, exception, message):
    # The first call writes the fixture file and warms up anything that opens
    # once per process, so the count is taken after it.
    with pytest.raises(exception) as caught:
        call(native, tmp_path)
    if message is not None:
        assert str(caught.value) == message
    before = open_descriptors()
    for _ in range(REPEAT):
        with pytest.raises(exception):
            call(native, tmp_path)
    assert open_descriptors() == before


def python_blocks_kept(call, repeat):
    """Python memory blocks still allocated after `repeat` more calls (0 when
    the interpreter does not use its own allocator, as under the sanitizers)."""
    gc.collect()
    before = sys.getallocatedblocks()
    for _ in range(repeat):
        call()
    gc.collect()
    return sys.getallocatedblocks() - before


LEAK_ROUNDS = 3
LEAK_CALLS = 300


def assert_keeps_no_python_objects(call):
    """A reference leaked per call keeps at least one block per call in every
    round; the interpreter's own one-off growth (a free list, a cache, a
    resized dict) shows in one round at most, so the smallest round counts."""
    python_blocks_kept(call, 20)
    kept = min(python_blocks_kept(call, LEAK_CALLS) for _ in range(LEAK_ROUNDS))
    assert kept < LEAK_CALLS // 2


@pytest.mark.parametrize("case, call, exception, message", FAILING_CALLS, ids=[c[0] for c in FAILING_CALLS])
def test_failed_calls_keep_no_python_objects(native, tmp_path, case, call, exception, message):
    # A reference leaked on an error path (the exception, its message, an
    # argument) would keep one block or more per call.
    def fail():
        try:
            call(native, tmp_path)
        except exception:
            pass

    assert_keeps_no_python_objects(fail)


def test_successful_calls_keep_no_python_objects(native, de421_path):
    handle = native.open_spk_kernel(de421_path)
    *_, data_type, start_i, end_i = handle.catalog()["summaries"][-1]["descriptor"]
    calls = [
        lambda: native.read_daf_catalog(de421_path),
        lambda: native.read_spk_chebyshev_segment_payload(de421_path, start_i, end_i, True, data_type),
        lambda: handle.catalog(),
        lambda: handle.segment_position_and_velocity(start_i, end_i, data_type, 2451545.0),
        lambda: handle.batch_segment_position_requests([(start_i, end_i, data_type, 2451545.0)] * 4),
        lambda: handle.load_segment_evaluator(start_i, end_i, data_type).evaluate_batch([2451545.0, 2451546.0]),
    ]
    for call in calls:
        assert_keeps_no_python_objects(call)


def test_successful_reads_close_their_files(native, de421_path):
    native.read_daf_catalog(de421_path)
    before = open_descriptors()
    for _ in range(REPEAT):
        catalog = native.read_daf_catalog(de421_path)
        start_et, end_et, *_, data_type, start_i, end_i = catalog["summaries"][-1]["descriptor"]
        native.read_spk_chebyshev_segment_payload(de421_path, start_i, end_i, True, data_type)
    assert open_descriptors() == before


def test_a_handle_dropped_without_close_releases_its_file(native, de421_path):
    # Other tests may still hold handles on the same file: only the
    # difference counts.
    before = descriptors_on(de421_path)
    handle = native.open_spk_kernel(de421_path)
    descriptor = handle.catalog()["summaries"][0]["descriptor"]
    evaluator = handle.load_segment_evaluator(descriptor[6], descriptor[7], descriptor[5])
    assert descriptors_on(de421_path) == before + 1
    del handle
    # The evaluator it served shares the file, reads its records from it and
    # keeps working; the file closes with the last of them.
    assert len(evaluator.position(2451545.0)) == 3
    assert descriptors_on(de421_path) == before + 1
    del evaluator
    assert descriptors_on(de421_path) == before


def test_closing_a_handle_releases_its_file_at_once(native, de421_path):
    before = descriptors_on(de421_path)
    handle = native.open_spk_kernel(de421_path)
    assert descriptors_on(de421_path) == before + 1
    handle.close()
    assert descriptors_on(de421_path) == before
