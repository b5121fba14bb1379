"""The PCK kernel handle: kernels written by the NAIF toolkit from known angle
polynomials, checked against those polynomials and against the toolkit's own
frame transformation, plus crafted files for every refusal at open."""

import gc
import math
import threading
from pathlib import Path

import numpy as np
import pytest
import spiceypy
from numpy.polynomial import Polynomial, chebyshev

import daf_files
from descriptors import descriptors_on
from lock_release import other_thread_runs_during

J2000 = 2451545.0
DAY = 86400.0
MOON_PA = 31008  # the handle's default frame class ID
OTHER_FRAME = 31006

# Euler angles (radians) as polynomials in days past J2000; the third turns
# like a planet's prime meridian, so it reaches ~130 rad over the fixture.
BASE_ANGLES = (
    Polynomial([0.3, 0.01, -2e-4, 1e-6]),
    Polynomial([0.4, -0.003, 1e-5]),
    Polynomial([1.7, 6.30038809866574, 1e-6]),
)


def shifted(offsets):
    return tuple(p + d for p, d in zip(BASE_ANGLES, offsets))


# (name, class ID, first day, record length in days, record count, angles), in
# file order. B and D overlap A and come later, so they win where they cover.
SEGMENTS = (
    ("A", MOON_PA, 0.0, 1.0, 10, BASE_ANGLES),
    ("B", MOON_PA, 4.0, 0.5, 4, shifted((0.5, -0.25, 1.0))),
    ("C", OTHER_FRAME, -5.0, 5.0, 5, shifted((-0.1, 0.2, -3.0))),
    ("D", MOON_PA, -3.0, 2.0, 2, shifted((0.05, 0.07, 0.11))),
)
ANGLES_BY_NAME = {name: angles for name, _, _, _, _, angles in SEGMENTS}


def chebyshev_records(angles, first_day, intlen_days, count, degree):
    """Per record, the exact Chebyshev coefficients (ascending) of each angle
    polynomial on the record's interval, flattened as the writer wants them."""
    out = []
    for i in range(count):
        mid = first_day + (i + 0.5) * intlen_days
        in_s = Polynomial([mid, intlen_days / 2.0])
        for p in angles:
            coefficients = chebyshev.poly2cheb(p(in_s).coef)
            out.extend(np.pad(coefficients, (0, degree + 1 - len(coefficients))))
    return out


def write_pck(path, segments, degree=3):
    """Type-2 PCK written with the toolkit; segments as in SEGMENTS."""
    path = Path(path)
    if path.exists():
        path.unlink()
    handle = spiceypy.pckopn(str(path), "tavrin test", 0)
    try:
        for name, class_id, first_day, intlen_days, count, angles in segments:
            data = chebyshev_records(angles, first_day, intlen_days, count, degree)
            first = first_day * DAY
            spiceypy.pckw02(handle, class_id, "J2000", first, first + count * intlen_days * DAY, name,
                            intlen_days * DAY, count, degree, data, first)
    finally:
        spiceypy.pckcls(handle)
    return path


def rot_x(a):
    c, s = math.cos(a), math.sin(a)
    return np.array([[1.0, 0.0, 0.0], [0.0, c, s], [0.0, -s, c]])


def rot_z(a):
    c, s = math.cos(a), math.sin(a)
    return np.array([[c, s, 0.0], [-s, c, 0.0], [0.0, 0.0, 1.0]])


@pytest.fixture(scope="module")
def pck_path(tmp_path_factory):
    return str(write_pck(tmp_path_factory.mktemp("pck") / "angles.bpc", SEGMENTS))


@pytest.fixture
def handle(native, pck_path):
    h = native.open_pck_kernel(pck_path)
    yield h
    h.close()


# --- evaluation ------------------------------------------------------------

# (day, class ID, segment expected to answer)
SELECTION = [
    (3.0, MOON_PA, "A"),
    (1.5, MOON_PA, "A"),
    (10.0, MOON_PA, "A"),     # last instant of A
    (4.0, MOON_PA, "B"),      # B's first instant, inside A as well
    (5.3, MOON_PA, "B"),
    (6.0, MOON_PA, "B"),      # B's last instant
    (6.0000001, MOON_PA, "A"),
    (-3.0, MOON_PA, "D"),
    (0.25, MOON_PA, "D"),     # D overlaps the start of A
    (1.0, MOON_PA, "D"),
    (5.3, OTHER_FRAME, "C"),
    (-5.0, OTHER_FRAME, "C"),
    (20.0, OTHER_FRAME, "C"),
]


@pytest.mark.parametrize("day, class_id, segment", SELECTION)
def test_angles_follow_the_polynomials_of_the_latest_covering_segment(handle, day, class_id, segment):
    jd = J2000 + day
    angles = handle.euler_angles(jd, class_id)
    assert type(angles) is tuple and len(angles) == 3
    # The polynomials at the epoch the double jd really holds.
    expected = [p(jd - J2000) for p in ANGLES_BY_NAME[segment]]
    assert np.max(np.abs(np.array(angles) - expected)) < 1e-12
    matrix = handle.rotation_matrix(jd, class_id)
    a1, a2, a3 = expected
    assert np.max(np.abs(np.array(matrix) - rot_z(a3) @ rot_x(a2) @ rot_z(a1))) < 1e-12


def test_frame_defaults_to_31008(handle):
    day = 5.3
    assert handle.euler_angles(J2000 + day) == handle.euler_angles(J2000 + day, MOON_PA)
    assert handle.euler_angles(jd_tdb=J2000 + day, frame_class_id=OTHER_FRAME) == handle.euler_angles(
        J2000 + day, OTHER_FRAME)
    assert handle.rotation_matrix(J2000 + day) == handle.rotation_matrix(J2000 + day, MOON_PA)
    assert handle.coverage() == handle.coverage(MOON_PA)


def test_rotation_matches_the_toolkit_frame_transformation(handle, pck_path, tmp_path):
    frames = tmp_path / "frames.tf"
    frames.write_text(
        "\\begindata\n"
        "FRAME_TAVRIN_TEST_PA = 1431008\n"
        "FRAME_1431008_NAME = 'TAVRIN_TEST_PA'\n"
        "FRAME_1431008_CLASS = 2\n"
        f"FRAME_1431008_CLASS_ID = {MOON_PA}\n"
        "FRAME_1431008_CENTER = 301\n"
        "\\begintext\n")
    spiceypy.furnsh(pck_path)
    spiceypy.furnsh(str(frames))
    try:
        days = np.concatenate([np.linspace(-3.0, 10.0, 157), [1.0, 4.0, 6.0]])
        worst = 0.0
        for jd in J2000 + days:
            reference = np.array(spiceypy.pxform("J2000", "TAVRIN_TEST_PA", (jd - J2000) * DAY))
            ours = np.array(handle.rotation_matrix(jd))
            worst = max(worst, np.max(np.abs(ours - reference)))
            assert np.max(np.abs(ours @ ours.T - np.eye(3))) < 1e-12
            assert abs(np.linalg.det(ours) - 1.0) < 1e-12
    finally:
        spiceypy.unload(str(frames))
        spiceypy.unload(pck_path)
    assert worst < 1e-12


@pytest.mark.parametrize("angles, expected", [
    ((0.0, 0.0, 0.0), np.eye(3)),
    ((0.0, 0.0, math.pi / 2), rot_z(math.pi / 2)),
    ((math.pi / 2, 0.0, 0.0), rot_z(math.pi / 2)),
    ((0.0, math.pi / 2, 0.0), rot_x(math.pi / 2)),
    ((math.pi / 2, math.pi / 2, 0.0), rot_x(math.pi / 2) @ rot_z(math.pi / 2)),
])
def test_axis_order_of_the_rotation_for_constant_angles(native, tmp_path, angles, expected):
    constant = tuple(Polynomial([a]) for a in angles)
    path = write_pck(tmp_path / "constant.bpc", [("K", MOON_PA, 0.0, 1.0, 1, constant)], degree=0)
    h = native.open_pck_kernel(str(path))
    assert np.max(np.abs(np.array(h.rotation_matrix(J2000 + 0.5)) - expected)) < 1e-15
    assert h.euler_angles(J2000 + 0.5) == pytest.approx(angles, abs=1e-15)


def test_big_endian_copy_answers_identically(native, handle, pck_path, tmp_path):
    big = native.open_pck_kernel(str(daf_files.to_big_endian(pck_path, tmp_path / "big.bpc")))
    catalog = big.catalog()
    assert catalog["little_endian"] is False and catalog["locfmt"] == "BIG-IEEE"
    assert catalog["summaries"] == handle.catalog()["summaries"]
    for day, class_id, _ in SELECTION:
        assert big.euler_angles(J2000 + day, class_id) == handle.euler_angles(J2000 + day, class_id)


def test_catalog_holds_the_header_and_seven_number_descriptors(native, handle, pck_path):
    catalog = handle.catalog()
    assert list(catalog) == ["locidw", "locfmt", "nd", "ni", "little_endian", "summaries"]
    assert (catalog["locidw"], catalog["locfmt"], catalog["nd"], catalog["ni"], catalog["little_endian"]) == (
        "DAF/PCK", "LTL-IEEE", 2, 5, True)
    assert catalog["summaries"] == native.read_daf_catalog(pck_path)["summaries"]
    assert [s["name"] for s in catalog["summaries"]] == [b"A", b"B", b"C", b"D"]
    for summary, (_, class_id, first_day, intlen_days, count, _) in zip(catalog["summaries"], SEGMENTS):
        descriptor = summary["descriptor"]
        assert [type(v) for v in descriptor] == [float] * 2 + [int] * 5
        assert descriptor[:5] == (first_day * DAY, (first_day + count * intlen_days) * DAY, class_id, 1, 2)
        assert 1 <= descriptor[5] <= descriptor[6]


def test_coverage_spans_every_segment_of_the_frame(handle):
    assert handle.coverage() == (J2000 - 3.0, J2000 + 10.0)
    assert handle.coverage(OTHER_FRAME) == (J2000 - 5.0, J2000 + 20.0)
    start, end = handle.coverage()
    handle.euler_angles(start)
    handle.euler_angles(end)
    for outside in (math.nextafter(start, -math.inf), math.nextafter(end, math.inf)):
        with pytest.raises(IndexError, match="^PCK epoch is outside descriptor coverage$"):
            handle.euler_angles(outside)


@pytest.mark.parametrize("call", ["euler_angles", "rotation_matrix"])
@pytest.mark.parametrize("jd, class_id, error, message", [
    (math.nan, MOON_PA, ValueError, "PCK evaluation epoch must be finite JD TDB"),
    (math.inf, MOON_PA, ValueError, "PCK evaluation epoch must be finite JD TDB"),
    (-math.inf, 99, ValueError, "PCK evaluation epoch must be finite JD TDB"),
    (J2000 - 3.5, MOON_PA, IndexError, "PCK epoch is outside descriptor coverage"),
    (J2000 + 15.0, MOON_PA, IndexError, "PCK epoch is outside descriptor coverage"),
    (J2000 + 3.0, 31006 + 1, IndexError, "PCK epoch is outside descriptor coverage"),
])
def test_epoch_and_frame_refusals(handle, call, jd, class_id, error, message):
    with pytest.raises(error) as info:
        getattr(handle, call)(jd, class_id)
    assert str(info.value) == message
    assert handle.segment_cache_size() == 0


def test_coverage_of_an_absent_frame_is_a_value_error(handle):
    with pytest.raises(ValueError) as info:
        handle.coverage(12345)
    assert str(info.value) == "PCK frame class ID is not present in the kernel"


# --- cache, close and lifetime ------------------------------------------------

def test_cache_grows_once_per_distinct_segment_and_empties_at_close(handle):
    sizes = []
    for day, class_id in [(3.0, MOON_PA), (7.5, MOON_PA), (3.0, MOON_PA), (5.0, MOON_PA), (0.5, MOON_PA),
                          (5.0, OTHER_FRAME), (4.5, MOON_PA), (9.0, MOON_PA)]:
        handle.rotation_matrix(J2000 + day, class_id)
        sizes.append(handle.segment_cache_size())
    assert sizes == [1, 1, 1, 2, 3, 4, 4, 4]
    handle.close()
    assert handle.segment_cache_size() == 0


def test_closed_handle_refuses_evaluation_but_keeps_its_catalogue(handle):
    catalog, coverage = handle.catalog(), handle.coverage(OTHER_FRAME)
    handle.euler_angles(J2000 + 2.0)
    handle.close()
    handle.close()
    for call in (handle.euler_angles, handle.rotation_matrix):
        with pytest.raises(RuntimeError) as info:
            call(J2000 + 2.0)
        assert str(info.value) == "native PCK kernel handle is closed"
    assert handle.catalog() == catalog
    assert handle.coverage(OTHER_FRAME) == coverage
    assert handle.segment_cache_size() == 0


def test_file_is_released_at_close_and_with_the_last_reference(native, pck_path):
    assert descriptors_on(pck_path) == 0
    first = native.open_pck_kernel(pck_path)
    second = native.open_pck_kernel(pck_path)
    assert descriptors_on(pck_path) == 2
    first.close()
    assert descriptors_on(pck_path) == 1
    del second
    gc.collect()
    assert descriptors_on(pck_path) == 0


def test_handle_has_no_python_constructor(native):
    with pytest.raises(TypeError):
        native.NativePckKernelHandle()


def test_concurrent_callers_get_the_serial_answers(native, pck_path):
    epochs = [(J2000 + day, class_id) for day, class_id, _ in SELECTION] * 40
    expected = [native.open_pck_kernel(pck_path).rotation_matrix(jd, c) for jd, c in epochs]
    shared = native.open_pck_kernel(pck_path)
    results = [None] * 4
    errors = []

    def work(slot):
        try:
            results[slot] = [shared.rotation_matrix(jd, c) for jd, c in epochs]
        except Exception as exc:  # pragma: no cover - reported below
            errors.append(exc)

    threads = [threading.Thread(target=work, args=(k,)) for k in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert not errors
    assert all(r == expected for r in results)
    assert shared.segment_cache_size() == 4


def test_lock_policy(native, handle, tmp_path):
    # A cache miss reads a 50000-record payload and opening walks 5000 summary
    # records: long enough for the other thread to run if the lock is free.
    records = [[0.1, 0.0, 0.0, 0.2, 0.0, 0.0, 0.3, 1.0, 0.0]] * 50000
    big = write_crafted_pck(tmp_path / "big.bpc", [{"doubles": daf_files.chebyshev_array(records, intlen=60.0),
                                                     "end_et": 50000 * 60.0}])
    # Fresh handles, so that every call misses; several tries, so that a busy
    # machine that is slow to wake the other thread does not decide.
    fresh = iter([native.open_pck_kernel(big) for _ in range(16)])
    assert other_thread_runs_during(lambda: next(fresh).euler_angles(J2000), repeat=8)
    assert other_thread_runs_during(lambda: next(fresh).rotation_matrix(J2000), repeat=8)
    long_chain = write_crafted_pck(tmp_path / "chain.bpc", [GOOD], empty_summary_records=5000)
    assert native.open_pck_kernel(long_chain).euler_angles(J2000 + 1.0) == pytest.approx((0.11, 0.2, 1.3))
    assert other_thread_runs_during(lambda: native.open_pck_kernel(long_chain))
    assert not other_thread_runs_during(lambda: [(handle.coverage(), handle.catalog()) for _ in range(500)])


# --- crafted files ------------------------------------------------------------

VALID_ARRAY = daf_files.chebyshev_array([[0.1, 0.01, 0.0, 0.2, 0.0, 0.0, 0.3, 1.0, 0.0]], init=0.0, intlen=DAY)


def write_crafted_pck(path, segments, *, locidw=b"DAF/PCK ", nd=2, ni=5, empty_summary_records=0):
    """A DAF whose summaries sit in one summary record, optionally preceded in
    the chain by empty ones, with the arrays after the last name record.
    Segments are dicts: 'doubles' (the array, may be empty) and descriptor
    fields start_et, end_et, class_id, frame, data_type, start_i, end_i; the
    doubles and ints are padded with zeros or cut to ND and NI."""
    summary_record = 2 + 2 * empty_summary_records
    data, summaries = bytearray(), []
    address = summary_record * daf_files.RECORD // 8 + 1 + daf_files.RECORD // 8
    for seg in segments:
        values = list(seg.get("doubles", []))
        start, end = address, address + max(len(values), 1) - 1
        data += np.array(values, dtype="<f8").tobytes()
        address += len(values)
        doubles = (seg.get("start_et", 0.0), seg.get("end_et", DAY)) + (0.0,) * nd
        ints = (seg.get("class_id", MOON_PA), seg.get("frame", 1), seg.get("data_type", 2),
                seg.get("start_i", start), seg.get("end_i", end)) + (0,) * ni
        summaries.append((doubles[:nd], ints[:ni]))
    data += bytes(-len(data) % daf_files.RECORD)
    records = [daf_files.file_record(nd=nd, ni=ni, fward=2, bward=summary_record, free=address, locidw=locidw)]
    for k in range(empty_summary_records):
        records += [daf_files.summary_record([], nd=nd, ni=ni, next_record=4.0 + 2 * k),
                    daf_files.name_record([], nd=nd, ni=ni)]
    records += [daf_files.summary_record(summaries, nd=nd, ni=ni),
                daf_files.name_record([b"crafted"] * len(segments), nd=nd, ni=ni),
                bytes(data)]
    return str(daf_files.write_records(path, records))


GOOD = {"doubles": VALID_ARRAY}
CATALOG_MESSAGE = "PCK catalog requires a DAF/PCK ND=2 NI=5 kernel"
METADATA_MESSAGE = "PCK descriptor metadata is invalid"
TYPE_MESSAGE = "only PCK type 2 segments are supported"
FRAME_MESSAGE = "PCK segment inertial frame must be J2000 (frame 1)"


@pytest.mark.parametrize("header, segments, message", [
    ({"locidw": b"DAF/SPK "}, [GOOD], CATALOG_MESSAGE),
    ({"locidw": b"NAIF/DAF"}, [GOOD], CATALOG_MESSAGE),
    ({"locidw": b"DAF/PCKX"}, [GOOD], CATALOG_MESSAGE),
    ({"ni": 6}, [GOOD], CATALOG_MESSAGE),
    ({"nd": 3}, [GOOD], CATALOG_MESSAGE),
    ({"ni": 4}, [GOOD], CATALOG_MESSAGE),
    ({}, [], "PCK kernel contains no segments"),
    ({}, [{**GOOD, "data_type": 3}], TYPE_MESSAGE),
    ({}, [GOOD, {**GOOD, "frame": 17}], FRAME_MESSAGE),
    # Type before frame within a segment, and segments in file order.
    ({}, [{**GOOD, "data_type": 3, "frame": 17}], TYPE_MESSAGE),
    ({}, [{**GOOD, "frame": 17}, {**GOOD, "data_type": 3}], FRAME_MESSAGE),
    ({}, [{**GOOD, "start_et": DAY, "end_et": 0.0}], METADATA_MESSAGE),
    ({}, [{**GOOD, "start_et": math.nan}], METADATA_MESSAGE),
    ({}, [{**GOOD, "end_et": math.inf}], METADATA_MESSAGE),
    ({}, [{**GOOD, "start_i": 0}], METADATA_MESSAGE),
    ({}, [{**GOOD, "start_i": -5, "end_i": -1}], METADATA_MESSAGE),
    ({}, [{**GOOD, "start_i": 500, "end_i": 499}], METADATA_MESSAGE),
    # Every descriptor is checked before any data type or frame.
    ({}, [{**GOOD, "data_type": 3}, {**GOOD, "end_et": -1.0}], METADATA_MESSAGE),
])
def test_open_refusals(native, tmp_path, header, segments, message):
    path = write_crafted_pck(tmp_path / "crafted.bpc", segments, **header)
    with pytest.raises(RuntimeError) as info:
        native.open_pck_kernel(path)
    assert str(info.value) == message
    assert descriptors_on(path) == 0


def test_open_refuses_missing_files_non_daf_files_and_spk_kernels(native, tmp_path, de421_path):
    short = tmp_path / "short.bpc"
    short.write_bytes(b"DAF/PCK " + bytes(992))
    for path, message in [(tmp_path / "missing.bpc", "unable to open DAF file"),
                          (tmp_path, "unable to open DAF file"),
                          (short, "failed to read full DAF record"),
                          (de421_path, CATALOG_MESSAGE)]:
        with pytest.raises(RuntimeError) as info:
            native.open_pck_kernel(str(path))
        assert str(info.value) == message


def test_crafted_segment_evaluates_and_payload_failures_leave_the_cache_alone(native, tmp_path):
    path = write_crafted_pck(tmp_path / "payloads.bpc", [
        {**GOOD, "class_id": 1},
        {"class_id": 2, "start_i": 1, "end_i": 10**6},  # array past the end of the file
        {**GOOD, "class_id": 3, "doubles": VALID_ARRAY[:-1] + [0.0]},      # N stored as 0
    ])
    h = native.open_pck_kernel(path)
    for class_id, message in [(2, "failed to read SPK segment metadata"),
                              (3, "invalid SPK record sizing in segment payload")]:
        with pytest.raises(RuntimeError) as info:
            h.euler_angles(J2000 + 0.5, class_id)
        assert str(info.value) == message
        assert h.segment_cache_size() == 0
    # s = 0 at mid-record: the T0 coefficients; at the end the T1 terms add in.
    assert h.euler_angles(J2000 + 0.5, 1) == pytest.approx((0.1, 0.2, 0.3), abs=1e-15)
    assert h.euler_angles(J2000 + 1.0, 1) == pytest.approx((0.11, 0.2, 1.3), abs=1e-15)
    assert h.segment_cache_size() == 1


def test_overflowing_series_is_refused_as_non_finite_angles(native, tmp_path):
    array = daf_files.chebyshev_array([[1e308, 1e308, 0.0, 0.0, 0.0, 0.0]], init=0.0, intlen=DAY)
    h = native.open_pck_kernel(write_crafted_pck(tmp_path / "huge.bpc", [{"doubles": array}]))
    assert h.euler_angles(J2000)[0] == 0.0
    with pytest.raises(RuntimeError) as info:
        h.euler_angles(J2000 + 1.0)
    assert str(info.value) == "PCK type 2 evaluation produced non-finite Euler angles"
