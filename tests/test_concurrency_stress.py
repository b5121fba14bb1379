"""Many Python threads on shared native state at once.

Each scenario runs several threads against the same objects and process-wide
registrations while other threads replace or close what they use. Every
result must equal the one a sequential run gives (with either registration
where one is being replaced), or be the documented error; nothing may crash,
and every thread must finish (joins carry a timeout, so a deadlock fails the
test instead of hanging it).

Each scenario runs for TAVRIN_STRESS_SECONDS seconds (default 0.5, so the
whole file takes a few seconds in CI); set it higher for a long soak, e.g.
TAVRIN_STRESS_SECONDS=120 ./scripts/test -k test_concurrency_stress.
The ThreadSanitizer build (scripts/tsan) runs this file.
"""

import os
import threading
import time

import pytest
import spiceypy

from descriptors import open_descriptors
from tavrin_native import nutation_2000a_tables, register_nutation_tables
from tavrin_native.leap_seconds import load_leap_seconds

SECONDS = float(os.environ.get("TAVRIN_STRESS_SECONDS", "0.5"))
JOIN_GRACE = 120.0  # seconds a thread may need beyond the run time before it counts as stuck
WORKERS = 4


def hammer(workers, seconds=SECONDS):
    """Runs each callable of `workers` in its own thread, repeatedly, until
    `seconds` have passed; each receives the thread's iteration number. The
    first exception of any thread is re-raised here; a thread that does not
    finish in time fails the test."""
    deadline = [0.0]
    # The run time counts from the moment every thread is ready, and each
    # thread works at least once, however loaded the machine is.
    start = threading.Barrier(len(workers), action=lambda: deadline.__setitem__(0, time.monotonic() + seconds))
    errors = []
    iterations = [0] * len(workers)

    def run(index, work):
        try:
            start.wait(timeout=JOIN_GRACE)
            while not errors:
                work(iterations[index])
                iterations[index] += 1
                if time.monotonic() >= deadline[0]:
                    break
        except BaseException as error:  # noqa: BLE001 (reported below)
            errors.append(error)

    threads = [threading.Thread(target=run, args=(i, w), daemon=True) for i, w in enumerate(workers)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join(timeout=seconds + JOIN_GRACE)
    stuck = [t.name for t in threads if t.is_alive()]
    assert not stuck, f"threads did not finish (deadlock?): {stuck}"
    if errors:
        raise errors[0]
    assert all(iterations), "a worker never ran"
    return iterations


EPOCHS = [2451545.0 + 3652.5 * k + 0.37 * k for k in range(-20, 21)]


def scaled_tables(factor):
    """The package's tables with every amplitude multiplied by a power of two:
    the nutation they give is exactly `factor` times the package's."""
    longitude, obliquity, longitude_j0, obliquity_j0 = nutation_2000a_tables()

    def scale(rows):
        return [(s * factor, c * factor) + tuple(m) for s, c, *m in rows]

    return scale(longitude), scale(obliquity), longitude_j0, obliquity_j0


@pytest.fixture
def package_nutation():
    register_nutation_tables()
    yield
    register_nutation_tables()


def test_nutation_while_the_tables_are_re_registered(native, package_nutation):
    original = {jd: native.nutation_2000a(jd) for jd in EPOCHS}
    doubled_tables = scaled_tables(2.0)
    native.set_nutation_2000a_tables(*doubled_tables)
    doubled = {jd: native.nutation_2000a(jd) for jd in EPOCHS}
    assert all(doubled[jd] == (2 * original[jd][0], 2 * original[jd][1]) for jd in EPOCHS)
    plain_tables = nutation_2000a_tables()

    def evaluate(i):
        jd = EPOCHS[i % len(EPOCHS)]
        assert native.nutation_2000a(jd) in (original[jd], doubled[jd])

    def register(i):
        native.set_nutation_2000a_tables(*(doubled_tables if i % 2 else plain_tables))

    def refuse(i):
        # A refused registration changes nothing.
        with pytest.raises(ValueError, match="^longitude nutation table is empty$"):
            native.set_nutation_2000a_tables([], [[0.0, 1.0, 1]], 0, 0)

    hammer([evaluate] * WORKERS + [register, refuse])

    # Once the plain tables are back, every thread's memo is stale: each
    # thread sees the plain values again, also for epochs it memoised while
    # the doubled tables were in force.
    native.set_nutation_2000a_tables(*doubled_tables)
    barrier = threading.Barrier(WORKERS + 1)
    seen = []

    def reader():
        for jd in EPOCHS[:8]:
            native.nutation_2000a(jd)
        barrier.wait(timeout=JOIN_GRACE)  # memos filled under the doubled tables
        barrier.wait(timeout=JOIN_GRACE)  # plain tables registered
        seen.append([native.nutation_2000a(jd) for jd in EPOCHS[:8]])

    threads = [threading.Thread(target=reader, daemon=True) for _ in range(WORKERS)]
    for thread in threads:
        thread.start()
    barrier.wait(timeout=JOIN_GRACE)
    native.set_nutation_2000a_tables(*plain_tables)
    barrier.wait(timeout=JOIN_GRACE)
    for thread in threads:
        thread.join(timeout=JOIN_GRACE)
    assert not any(t.is_alive() for t in threads)
    assert seen == [[original[jd] for jd in EPOCHS[:8]]] * WORKERS


def test_shared_epoch_cache_under_re_registration(testing):
    # The testing module's probe drives the native NutationEpochCache with the
    # interpreter lock released, over that module's own registration.
    longitude, obliquity, longitude_j0, obliquity_j0 = nutation_2000a_tables()
    plain = ([list(r) for r in longitude], [list(r) for r in obliquity], longitude_j0, obliquity_j0)
    doubled = tuple([list(r) for r in rows] for rows in scaled_tables(2.0)[:2]) + (longitude_j0, obliquity_j0)
    testing.set_nutation_tables(*plain)
    reference = testing.EpochCacheProbe()
    expected = {jd: reference.lookup(jd) for jd in EPOCHS}

    cache = testing.EpochCacheProbe()
    observed = [dict() for _ in range(WORKERS)]

    def lookup(worker):
        def work(i):
            jd = EPOCHS[(i * (worker + 3)) % len(EPOCHS)]
            value = cache.lookup(jd)
            # An epoch's entry never changes once stored, whichever tables
            # computed it.
            assert observed[worker].setdefault(jd, value) == value
            assert value in (expected[jd], (2 * expected[jd][0], 2 * expected[jd][1]))
        return work

    def register(i):
        testing.set_nutation_tables(*(doubled if i % 2 else plain))

    try:
        hammer([lookup(w) for w in range(WORKERS)] + [register])
    finally:
        testing.set_nutation_tables(*plain)
    for jd in EPOCHS:
        values = {seen[jd] for seen in observed if jd in seen}
        assert len(values) <= 1, f"threads saw different entries for {jd}"
    assert cache.size() == len(set().union(*observed))


def lsk_text(first_offset):
    return (
        "\\begindata\n"
        "DELTET/DELTA_T_A = 32.184\n"
        "DELTET/K = 1.657D-3\n"
        "DELTET/EB = 1.671D-2\n"
        "DELTET/M = ( 6.239996D0 1.99096871D-7 )\n"
        "DELTET/DELTA_AT = (\n"
        f"  {first_offset}, @1972-JAN-1\n"
        "  37, @2017-JAN-1 )\n"
    )


def test_leap_seconds_reloaded_while_converting(native, tmp_path):
    UTC = [2441317.5, 2451545.0, 2457754.5, 2460000.25]
    load_leap_seconds()
    package = native.jd_utc_to_et_seconds_past_j2000(2451545.0)
    kernels = []
    for offset in (10, 20):
        path = tmp_path / f"k{offset}.tls"
        path.write_text(lsk_text(offset))
        native.load_naif_lsk(str(path))
        kernels.append((str(path), {jd: native.jd_utc_to_et_seconds_past_j2000(jd) for jd in UTC}))
    bad = tmp_path / "bad.tls"
    bad.write_text("DELTET/DELTA_AT = (\n  10 @1972-JAN-1 )\n")
    assert kernels[0][1][2451545.0] != kernels[1][1][2451545.0]

    def convert(i):
        jd = UTC[i % len(UTC)]
        assert native.jd_utc_to_et_seconds_past_j2000(jd) in (kernels[0][1][jd], kernels[1][1][jd])

    def load(i):
        native.load_naif_lsk(kernels[i % 2][0])

    def fail_to_load(i):
        with pytest.raises(RuntimeError, match="^Malformed DELTET/DELTA_AT row in LSK"):
            native.load_naif_lsk(str(bad))

    try:
        hammer([convert] * WORKERS + [load, fail_to_load])
    finally:
        load_leap_seconds()
    assert native.jd_utc_to_et_seconds_past_j2000(2451545.0) == package


def test_bulk_conversions_on_shared_inputs(native):
    count = 2000
    x = [1.0 + 0.001 * i for i in range(count)]
    y = [-0.5 + 0.0007 * i for i in range(count)]
    z = [0.25 - 0.0003 * i for i in range(count)]
    longitudes = [-720.0 + 0.73 * i for i in range(count)]
    calls = [
        lambda: native.normalize_vectors_bulk(x, y, z),
        lambda: native.dot_product_bulk(x, y, z, native.Vec3(0.3, -0.2, 0.9)),
        lambda: native.cross_product_bulk(x, y, z, native.Vec3(0.3, -0.2, 0.9)),
        lambda: native.project_onto_plane_bulk(x, y, z, native.Vec3(0.0, 0.0, 1.0)),
        lambda: native.cartesian_to_spherical_bulk(x, y, z),
        lambda: native.spherical_to_cartesian_bulk(longitudes, z, x),
        lambda: native.normalize_longitude_bulk(longitudes),
    ]
    expected = [call() for call in calls]

    def work(offset):
        def run(i):
            k = (i + offset) % len(calls)
            assert calls[k]() == expected[k]
        return run

    hammer([work(w) for w in range(WORKERS + 2)])


def test_kernel_files_read_from_many_threads(native, de421_path, tmp_path):
    catalog = native.read_daf_catalog(de421_path)
    small = [s["descriptor"] for s in catalog["summaries"] if s["descriptor"][7] - s["descriptor"][6] < 100]
    assert small
    payloads = {d: native.read_spk_chebyshev_segment_payload(de421_path, d[6], d[7], True, d[5]) for d in small}
    truncated = tmp_path / "truncated.bsp"
    truncated.write_bytes(open(de421_path, "rb").read(3000))
    records = [list(r) for r in payloads[small[0]]["coefficients"]]
    bulk_expected = native.spk_chebyshev_series_bulk_evaluate(records, [0] * 64, [k / 32 - 1 for k in range(64)],
                                                              [1.0] * 64, True)

    def read_catalogue(i):
        assert native.read_daf_catalog(de421_path) == catalog

    def read_payload(i):
        d = small[i % len(small)]
        assert native.read_spk_chebyshev_segment_payload(de421_path, d[6], d[7], True, d[5]) == payloads[d]

    def read_truncated(i):
        with pytest.raises(RuntimeError, match="^failed to read full DAF record$"):
            native.read_daf_catalog(str(truncated))

    def evaluate_bulk(i):
        assert native.spk_chebyshev_series_bulk_evaluate(records, [0] * 64, [k / 32 - 1 for k in range(64)],
                                                         [1.0] * 64, True) == bulk_expected

    hammer([read_catalogue, read_payload, read_payload, read_truncated, evaluate_bulk])


# --- SPK kernel handle and the evaluators it serves ---------------------------

CLOSED = "native SPK kernel handle is closed"


def de421_requests(native, path):
    """(start_i, end_i, data_type, jd) over every DE421 segment, and the
    state each gives, from a handle of its own used by one thread."""
    reference = native.open_spk_kernel(path)
    requests = []
    for k, summary in enumerate(reference.catalog()["summaries"]):
        start_et, end_et, _target, _center, _frame, data_type, start_i, end_i = summary["descriptor"]
        for j in range(6):
            jd = 2451545.0 + (start_et + (end_et - start_et) * (j + 0.5 + 0.01 * k) / 6) / 86400.0
            requests.append((start_i, end_i, data_type, jd))
    expected = {r: reference.segment_position_and_velocity(*r) for r in requests}
    # Every segment at the first request's epoch, for batches of specs.
    for segment in {r[:3] for r in requests}:
        expected[segment + (requests[0][3],)] = reference.segment_position_and_velocity(*segment, requests[0][3])
    reference.close()
    return requests, expected


@pytest.fixture
def cache_of_two(monkeypatch):
    monkeypatch.setenv("TAVRIN_NATIVE_SEGMENT_CACHE_MAX", "2")


def handle_workers(handle, requests, expected, on_closed=None):
    """Workers that use every position method of one handle; a worker that
    meets the closed handle calls `on_closed` (the closed error is refused
    when none is given)."""
    segments = sorted({r[:3] for r in requests})
    epoch = requests[0][3]

    def guarded(work):
        def run(i):
            try:
                work(i)
            except RuntimeError as error:
                if on_closed is None or str(error) != CLOSED:
                    raise
                on_closed()
        return run

    def position_and_velocity(i):
        r = requests[(7 * i) % len(requests)]
        assert handle.segment_position_and_velocity(*r) == expected[r]

    def position(i):
        r = requests[(11 * i + 3) % len(requests)]
        assert handle.segment_position(*r) == expected[r][0]

    def batch_requests(i):
        chosen = [requests[(i + 13 * k) % len(requests)] for k in range(8)]
        # Four- and five-element requests mixed.
        parts = [r + (0.0,) if k % 2 else r for k, r in enumerate(chosen)]
        assert handle.batch_segment_position_requests(parts) == [expected[r][0] for r in chosen]

    def batch_specs(i):
        specs = [segments[(i + k) % len(segments)] for k in range(4)]
        states = handle.batch_segment_position_and_velocity(specs, epoch)
        assert states == [expected[s + (epoch,)] for s in specs]

    def evaluator(i):
        r = requests[(5 * i + 1) % len(requests)]
        segment = handle.load_segment_evaluator(*r[:3])
        position_, velocity = expected[r]
        assert segment.position_and_velocity(r[3]) == expected[r]
        assert segment.evaluate(r[3]) == position_ + velocity

    def bounded(i):
        assert handle.segment_cache_size() <= 2

    return [guarded(w) for w in (position_and_velocity, position, batch_requests, batch_specs, evaluator, bounded)]


def test_one_handle_shared_while_its_cache_evicts(native, de421_path, cache_of_two):
    requests, expected = de421_requests(native, de421_path)
    handle = native.open_spk_kernel(de421_path)
    assert handle.segment_cache_limit() == 2

    def missing(i):
        with pytest.raises(ValueError, match="^SPK segment payload has no matching descriptor coverage$"):
            handle.segment_position(1, 2, 2, 2451545.0)

    hammer(handle_workers(handle, requests, expected) + [missing])
    assert handle.segment_cache_size() <= 2


def test_close_while_the_handle_is_in_use(native, de421_path, cache_of_two):
    requests, expected = de421_requests(native, de421_path)
    handle = native.open_spk_kernel(de421_path)
    catalog = handle.catalog()
    # Evaluators handed out before the close keep working after it.
    held = {r: handle.load_segment_evaluator(*r[:3]) for r in requests[::6]}
    closed_at = time.monotonic() + SECONDS / 2
    closed_errors = threading.local()

    def note_closed():
        closed_errors.count = getattr(closed_errors, "count", 0) + 1

    def closer(i):
        if time.monotonic() >= closed_at:
            handle.close()

    def after_close(work):
        # Once a thread has met the closed handle, every later call fails.
        def run(i):
            before = getattr(closed_errors, "count", 0)
            work(i)
            if before:
                assert closed_errors.count > before
        return run

    def held_evaluators(i):
        r = list(held)[i % len(held)]
        assert held[r].position_and_velocity(r[3]) == expected[r]

    workers = handle_workers(handle, requests, expected, on_closed=note_closed)
    hammer([after_close(w) for w in workers[:5]] + [closer, closer, held_evaluators])
    handle.close()
    assert handle.segment_cache_size() == 0
    assert handle.catalog() == catalog
    with pytest.raises(RuntimeError, match=f"^{CLOSED}$"):
        handle.segment_position(*requests[0])
    for r, segment in held.items():
        assert segment.position_and_velocity(r[3]) == expected[r]


def test_handles_dropped_while_in_use_release_their_files(native, de421_path):
    requests, expected = de421_requests(native, de421_path)
    descriptors = open_descriptors()
    current = [native.open_spk_kernel(de421_path)]

    def reopen(i):
        # The replaced handle is dropped without close, possibly while
        # another thread is still inside one of its methods.
        current[0] = native.open_spk_kernel(de421_path)

    def use(i):
        r = requests[(3 * i) % len(requests)]
        assert current[0].segment_position_and_velocity(*r) == expected[r]

    hammer([reopen] + [use] * WORKERS)
    del current[0]
    assert open_descriptors() == descriptors


def test_shared_evaluators_and_composites(native, de421_path):
    handle = native.open_spk_kernel(de421_path)
    summaries = {s["descriptor"][2]: s["descriptor"] for s in handle.catalog()["summaries"]}

    def segment(target):
        d = summaries[target]
        return handle.load_segment_evaluator(d[6], d[7], d[5])

    earth_moon_barycentre, moon, earth = segment(3), segment(301), segment(399)
    geocentric_moon = native.RelativeEvaluator(moon, earth)
    barycentric_moon = native.SumEvaluator(earth_moon_barycentre, moon)
    evaluators = [earth_moon_barycentre, moon, earth, geocentric_moon, barycentric_moon,
                  native.NegateEvaluator(geocentric_moon), native.TtToTdbEvaluator(geocentric_moon)]
    epochs = [2451545.0 + 17.3 * k for k in range(-40, 40)]
    expected = [[e.evaluate(t) for t in epochs] for e in evaluators]
    batches = [e.evaluate_batch(epochs) for e in evaluators]
    assert batches == expected

    def single(offset):
        # Neighbouring threads ask the same objects for different epochs, so
        # each one-entry cache keeps changing hands.
        def run(i):
            k = (i * 7 + offset) % len(evaluators)
            j = (i * 13 + offset) % len(epochs)
            assert evaluators[k].evaluate(epochs[j]) == expected[k][j]
        return run

    def batch(i):
        k = i % len(evaluators)
        assert evaluators[k].evaluate_batch(epochs[i % 5::5]) == expected[k][i % 5::5]

    hammer([single(w) for w in range(WORKERS)] + [batch])
    handle.close()


# --- PCK kernel handle ---------------------------------------------------------

PCK_CLOSED = "native PCK kernel handle is closed"


def write_small_pck(path):
    """Two frames; the later 31008 segment overlaps the first one."""
    handle = spiceypy.pckopn(str(path), "tavrin stress", 0)
    for frame, first_day, records, scale in ((31008, 0.0, 10, 1.0), (31006, 0.0, 4, -0.5), (31008, 4.0, 4, 2.0)):
        coefficients = [scale * c for c in (0.3, 0.01, -0.002, 0.4, -0.003, 0.0001, 1.7, 3.1, 0.02)] * records
        spiceypy.pckw02(handle, frame, "J2000", first_day * 86400.0, (first_day + records) * 86400.0, "angles",
                        86400.0, records, 2, coefficients, first_day * 86400.0)
    spiceypy.pckcls(handle)
    return str(path)


def test_pck_handle_shared_and_closed_in_use(native, tmp_path):
    path = write_small_pck(tmp_path / "small.bpc")
    queries = [(2451545.0 + 0.23 * k, frame) for k in range(44) for frame in (31008, 31006)]
    reference = native.open_pck_kernel(path)
    expected = {}
    for query in queries:
        try:
            expected[query] = (reference.euler_angles(*query), reference.rotation_matrix(*query))
        except IndexError:
            expected[query] = None  # outside every segment of that frame
    coverage = {frame: reference.coverage(frame) for frame in (31008, 31006)}
    segment_count = reference.segment_cache_size()
    reference.close()
    assert segment_count == 3 and sum(v is None for v in expected.values()) > 0

    handle = native.open_pck_kernel(path)
    closed_at = time.monotonic() + SECONDS / 2
    closing = threading.Event()  # set before close() is called
    closed = threading.Event()  # set after it returned

    def evaluate(offset):
        def run(i):
            query = queries[(i * 5 + offset) % len(queries)]
            was_closed = closed.is_set()
            try:
                answer = (handle.euler_angles(*query), handle.rotation_matrix(*query))
            except IndexError:
                answer = None
            except RuntimeError as error:
                assert str(error) == PCK_CLOSED and closing.is_set()
                return
            assert answer == expected[query]
            # An epoch outside the frame's segments is refused before the
            # handle's state is looked at, so only answers prove it open.
            assert answer is None or not was_closed, "a closed handle answered"
        return run

    def covered(i):
        frame = (31008, 31006)[i % 2]
        assert handle.coverage(frame) == coverage[frame]
        assert handle.segment_cache_size() <= segment_count

    def closer(i):
        if time.monotonic() >= closed_at:
            closing.set()
            handle.close()
            closed.set()

    hammer([evaluate(w) for w in range(WORKERS)] + [covered, closer])
    handle.close()
    assert handle.segment_cache_size() == 0
    assert handle.coverage(31006) == coverage[31006]


# --- searches, visibility and the limb on shared objects -----------------------

def test_searches_share_evaluators_caches_and_pools(native, package_nutation):
    """The lock-released searches share evaluators, one nutation cache, one
    search pool and one point cloud across threads; each call answers as it
    does alone."""
    import math

    from tavrin_native import Ephemeris, star_named

    ephemeris = Ephemeris()
    moon, earth = ephemeris.barycentric("Moon"), ephemeris.barycentric("Earth")
    geocentric_sun, geocentric_moon = ephemeris.geocentric("Sun"), ephemeris.geocentric("Moon")
    sirius = star_named("Sirius").evaluator()
    start = 2460676.5  # 2025-01-01
    cache = native.NutationEpochCache()
    pool = native.SearchPool()
    pool.add_ingress_task(moon, earth)
    pool.add_station_task(ephemeris.barycentric("Mercury"), earth)
    points = [(1737.4 + math.sin(7 * k), math.cos(k) * 1737.4, math.sin(k) * 1737.4) for k in range(2000)]
    cloud = native.LolaPointCloud(*map(list, zip(*points)))
    axes = (native.Vec3(1, 0, 0), native.Vec3(0, 1, 0), native.Vec3(0, 0, 1))

    def limb():
        found = cloud.filter_by_visibility(native.Vec3(384400.0, 0.0, 0.0)).project_max_radius_per_pa_bin(
            *axes, 0.0, 360.0, 1.0)
        return found.bin_indices, found.radii_km, found.point_indices

    calls = {
        "ingresses": lambda: native.find_ingresses(moon, earth, start, start + 30.0, 0.5),
        "pool": lambda: [(r.jd, r.type) for r in pool.run(start, start + 120.0, 0.5)],
        "eclipses": lambda: [e.t_mid for e in native.find_lunar_eclipses(
            geocentric_sun, geocentric_moon, start, start + 400.0, 696000.0, 1737.4, 6378.137, 1.0)],
        "heliacal": lambda: native.search_heliacal_rising(
            sirius, geocentric_sun, start + 200.0, 30.04, 31.24, 11.0, 20, 69.184, earth,
            nutation_cache=cache).jd_ut,
        "limb": limb,
    }
    expected = {name: call() for name, call in calls.items()}
    assert len(expected["eclipses"]) == 2 and expected["pool"] and expected["limb"][0]

    def worker(offset):
        names = sorted(calls)

        def run(i):
            name = names[(i + offset) % len(names)]
            assert calls[name]() == expected[name], name
        return run

    hammer([worker(w) for w in range(WORKERS)])
    ephemeris.close()
