"""Vec3, Mat3 and the two-vector angular separation."""

import math
import random

import numpy as np
import pytest


def as_array(mat):
    return np.array(mat.data)


def test_vec3_fields_norm_and_unit(native):
    v = native.Vec3(3.0, 4.0, 12.0)
    assert (v.x, v.y, v.z) == (3.0, 4.0, 12.0)
    assert v.norm() == 13.0
    u = v.unit()
    assert (u.x, u.y, u.z) == (3.0 / 13.0, 4.0 / 13.0, 12.0 / 13.0)
    v.y = -4
    assert v.y == -4.0
    nan_unit = native.Vec3(float("nan"), 0.0, 0.0).unit()  # NaN norm is not refused
    assert math.isnan(nan_unit.x)


def test_mat3_construction_data_and_shape_errors(native):
    assert native.Mat3().data == [[0.0] * 3] * 3
    rows = ((1, 2, 3), [4, 5, 6], (7, 8, 9))
    m = native.Mat3(rows)
    assert m.data == [[1.0, 2.0, 3.0], [4.0, 5.0, 6.0], [7.0, 8.0, 9.0]]
    m.data = [[9, 8, 7], [6, 5, 4], [3, 2, 1]]
    assert m.data[0] == [9.0, 8.0, 7.0]
    for bad in ([[1, 2, 3]] * 2, [[1, 2]] * 3, [[1, 2, 3]] * 4):
        with pytest.raises(TypeError):
            m.data = bad
        with pytest.raises(TypeError):
            native.Mat3(bad)
    assert m.data[0] == [9.0, 8.0, 7.0]


def test_products_transpose_and_compose_match_numpy(native):
    rng = random.Random(7)
    for _ in range(20):
        a = [[rng.uniform(-2, 2) for _ in range(3)] for _ in range(3)]
        b = [[rng.uniform(-2, 2) for _ in range(3)] for _ in range(3)]
        v = [rng.uniform(-2, 2) for _ in range(3)]
        ma, mb = native.Mat3(a), native.Mat3(b)
        product = native.Mat3.mul_mat(ma, mb)
        assert product.data == native.Mat3.compose(ma, mb).data
        np.testing.assert_allclose(as_array(product), np.array(a) @ np.array(b), rtol=0, atol=1e-15)
        mv = native.Mat3.mul_vec(ma, native.Vec3(*v))
        np.testing.assert_allclose([mv.x, mv.y, mv.z], np.array(a) @ np.array(v), rtol=0, atol=1e-15)
        assert as_array(ma.transpose()).tolist() == np.array(a).T.tolist()
        assert ma.determinant() == pytest.approx(np.linalg.det(np.array(a)), abs=1e-13)
        if abs(ma.determinant()) > 1e-3:
            np.testing.assert_allclose(as_array(ma.inverse()), np.linalg.inv(np.array(a)), rtol=1e-10, atol=1e-12)


@pytest.mark.parametrize(
    "diagonal, invertible",
    [
        ((2e-6, 1e-6, 1e-6), True),   # determinant 2e-18
        ((1e-7, 1e-6, 1e-6), False),  # determinant 1e-19
        ((1e-6, 1e-6, 1e-6), False),  # computed determinant rounds just below 1e-18
        ((0.0, 0.0, 0.0), False),
    ],
)
def test_inverse_singularity_threshold(native, diagonal, invertible):
    m = native.Mat3([[diagonal[0], 0, 0], [0, diagonal[1], 0], [0, 0, diagonal[2]]])
    if invertible:
        np.testing.assert_allclose(np.diag(as_array(m.inverse())), [1 / d for d in diagonal], rtol=1e-15)
    else:
        with pytest.raises(RuntimeError, match="^Mat3::inverse: matrix is singular$"):
            m.inverse()


def test_nan_matrix_inverts_to_nan(native):
    m = native.Mat3([[float("nan"), 0, 0], [0, 1, 0], [0, 0, 1]])
    assert all(math.isnan(x) for row in m.inverse().data for x in row)


def test_rotations_use_the_frame_convention(native):
    v = native.Mat3.mul_vec(native.Mat3.rot_z(math.pi / 2), native.Vec3(1.0, 0.0, 0.0))
    assert (v.x, v.y, v.z) == pytest.approx((0.0, -1.0, 0.0), abs=1e-16)
    v = native.Mat3.mul_vec(native.Mat3.rot_x(math.pi / 2), native.Vec3(0.0, 1.0, 0.0))
    assert (v.x, v.y, v.z) == pytest.approx((0.0, 0.0, -1.0), abs=1e-16)
    v = native.Mat3.mul_vec(native.Mat3.rot_y(math.pi / 2), native.Vec3(0.0, 0.0, 1.0))
    assert (v.x, v.y, v.z) == pytest.approx((-1.0, 0.0, 0.0), abs=1e-16)
    for rot in (native.Mat3.rot_x, native.Mat3.rot_y, native.Mat3.rot_z):
        theta = 0.7
        back = native.Mat3.mul_mat(rot(theta), rot(-theta))
        np.testing.assert_allclose(as_array(back), np.eye(3), atol=1e-16)


def test_is_orthonormal_tolerance_and_nan(native):
    r = native.Mat3.mul_mat(native.Mat3.rot_x(0.3), native.Mat3.rot_z(1.1))
    assert r.is_orthonormal()
    scaled = native.Mat3((np.array(r.data) * (1 + 1e-9)).tolist())
    assert not scaled.is_orthonormal()
    assert scaled.is_orthonormal(epsilon=1e-8)
    assert scaled.is_orthonormal(1e-8)
    nan = native.Mat3([[float("nan"), 0, 0], [0, 1, 0], [0, 0, 1]])
    assert nan.is_orthonormal()  # a NaN deviation does not fail the test


def test_orthonormalize_classical_gram_schmidt(native):
    rows = np.array([[2.0, 0.1, 0.0], [0.3, 1.5, 0.2], [0.1, 0.4, 3.0]])
    q = np.array(native.Mat3(rows.tolist()).orthonormalize().data)
    # Reference: classical Gram-Schmidt, projections taken from the input rows.
    r0 = rows[0] / np.linalg.norm(rows[0])
    r1 = rows[1] - (r0 @ rows[1]) * r0
    r1 /= np.linalg.norm(r1)
    r2 = rows[2] - (r0 @ rows[2]) * r0 - (r1 @ rows[2]) * r1
    r2 /= np.linalg.norm(r2)
    np.testing.assert_allclose(q, np.array([r0, r1, r2]), rtol=0, atol=1e-15)
    assert native.Mat3(q.tolist()).is_orthonormal()


@pytest.mark.parametrize(
    "rows",
    [
        [[0, 0, 0], [0, 1, 0], [0, 0, 1]],  # zero first row
        [[1, 2, 3], [2, 4, 6], [0, 0, 1]],  # parallel rows
        [[1, 0, 0], [1, 0, 0], [0, 0, 1]],  # equal rows
        [[1, 0, 0], [0, 1, 0], [1, 1, 0]],  # third row in the plane of the first two
    ],
)
def test_orthonormalize_degenerate_rows(native, rows):
    with pytest.raises(RuntimeError, match="^Vec3::unit: cannot normalise a zero vector$"):
        native.Mat3(rows).orthonormalize()


@pytest.mark.parametrize(
    "a, b, expected",
    [
        ((1, 0, 0), (-1, 0, 0), 180.0),
        ((1, 0, 0), (0, 5, 0), 90.0),
        ((1, 0, 0), (3, 0, 0), 0.0),
        ((0, 0, 0), (1, 2, 3), 0.0),
        ((1, 1, 0), (1, 0, 0), 45.0),
    ],
)
def test_angular_separation_of_two_vectors(native, a, b, expected):
    got = native.angular_separation(native.Vec3(*map(float, a)), native.Vec3(*map(float, b)))
    assert got == pytest.approx(expected, abs=1e-12)
    assert native.angular_separation(a=native.Vec3(*map(float, a)), b=native.Vec3(*map(float, b))) == got


def test_angular_separation_clamps_rounding(native):
    v = native.Vec3(0.1, 0.2, 0.3)
    assert native.angular_separation(v, native.Vec3(0.1, 0.2, 0.3)) == 0.0
    w = native.Vec3(-0.1, -0.2, -0.3)
    assert native.angular_separation(v, w) == 180.0
