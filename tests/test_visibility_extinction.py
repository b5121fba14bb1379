"""The direct-extinction kernel and the response-weight resolution of the
physical-visibility model, against numpy."""

import math

import numpy as np
import pytest

from lock_release import other_thread_runs_during

NAN, INF = float("nan"), float("inf")


@pytest.fixture(scope="module")
def kernel_class(native):
    return native._PhysicalVisibilityDirectExtinctionKernel


def test_interpolation_matches_numpy(kernel_class):
    rng = np.random.default_rng(3)
    table = rng.uniform(0.0, 3.0, (5, 7))
    kernel = kernel_class(table.ravel().tolist(), 7)
    for low, high, fraction in ((0, 4, 0.3), (1, 2, 0.0), (1, 2, 1.0), (3, 3, 0.77), (2, 3, 0.5)):
        magnitudes, transmittances = kernel.interpolate(low, high, fraction)
        expected = table[low] + (table[high] - table[low]) * fraction if low != high else table[low]
        assert isinstance(magnitudes, tuple) and len(magnitudes) == 7
        np.testing.assert_allclose(magnitudes, expected, rtol=0, atol=1e-15)
        np.testing.assert_allclose(transmittances, 10.0 ** (-0.4 * np.asarray(magnitudes)), rtol=1e-15)
    # The same row exactly, whatever the fraction.
    assert kernel.interpolate(3, 3, 0.77)[0] == tuple(table[3])


def test_magnitude_to_transmittance(kernel_class):
    magnitudes, transmittances = kernel_class([0.0, 2.5, 5.0], 3).interpolate(0, 0, 0.0)
    assert transmittances[0] == 1.0
    assert transmittances[1] == pytest.approx(0.1, rel=1e-15)
    assert transmittances[2] == pytest.approx(0.01, rel=1e-15)


@pytest.mark.parametrize("values, bins, message", [
    ([1.0] * 6, 4, "direct-extinction storage must contain complete nonempty rows"),
    ([1.0] * 6, 0, "direct-extinction storage must contain complete nonempty rows"),
    ([], 3, "direct-extinction storage must contain complete nonempty rows"),
    ([1.0, -0.1, 1.0], 3, "direct-extinction storage must be finite and nonnegative"),
    ([1.0, NAN, 1.0], 3, "direct-extinction storage must be finite and nonnegative"),
    ([INF, 1.0, 1.0], 1, "direct-extinction storage must be finite and nonnegative"),
])
def test_construction_refuses_bad_storage(kernel_class, values, bins, message):
    with pytest.raises(ValueError, match=f"^{message}$"):
        kernel_class(values, bins)


def test_interpolation_bracket_checks(kernel_class):
    kernel = kernel_class([1.0] * 6, 3)  # two rows
    assert len(kernel.interpolate(1, 1, 0.0)[0]) == 3
    for low, high, fraction in ((1, 0, 0.5), (0, 2, 0.5), (2, 2, 0.0), (-1, 1, 0.5), (0, 1, -0.1), (0, 1, 1.1),
                                (0, 1, NAN), (0, 0, INF)):
        with pytest.raises(IndexError, match="^direct-extinction interpolation bracket is invalid$"):
            kernel.interpolate(low, high, fraction)


def reference_weights(bands, band_mags, bins, ratio, photopic, scotopic):
    delta = np.interp(bins, bands, band_mags)
    c = -0.4 * math.log(10.0) * delta
    w = np.exp(c - c.max())
    p_sum, s_sum = math.fsum(np.asarray(photopic) * w), math.fsum(np.asarray(scotopic) * w)
    return s_sum * ratio / p_sum, np.asarray(photopic) * w / p_sum, np.asarray(scotopic) * w / s_sum


def test_response_weights_match_numpy(native):
    rng = np.random.default_rng(11)
    bands = [380.0, 450.0, 550.0, 650.0, 790.0]
    band_mags = rng.uniform(-1.0, 1.0, 5).tolist()
    bins = np.arange(380.0, 780.0, 5.0)
    photopic = rng.uniform(0.0, 1.0, bins.size)
    scotopic = rng.uniform(0.0, 1.0, bins.size)
    ratio, p, s = native._physical_visibility_resolve_response_weights(
        bands, band_mags, bins.tolist(), 2.5, photopic.tolist(), scotopic.tolist())
    expected_ratio, expected_p, expected_s = reference_weights(bands, band_mags, bins, 2.5, photopic, scotopic)
    assert ratio == pytest.approx(expected_ratio, rel=1e-14)
    np.testing.assert_allclose(p, expected_p, rtol=1e-14)
    np.testing.assert_allclose(s, expected_s, rtol=1e-14)
    assert math.fsum(p) == pytest.approx(1.0, rel=1e-15) and math.fsum(s) == pytest.approx(1.0, rel=1e-15)


def test_flat_warp_normalises_the_base_weights(native):
    photopic, scotopic = [1.0, 2.0, 3.0], [4.0, 0.0, 4.0]
    ratio, p, s = native._physical_visibility_resolve_response_weights(
        (400.0, 700.0), (0.3, 0.3), (400.0, 500.0, 600.0), 1.5, photopic, scotopic)
    assert ratio == pytest.approx(1.5 * 8.0 / 6.0, rel=1e-15)
    assert p == pytest.approx((1 / 6, 2 / 6, 3 / 6), rel=1e-15) and s == (0.5, 0.0, 0.5)


GOOD = dict(band_wavelength_nm=[400.0, 700.0], band_differential_magnitude=[0.0, 0.5],
            spectral_bin_start_nm=[400.0, 550.0], base_scotopic_to_photopic_ratio=2.0, base_photopic=[1.0, 1.0],
            base_scotopic=[1.0, 1.0])


@pytest.mark.parametrize("bad, error, message", [
    (dict(band_wavelength_nm=[], base_scotopic=[]), RuntimeError, "Band wavelengths cannot be empty"),
    (dict(band_differential_magnitude=[]), RuntimeError, "Band differential magnitudes cannot be empty"),
    (dict(spectral_bin_start_nm=[], base_photopic=[]), RuntimeError, "Spectral bins cannot be empty"),
    (dict(base_photopic=[], base_scotopic=[]), RuntimeError, "Base photopic weights cannot be empty"),
    (dict(base_scotopic=[]), RuntimeError, "Base scotopic weights cannot be empty"),
    (dict(band_wavelength_nm=[400.0], band_differential_magnitude=[0.0], base_scotopic_to_photopic_ratio=-1.0),
     ValueError, "band wavelengths and differential magnitudes must have equal length >= 2"),
    (dict(band_differential_magnitude=[0.0, 0.5, 1.0]), ValueError,
     "band wavelengths and differential magnitudes must have equal length >= 2"),
    (dict(base_photopic=[1.0], base_scotopic_to_photopic_ratio=NAN), ValueError,
     "spectral bins and response weights must have equal nonzero length"),
    (dict(base_scotopic_to_photopic_ratio=0.0, band_wavelength_nm=[700.0, 400.0]), ValueError,
     "base scotopic-to-photopic ratio must be positive and finite"),
    (dict(base_scotopic_to_photopic_ratio=INF), ValueError,
     "base scotopic-to-photopic ratio must be positive and finite"),
    (dict(band_wavelength_nm=[400.0, 400.0], base_photopic=[-1.0, 1.0]), ValueError,
     "band wavelengths must be finite and strictly increasing; magnitudes must be finite"),
    (dict(band_differential_magnitude=[0.0, NAN]), ValueError,
     "band wavelengths must be finite and strictly increasing; magnitudes must be finite"),
    (dict(base_photopic=[-1.0, 1.0], spectral_bin_start_nm=[300.0, 550.0]), ValueError,
     "spectral bins and response weights must be finite; weights must be nonnegative"),
    (dict(spectral_bin_start_nm=[NAN, 550.0]), ValueError,
     "spectral bins and response weights must be finite; weights must be nonnegative"),
    (dict(base_scotopic=[1.0, INF]), ValueError,
     "spectral bins and response weights must be finite; weights must be nonnegative"),
    (dict(spectral_bin_start_nm=[399.0, 550.0]), IndexError, "spectral wavelength is outside the color-warp domain"),
    (dict(spectral_bin_start_nm=[400.0, 700.0]), IndexError, "spectral wavelength is outside the color-warp domain"),
    (dict(band_differential_magnitude=[1e308, -1e308]), RuntimeError,
     "color warp produced a nonfinite logarithmic correction"),
    (dict(base_photopic=[0.0, 0.0]), RuntimeError, "resolved response integral is nonpositive or nonfinite"),
    (dict(base_scotopic=[0.0, 0.0]), RuntimeError, "resolved response integral is nonpositive or nonfinite"),
    (dict(base_scotopic_to_photopic_ratio=1e308, base_scotopic=[10.0, 10.0]), RuntimeError,
     "resolved scotopic-to-photopic ratio is nonpositive or nonfinite"),
])
def test_response_weight_failures_in_order(native, bad, error, message):
    with pytest.raises(error, match=f"^{message}$"):
        native._physical_visibility_resolve_response_weights(**{**GOOD, **bad})


def test_docstring_and_lock_release(native, kernel_class):
    assert native._physical_visibility_resolve_response_weights.__doc__.rstrip().endswith(
        "Resolve one doctrine-free physical-visibility response-weight kernel.")
    kernel = kernel_class([0.5] * 400_000, 200_000)
    assert other_thread_runs_during(lambda: kernel.interpolate(0, 1, 0.5))
    bins = np.linspace(400.0, 699.0, 400_000).tolist()
    weights = [1.0] * len(bins)
    assert other_thread_runs_during(lambda: native._physical_visibility_resolve_response_weights(
        [400.0, 700.0], [0.0, 1.0], bins, 1.0, weights, weights))
