"""Conversion of untyped Python sequences (reached through the test-only module)."""

import pytest


class Sequence:
    """A minimal indexable sequence that is neither list nor tuple."""

    def __init__(self, *items):
        self.items = items

    def __len__(self):
        return len(self.items)

    def __getitem__(self, i):
        return self.items[i]


class FloatLike:
    def __float__(self):
        return 2.5


class IndexLike:
    def __index__(self):
        return 7


class BrokenLength:
    def __len__(self):
        raise KeyError("no length")


def test_doubles_accept_any_indexable_sequence_and_number_like_elements(testing):
    assert testing.sequence_to_doubles([1, 2.5, True], "L") == [1.0, 2.5, 1.0]
    assert testing.sequence_to_doubles((FloatLike(), IndexLike()), "L") == [2.5, 7.0]
    assert testing.sequence_to_doubles(Sequence(3, 4.0), "L") == [3.0, 4.0]
    assert testing.sequence_to_ints(Sequence(1, IndexLike(), -5), "L") == [1, 7, -5]
    assert testing.sequence_to_vec3((1, 2, 3)) == (1.0, 2.0, 3.0)
    assert testing.sequence_to_mat3(Sequence((1, 2, 3), [4, 5, 6], (7, 8, 9))) == [
        [1.0, 2.0, 3.0], [4.0, 5.0, 6.0], [7.0, 8.0, 9.0]]


def test_matrix_and_cube_layouts(testing):
    assert testing.sequence_to_matrix([[1, 2, 3], (4, 5, 6)], "L") == [[1.0, 2.0, 3.0], [4.0, 5.0, 6.0]]
    flat, a, b, c = testing.sequence_to_cube([[[1, 2], [3, 4], [5, 6]], [[7, 8], [9, 10], [11, 12]]], "L")
    assert (a, b, c) == (2, 3, 2)
    assert flat == tuple(float(v) for v in range(1, 13))  # (a*B + b)*C + c


@pytest.mark.parametrize(
    "helper, value, message",
    [
        ("sequence_to_doubles", [], "Horner coefficients cannot be empty"),
        ("sequence_to_ints", (), "Horner coefficients cannot be empty"),
        ("sequence_to_matrix", [], "Horner coefficients cannot be empty"),
        ("sequence_to_matrix", [[]], "Horner coefficients rows cannot be empty"),
        ("sequence_to_matrix", [[1.0, 2.0], [1.0]], "Horner coefficients rows must have consistent length"),
        ("sequence_to_cube", [], "Horner coefficients cannot be empty"),
        ("sequence_to_cube", [[]], "Horner coefficients inner dimensions cannot be empty"),
        ("sequence_to_cube", [[[]]], "Horner coefficients innermost dimension cannot be empty"),
        ("sequence_to_cube", [[[1.0]], [[1.0], [2.0]]], "Horner coefficients mid dimensions must have consistent length"),
        ("sequence_to_cube", [[[1.0]], [[1.0, 2.0]]], "Horner coefficients inner dimensions must have consistent length"),
    ],
)
def test_labelled_shape_failures(testing, helper, value, message):
    with pytest.raises(RuntimeError) as info:
        getattr(testing, helper)(value, "Horner coefficients")
    assert str(info.value) == message


@pytest.mark.parametrize(
    "helper, value, message",
    [
        ("sequence_to_vec3", [1.0, 2.0], "vec3 must have exactly 3 components"),
        ("sequence_to_vec3", [1.0, 2.0, 3.0, 4.0], "vec3 must have exactly 3 components"),
        ("sequence_to_mat3", [[1.0, 0.0, 0.0]] * 2, "mat3 must have exactly 3 rows"),
        ("sequence_to_mat3", [[1.0, 0.0]] * 3, "mat3 rows must have exactly 3 columns"),
        # The row length is checked before any element of that row is converted.
        ("sequence_to_mat3", [[1.0, 0.0, 0.0], [0.0, 1.0, 0.0], ["x", "y"]], "mat3 rows must have exactly 3 columns"),
    ],
)
def test_fixed_shape_failures(testing, helper, value, message):
    with pytest.raises(RuntimeError) as info:
        getattr(testing, helper)(value)
    assert str(info.value) == message


@pytest.mark.parametrize(
    "helper, value",
    [
        ("sequence_to_doubles", [1.0, "2.0"]),
        ("sequence_to_doubles", [None]),
        ("sequence_to_ints", [0.0]),
        ("sequence_to_ints", [2**40]),
        ("sequence_to_matrix", [[1.0], ["a"]]),
        ("sequence_to_cube", [[[object()]]]),
    ],
)
def test_unconvertible_elements_raise_the_cast_error(testing, helper, value):
    with pytest.raises(RuntimeError, match="^Unable to cast Python instance of type"):
        getattr(testing, helper)(value, "L")


class RaisingItem:
    def __len__(self):
        return 2

    def __getitem__(self, i):
        if i == 1:
            raise ZeroDivisionError("element 1")
        return 1.0


def test_python_errors_from_the_sequence_propagate_unchanged(testing):
    with pytest.raises(KeyError):
        testing.sequence_to_doubles(BrokenLength(), "L")
    with pytest.raises(TypeError):
        testing.sequence_to_doubles(3.0, "L")
    with pytest.raises(ZeroDivisionError):
        testing.sequence_to_doubles(RaisingItem(), "L")

