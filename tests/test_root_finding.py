"""Root finders, scan drivers and light time, on Python callables and native closures."""

import gc
import math
import signal
import sys

import numpy as np
import pytest
from lock_release import other_thread_runs_during

GOLDEN = (3.0 - math.sqrt(5.0)) / 2.0
LIGHT_DAY_PER_AU = 0.005775518331436996


class Counting:
    """A callable that records every abscissa it is evaluated at."""

    def __init__(self, f):
        self.f = f
        self.calls = []

    def __call__(self, x):
        self.calls.append(x)
        return self.f(x)


def cubic(x):
    return x * x * x - 2.0 * x - 5.0


CUBIC_ROOT = 2.0945514815423265


# ---------------------------------------------------------------- solvers


@pytest.mark.parametrize(
    "call, expected, tolerance",
    [
        (lambda n: n.brent_root(lambda x: x * x - 2.0, 0.0, 2.0), math.sqrt(2.0), 1e-12),
        (lambda n: n.brent_root(cubic, 3.0, 2.0), CUBIC_ROOT, 1e-12),
        (lambda n: n.brent_root(math.cos, 1.0, 2.0, 1e-6), math.pi / 2, 1e-6),
        (lambda n: n.newton_safe(cubic, lambda x: 3.0 * x * x - 2.0, 2.0, 3.0), CUBIC_ROOT, 1e-12),
        (lambda n: n.newton_safe(lambda x: math.exp(x) - 3.0, math.exp, -4.0, 4.0), math.log(3.0), 1e-12),
        (lambda n: n.brent_minimize(lambda x: (x - 1.25) ** 2 + 3.0, -2.0, 4.0), 1.25, 1e-7),
        (lambda n: n.brent_minimize(math.cos, 2.0, 4.5), math.pi, 1e-7),
    ],
)
def test_solvers_find_known_roots_and_minima(native, call, expected, tolerance):
    assert call(native) == pytest.approx(expected, abs=tolerance)


def test_brent_root_edge_cases(native):
    # f(a) == 0: after the swap a is the best estimate and the loop stops at once.
    f = Counting(lambda x: x)
    assert native.brent_root(f, 0.0, 1.0) == 0.0
    assert len(f.calls) == 2
    # No iterations: the end with the smaller |f|, b on a tie.
    for a, b, root, expected in [(0.0, 1.0, 0.3, 0.0), (0.0, 1.0, 0.7, 1.0), (0.0, 1.0, 0.5, 1.0)]:
        for max_iter in (0, -3):
            f = Counting(lambda x, r=root: x - r)
            assert native.brent_root(f, a, b, max_iter=max_iter) == expected
            assert len(f.calls) == 2
    # tol = 0 never meets the stop tests: every iteration runs.
    f = Counting(lambda x: x * x - 2.0)
    assert native.brent_root(f, 0.0, 2.0, tol=0.0, max_iter=37) == pytest.approx(math.sqrt(2.0), abs=1e-15)
    assert len(f.calls) == 2 + 37
    # A NaN product passes the bracket test.
    native.brent_root(lambda x: math.nan if x == 0.0 else x - 0.5, 0.0, 1.0, max_iter=5)
    f = Counting(lambda x: x * x + 1.0)
    with pytest.raises(RuntimeError, match=r"^brent_root: root not bracketed$"):
        native.brent_root(f, -1.0, 1.0)
    assert len(f.calls) == 2


def test_brent_minimize_edge_cases(native):
    for a, b, max_iter in [(0.0, 3.0, 0), (0.0, 3.0, -1), (3.0, 0.0, 100)]:
        f = Counting(lambda x: (x - 1.0) ** 2)
        assert native.brent_minimize(f, a, b, max_iter=max_iter) == a + GOLDEN * (b - a)
        assert len(f.calls) == 1
    f = Counting(lambda x: abs(x - 0.3))
    native.brent_minimize(f, 0.0, 1.0, max_iter=12)
    assert len(f.calls) <= 1 + 12


def test_newton_safe_edge_cases(native):
    df = Counting(lambda x: 1.0)
    # Early exits come before the bracket test, in the order a, b, midpoint.
    for f, expected in [(lambda x: x, 0.0), (lambda x: x - 2.0, 2.0), (lambda x: x - 1.0, 1.0),
                        (lambda x: (x - 1.0) ** 2, 1.0)]:
        counted = Counting(f)
        assert native.newton_safe(counted, df, 0.0, 2.0) == expected
        assert counted.calls == [0.0, 2.0, 1.0]
    assert df.calls == []
    with pytest.raises(RuntimeError, match=r"^newton_safe: root not bracketed$"):
        native.newton_safe(lambda x: x * x + 1.0, df, -1.0, 2.0)
    # A step function with zero slope: every iteration bisects, the bracket
    # stays wider than tol, and the last estimate comes back after max_iter.
    f = Counting(lambda x: -1.0 if x < 0.3 else 1.0)
    df = Counting(lambda x: 0.0)
    x = native.newton_safe(f, df, 0.0, 1.0, max_iter=5)
    assert len(f.calls) == 3 + 2 * 5 and len(df.calls) == 5
    assert abs(x - 0.3) < 1.0 / 2**5


# ---------------------------------------------------------------- scans


def test_find_roots_scans_and_refines(native):
    roots = native.find_roots(math.sin, 0.1, 10.0, 0.5)
    assert roots == pytest.approx([math.pi, 2 * math.pi, 3 * math.pi], abs=1e-12)
    # No sign change: one evaluation at a, then one per step; the last step is
    # shortened to end exactly at b.
    f = Counting(lambda x: 1.0 + x)
    assert native.find_roots(f, 0.0, 1.0, 0.3) == []
    assert f.calls == [0.0, 0.3, 0.6, 0.8999999999999999, 1.0]
    # A zero exactly on an interior sample is reported by both steps around it.
    assert native.find_roots(lambda x: x - 1.0, 0.0, 2.0, 0.5) == [1.0, 1.0]
    # A NaN product is not a bracket.
    assert native.find_roots(lambda x: math.nan if 0.4 < x < 0.6 else x - 0.5, 0.0, 1.0, 0.25) == []
    # Over an empty range only f(a) is evaluated.
    for b in (1.0, 0.5):
        f = Counting(lambda x: x - 0.7)
        assert native.find_roots(f, 1.0, b, 0.1) == []
        assert f.calls == [1.0]
    # An infinite step is one step over [a, b].
    assert native.find_roots(lambda x: x - 0.25, 0.0, 1.0, math.inf) == [0.25]


def test_find_extrema_scans_and_refines(native):
    extrema = native.find_extrema(lambda x: -((x - 0.5) ** 2), 0.0, 1.0, 0.1)
    assert len(extrema) == 1 and abs(extrema[0] - 0.5) < 1e-8
    extrema = native.find_extrema(math.cos, 0.0, 20.0, 0.7)
    assert extrema == pytest.approx([k * math.pi for k in range(1, 7)], abs=1e-7)
    # Fewer than three samples fit: nothing is evaluated.
    f = Counting(math.cos)
    assert native.find_extrema(f, 0.0, 1.0, 0.6) == []
    assert f.calls == []
    # Flat triples are ignored: a plateau has no extremum. Samples accumulate
    # by repeated addition of dt.
    f = Counting(lambda x: 1.0)
    assert native.find_extrema(f, 0.0, 1.0, 0.25) == []
    assert f.calls == [0.0, 0.25, 0.5, 0.75, 1.0]
    assert native.find_extrema(lambda x: min(x, 0.45), 0.0, 1.0, 0.1) == []


BAD_STEP = "scan step dt must be positive and large enough to advance the scan from a to b"


@pytest.mark.parametrize("name", ["find_roots", "find_extrema"])
@pytest.mark.parametrize(
    "a, b, dt",
    [
        (0.0, 1.0, 0.0),
        (0.0, 1.0, -0.1),
        (0.0, 1.0, math.nan),
        (0.0, 1.0, -math.inf),
        (1.0, 0.0, 0.0),  # the step is checked even when the range is empty
        (0.0, 1.0, 5e-324),
        (1e6, 1e6 + 1.0, 1e-11),  # below the spacing of doubles near 1e6
        (-1e6, 0.0, 1e-11),
        (1.0, 1.0 + 2**-49, 2**-53),
        (-math.inf, 0.0, 1.0),
        (0.0, math.inf, 1.0),
    ],
)
def test_scan_rejects_steps_that_cannot_advance(native, name, a, b, dt):
    f = Counting(math.sin)
    with pytest.raises(ValueError) as excinfo:
        getattr(native, name)(f, a, b, dt)
    assert str(excinfo.value) == f"{name}: {BAD_STEP}"
    assert f.calls == []


def test_scan_accepts_the_smallest_advancing_step(native):
    # dt equal to the spacing of doubles at the bound of largest magnitude.
    ulp = 2**-52
    f = Counting(lambda x: 1.0)
    native.find_roots(f, 1.0, 1.0 + 8 * ulp, ulp)
    assert f.calls == [1.0 + k * ulp for k in range(9)]
    f = Counting(lambda x: 1.0)
    native.find_extrema(f, -1.0 - 8 * ulp, -1.0, ulp)
    assert len(f.calls) == 9


def test_long_scan_over_a_builtin_stops_on_a_signal(native):
    # math.sin never enters the interpreter loop; the callback handles pending
    # signals itself. The scan below would take days.
    def interrupt(signum, frame):
        raise Boom("interrupted")

    previous = signal.signal(signal.SIGALRM, interrupt)
    try:
        signal.setitimer(signal.ITIMER_REAL, 0.05)
        with pytest.raises(Boom, match="interrupted"):
            native.find_roots(math.sin, 0.0, 1e12, 1e-3)
    finally:
        signal.setitimer(signal.ITIMER_REAL, 0)
        signal.signal(signal.SIGALRM, previous)


# ---------------------------------------------------------------- light time


def test_solve_light_time_matches_a_direct_fixed_point(native):
    def position(t):
        return (1.2 + 0.01 * math.sin(t), -0.4 + 0.02 * t, 0.3 - 0.001 * t * t)

    observer = (0.1, -0.2, 0.05)
    t_obs = 3.5

    def direct(initial_tau, tol, max_iter):
        tau = initial_tau
        for _ in range(max_iter):
            p = position(t_obs - tau)
            dx, dy, dz = (p[0] - observer[0], p[1] - observer[1], p[2] - observer[2])
            tau_new = math.sqrt(dx * dx + dy * dy + dz * dz) * LIGHT_DAY_PER_AU
            if abs(tau_new - tau) < tol:
                return tau_new
            tau = tau_new
        return tau

    target = Counting(lambda t: native.Vec3(*position(t)))
    for initial_tau, tol, max_iter in [(0.0, 1e-12, 10), (0.01, 1e-15, 3), (0.0, 0.0, 6), (0.5, 1e-12, 0)]:
        got = native.solve_light_time(target, native.Vec3(*observer), t_obs, initial_tau, tol, max_iter)
        assert got == direct(initial_tau, tol, max_iter)
    tau = native.solve_light_time(target, native.Vec3(*observer), t_obs)
    p = np.array(position(t_obs - tau))
    assert tau == pytest.approx(np.linalg.norm(p - observer) * LIGHT_DAY_PER_AU, abs=1e-15)


def test_solve_light_time_edge_cases(native):
    target = Counting(lambda t: native.Vec3(1.0, 0.0, 0.0))
    assert native.solve_light_time(target, native.Vec3(0.0, 0.0, 0.0), 100.0) == LIGHT_DAY_PER_AU
    assert len(target.calls) == 2
    target = Counting(lambda t: native.Vec3(1.0, 0.0, 0.0))
    assert native.solve_light_time(target, native.Vec3(0.0, 0.0, 0.0), 100.0, 0.25, max_iter=0) == 0.25
    assert target.calls == []


# ---------------------------------------------------------------- callbacks


def test_python_and_native_closures_give_identical_results(native, testing):
    native_results = testing.native_closure_solutions()
    python_results = {
        "brent_root": native.brent_root(cubic, 2.0, 3.0),
        "brent_minimize": native.brent_minimize(math.cos, 2.0, 4.5),
        "newton_safe": native.newton_safe(cubic, lambda x: 3.0 * x * x - 2.0, 2.0, 3.0),
        "find_roots": native.find_roots(math.cos, 0.0, 20.0, 0.7),
        "find_extrema": native.find_extrema(math.cos, 0.0, 20.0, 0.7),
        "solve_light_time": native.solve_light_time(
            lambda t: native.Vec3(1.0 + 0.001 * t, 0.5, -0.25), native.Vec3(0.0, 0.0, 0.0), 100.0),
    }
    assert python_results == native_results
    assert len(native_results["find_roots"]) == 6
    roots, evaluations = testing.find_roots_native_sine(0.1, 10.0, 0.5)
    assert roots == native.find_roots(math.sin, 0.1, 10.0, 0.5)
    assert (roots, evaluations) == testing.find_roots_native_sine(0.1, 10.0, 0.5, type_erased=True)


class Boom(Exception):
    pass


class FailsPastSeven:
    """sin(x), raising Boom beyond x = 7 (after the scans have found roots)."""

    def __init__(self):
        self.raised = []

    def __call__(self, x):
        if x > 7.0:
            self.raised.append(Boom(x))
            raise self.raised[-1]
        return math.sin(x)


# Each call evaluates its callable beyond 7.
SOLVER_CALLS = [
    lambda n, f: n.brent_root(f, 0.0, 10.0),
    lambda n, f: n.brent_minimize(f, 6.5, 10.0),
    lambda n, f: n.newton_safe(f, f, 0.0, 10.0),
    lambda n, f: n.newton_safe(lambda x: x - 9.0, f, 0.0, 10.0),
    lambda n, f: n.find_roots(f, 0.1, 10.0, 0.5),
    lambda n, f: n.find_extrema(f, 0.1, 10.0, 0.5),
]


def test_exception_in_callable_reaches_the_caller_unchanged(native):
    for call in SOLVER_CALLS:
        f = FailsPastSeven()
        with pytest.raises(Boom) as excinfo:
            call(native, f)
        assert excinfo.value is f.raised[-1]
    with pytest.raises(KeyError) as excinfo:
        native.solve_light_time(lambda t: {}["missing"], native.Vec3(0.0, 0.0, 0.0), 0.0)
    assert excinfo.value.args == ("missing",)


def test_solvers_release_their_reference_to_the_callable(native):
    failing = FailsPastSeven()
    succeeding = Counting(math.sin)
    target = Counting(lambda t: native.Vec3(1.0, 0.0, 0.0))
    before = [sys.getrefcount(f) for f in (failing, succeeding, target)]
    for call in SOLVER_CALLS:
        with pytest.raises(Boom):
            call(native, failing)
        call(native, succeeding)
    native.solve_light_time(target, native.Vec3(0.0, 0.0, 0.0), 0.0)
    failing.raised.clear()
    gc.collect()
    assert [sys.getrefcount(f) for f in (failing, succeeding, target)] == before


@pytest.mark.parametrize("bad", ["1.0", None, [1.0], (1.0, 0.0, 0.0), "Vec3"])
def test_unconvertible_results_raise_the_cast_error(native, bad):
    cast_error = r"^Unable to cast Python instance of type"
    value = native.Vec3(1.0, 2.0, 3.0) if bad == "Vec3" else bad
    for call in SOLVER_CALLS:
        with pytest.raises(RuntimeError, match=cast_error):
            call(native, lambda x: value)
    if bad != "Vec3":
        with pytest.raises(RuntimeError, match=cast_error):
            native.solve_light_time(lambda t: value, native.Vec3(0.0, 0.0, 0.0), 0.0)
    with pytest.raises(RuntimeError, match=cast_error):
        native.solve_light_time(lambda t: 1.0, native.Vec3(0.0, 0.0, 0.0), 0.0)


def test_numeric_results_convert_and_non_callables_are_type_errors(native):
    assert native.brent_root(lambda x: np.float64(x - 0.25), 0.0, 1.0) == 0.25
    assert native.find_roots(lambda x: int(x > 0.5) * 2 - 1, 0.0, 1.0, 0.2) != []
    for bad in (None, 1.0, "sin"):
        with pytest.raises(TypeError):
            native.brent_root(bad, 0.0, 1.0)
        with pytest.raises(TypeError):
            native.solve_light_time(bad, native.Vec3(0.0, 0.0, 0.0), 0.0)


def test_native_function_of_the_signature_is_called_directly(native, testing):
    # The probes report whether they run under the interpreter lock; the
    # helper calls the converted callable with the lock released.
    assert testing.call_scalar_without_lock(testing.lock_state_probe, 0.0) == 0.0
    assert testing.call_scalar_without_lock(lambda x: testing.lock_state_probe(x), 0.0) == 1.0
    assert testing.call_ephemeris_without_lock(testing.lock_state_vec3_probe, 2.0) == (0.0, 2.0, 0.0)
    assert testing.call_ephemeris_without_lock(lambda t: testing.lock_state_vec3_probe(t), 2.0) == (1.0, 2.0, 0.0)
    # A native function with state, or of another signature, goes through the
    # interpreter (and a Vec3 result is not a float).
    assert testing.call_scalar_without_lock(testing.lock_state_probe_with_state, 0.0) == 1.0
    with pytest.raises(RuntimeError, match=r"^Unable to cast Python instance of type"):
        native.find_roots(testing.lock_state_vec3_probe, 0.0, 1.0, 0.5)
    assert native.find_roots(testing.native_sine, 0.1, 10.0, 0.5) == native.find_roots(math.sin, 0.1, 10.0, 0.5)


def test_solvers_keep_the_interpreter_lock(native, testing):
    assert not other_thread_runs_during(lambda: native.find_roots(testing.native_sine, 0.0, 2000.0, 0.001))
