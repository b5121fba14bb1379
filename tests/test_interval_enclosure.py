"""The outward-rounded interval enclosure of a Chebyshev series and its derivative."""

import contextlib
import math
import platform
from fractions import Fraction

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

NEAREST, DOWNWARD, UPWARD, TOWARD_ZERO = 0, 1, 2, 3
FLUSH_TO_ZERO = 0x8000
DENORMALS_ARE_ZERO = 0x0040

x86_64_only = pytest.mark.skipif(platform.machine() not in ("x86_64", "AMD64"),
                                 reason="the test helper drives the x86-64 control registers")


def enclosure(native, coefficients, argument, centered):
    value, derivative = native._marriage_chebyshev_enclosure(coefficients, argument, centered)
    assert value[1] is centered and derivative[1] is centered
    return value[0], derivative[0]


def chebyshev_exact(coefficients, x):
    """The series and its first two derivatives at the rational x, exactly."""
    t = [Fraction(1), x]
    dt = [Fraction(0), Fraction(1)]
    ddt = [Fraction(0), Fraction(0)]
    while len(t) < len(coefficients):
        t.append(2 * x * t[-1] - t[-2])
        dt.append(2 * t[-2] + 2 * x * dt[-1] - dt[-2])
        ddt.append(4 * dt[-2] + 2 * x * ddt[-1] - ddt[-2])
    terms = [Fraction(c) for c in coefficients]
    return tuple(sum(c * v for c, v in zip(terms, series)) for series in (t, dt, ddt))


def contains(record, lo_index, value):
    return Fraction(record[lo_index]) <= value <= Fraction(record[lo_index + 1])


finite = st.floats(min_value=-8.0, max_value=8.0, allow_nan=False, allow_infinity=False)


@settings(max_examples=300, deadline=None)
@given(
    coefficients=st.lists(finite, min_size=1, max_size=12),
    center=st.floats(min_value=-1.5, max_value=1.5),
    radius=st.one_of(st.just(0.0), st.floats(min_value=0.0, max_value=1.0), st.floats(min_value=0.0, max_value=1e-9)),
    scale=st.sampled_from([1.0, -1.0, 0.5, 2.0, -0.375]),
    centered=st.booleans(),
    fractions=st.lists(st.integers(-1024, 1024), min_size=1, max_size=6),
)
def test_enclosures_contain_the_exact_series(native, coefficients, center, radius, scale, centered, fractions):
    # The argument X = center + scale * (v - v0) for v within radius of v0: its
    # value spans center +- |scale| radius, its derivative is scale.
    half_width = abs(Fraction(scale)) * Fraction(radius)
    lo = math.nextafter(float(Fraction(center) - half_width), -math.inf)
    hi = math.nextafter(float(Fraction(center) + half_width), math.inf)
    argument = [lo, hi, scale, scale, center, center, radius]
    value, derivative = enclosure(native, coefficients, argument, centered)
    assert value[6] == radius and derivative[6] == radius

    # Values are those of the series and of its derivative in x; derivatives
    # are taken with respect to v (the chain rule brings in the scale).
    s = Fraction(scale)
    f_center, df_center, _ = chebyshev_exact(coefficients, Fraction(center))
    assert contains(value, 4, f_center)
    assert contains(derivative, 4, df_center)
    for k in [-1024, 0, 1024] + fractions:
        x = Fraction(center) + half_width * Fraction(k, 1024)
        f, df, ddf = chebyshev_exact(coefficients, x)
        assert contains(value, 0, f)
        assert contains(value, 2, s * df)
        assert contains(derivative, 0, df)
        assert contains(derivative, 2, s * ddf)


def test_point_and_unit_arguments(native):
    value, derivative = enclosure(native, [1.0], [0.0, 0.0, 1.0, 1.0, 0.0, 0.0, 0.0], True)
    assert value[0] < 1.0 < value[1] and value[1] - value[0] < 2**-47
    assert derivative[0] <= 0.0 <= derivative[1] and derivative[1] - derivative[0] < 1e-300
    # T1(x) = x over [-1, 1]. Each outward operation costs about three ulps.
    slack = 2**-47
    for centered in (True, False):
        value, derivative = enclosure(native, [0.0, 1.0], [-1.0, 1.0, 1.0, 1.0, 0.0, 0.0, 1.0], centered)
        assert -1.0 - slack < value[0] <= -1.0 and 1.0 <= value[1] < 1.0 + slack
        assert value[2] <= 1.0 <= value[3] and value[3] - value[2] < slack
        assert derivative[0] <= 1.0 <= derivative[1] and derivative[1] - derivative[0] < slack


def test_centred_refinement(native):
    # A loose value interval [-2, 2] around centre 0 with slope 1 and radius 1
    # is narrowed to [-1, 1] when centred, and kept otherwise.
    argument = [-2.0, 2.0, 1.0, 1.0, 0.0, 0.0, 1.0]
    narrowed, _ = enclosure(native, [0.0, 1.0], argument, True)
    kept, _ = enclosure(native, [0.0, 1.0], argument, False)
    assert narrowed[0] == pytest.approx(-1.0, abs=1e-14) and narrowed[1] == pytest.approx(1.0, abs=1e-14)
    assert kept[0] == pytest.approx(-2.0, abs=1e-14) and kept[1] == pytest.approx(2.0, abs=1e-14)
    # Radius 0 never refines: the value interval is not collapsed onto the centre.
    value, _ = enclosure(native, [0.0, 1.0], [-1.0, 1.0, 1.0, 1.0, 0.0, 0.0, 0.0], True)
    assert value[0] <= -1.0 and value[1] >= 1.0
    # A centre outside the value interval is inconsistent only when centred.
    inconsistent = [-1.0, 1.0, 1.0, 1.0, 5.0, 5.0, 1.0]
    enclosure(native, [0.0, 1.0], inconsistent, False)
    with pytest.raises(ValueError, match=r"^inconsistent_centered_differential$"):
        enclosure(native, [0.0, 1.0], inconsistent, True)


GOOD = [-1.0, 1.0, 1.0, 1.0, 0.0, 0.0, 1.0]


@pytest.mark.parametrize(
    "coefficients, argument, message",
    [
        ([], GOOD, "nonempty Chebyshev coefficients required"),
        ([1.0, math.nan], GOOD, "finite Chebyshev coefficients required"),
        ([math.inf], GOOD, "finite Chebyshev coefficients required"),
        ([], [1.0, 0.0, 1.0, 1.0, 0.0, 0.0, -1.0], "nonempty Chebyshev coefficients required"),
        ([1.0], [1.0, 0.0, 1.0, 1.0, 0.0, 0.0, 1.0], "finite ordered interval required"),
        ([1.0], [-1.0, 1.0, 1.0, 1.0, math.nan, 0.0, 1.0], "finite ordered interval required"),
        ([1.0], [-1.0, 1.0, 1.0, math.inf, 0.0, 0.0, 1.0], "finite ordered interval required"),
        ([1.0], [1.0, 0.0, 1.0, 1.0, 0.0, 0.0, -1.0], "finite ordered interval required"),
        ([1.0], [-1.0, 1.0, 1.0, 1.0, 0.0, 0.0, -1.0], "finite nonnegative radius required"),
        ([1.0], [-1.0, 1.0, 1.0, 1.0, 0.0, 0.0, math.nan], "finite nonnegative radius required"),
        ([1.0], [-1.0, 1.0, 1.0, 1.0, 0.0, 0.0, math.inf], "finite nonnegative radius required"),
        # An intermediate that overflows.
        ([1e308, 1e308, 1e308], [1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 0.0], "finite ordered interval required"),
    ],
)
def test_refusals(native, coefficients, argument, message):
    with pytest.raises(ValueError) as excinfo:
        native._marriage_chebyshev_enclosure(coefficients, argument, True)
    assert str(excinfo.value) == message


def test_registration(native):
    assert native._marriage_chebyshev_enclosure.__doc__.strip().endswith(
        "Private exact-schedule interval Chebyshev value/derivative recurrence.")
    for bad in ([0.0] * 6, [0.0] * 8):
        with pytest.raises(TypeError):
            native._marriage_chebyshev_enclosure([1.0], bad, True)
    value, _ = enclosure(native, (0.5, 0.25), tuple(GOOD), False)
    assert value[0] <= 0.25 and value[1] >= 0.75


@contextlib.contextmanager
def float_environment(testing, x87_rounding=None, sse_rounding=None, sse_flags=0):
    """Sets the x87 and SSE rounding fields and SSE flags; restores both on exit."""
    control, mxcsr = testing.float_environment()
    new_control, new_mxcsr = control, mxcsr | sse_flags
    if x87_rounding is not None:
        new_control = (control & ~0x0C00) | (x87_rounding << 10)
    if sse_rounding is not None:
        new_mxcsr = (new_mxcsr & ~0x6000) | (sse_rounding << 13)
    testing.set_float_environment(new_control, new_mxcsr)
    try:
        yield
    finally:
        testing.set_float_environment(control, mxcsr)


ROUNDING = "marriage_arithmetic_model_requires_round_to_nearest"
UNDERFLOW = "marriage_arithmetic_model_requires_gradual_underflow"


@x86_64_only
@pytest.mark.parametrize(
    "environment, message",
    [
        (dict(x87_rounding=UPWARD, sse_rounding=UPWARD), ROUNDING),
        (dict(x87_rounding=DOWNWARD, sse_rounding=DOWNWARD), ROUNDING),
        (dict(x87_rounding=TOWARD_ZERO, sse_rounding=TOWARD_ZERO), ROUNDING),
        # Either unit alone: the C library reports the x87 field, the
        # arithmetic runs on the SSE unit.
        (dict(x87_rounding=UPWARD), ROUNDING),
        (dict(sse_rounding=UPWARD), ROUNDING),
        (dict(sse_rounding=DOWNWARD), ROUNDING),
        (dict(sse_flags=FLUSH_TO_ZERO), UNDERFLOW),
        (dict(sse_flags=DENORMALS_ARE_ZERO), UNDERFLOW),
        (dict(sse_flags=FLUSH_TO_ZERO | DENORMALS_ARE_ZERO), UNDERFLOW),
        # The rounding mode is checked first.
        (dict(x87_rounding=UPWARD, sse_rounding=UPWARD, sse_flags=FLUSH_TO_ZERO), ROUNDING),
    ],
)
def test_refuses_a_foreign_floating_point_environment(native, testing, environment, message):
    before = testing.float_environment()
    # Checked before the arguments: empty coefficients do not matter.
    for coefficients in ([0.0, 1.0], []):
        with float_environment(testing, **environment):
            with pytest.raises(ValueError) as excinfo:
                native._marriage_chebyshev_enclosure(coefficients, GOOD, True)
        assert str(excinfo.value) == message
    assert testing.float_environment() == before
    value, _ = enclosure(native, [0.0, 1.0], GOOD, True)
    assert value[0] <= -1.0 and value[1] >= 1.0
