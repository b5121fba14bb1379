"""Harmograms against numpy: direct sums and numpy.fft."""

import math
import os
import subprocess
import sys

import numpy as np
import pytest

from lock_release import other_thread_runs_during


def reference_components(values_deg, harmonics, scale):
    values = np.asarray(values_deg, dtype=float)
    out = []
    for h in harmonics:
        vector = scale * np.exp(1j * np.radians(h * values)).sum() if len(values) else 0j
        out.append((h, abs(vector), math.degrees(np.angle(vector)) % 360.0 if abs(vector) >= 1e-12 else 0.0))
    return out


def assert_components_close(ours, theirs, tolerance=1e-12):
    assert len(ours) == len(theirs)
    for (h, amplitude, phase), (rh, ramplitude, rphase) in zip(ours, theirs):
        assert h == rh
        assert amplitude == pytest.approx(ramplitude, abs=tolerance)
        if ramplitude > 1e-9:
            assert abs((phase - rphase + 180.0) % 360.0 - 180.0) < 1e-9
        assert 0.0 <= phase < 360.0


# --- components of one set -----------------------------------------------------


def test_components_against_numpy(native):
    rng = np.random.default_rng(3)
    longitudes = rng.uniform(-720.0, 720.0, 17).tolist()
    harmonics = [0, 1, 2, 3, 5, 7, 12, -4, 180]
    for raw_sum in (False, True):
        ours = native.harmogram_compute_components(longitudes, harmonics, raw_sum)
        scale = 1.0 if raw_sum else 1.0 / len(longitudes)
        assert_components_close(ours, reference_components(longitudes, harmonics, scale))
    assert native.harmogram_compute_components(longitudes, [], False) == []


def test_components_of_opposite_longitudes(native):
    (h2, a2, p2), (h1, a1, p1) = native.harmogram_compute_components([0.0, 180.0], [2, 1], False)
    assert (h2, p2, h1, p1) == (2, 0.0, 1, 0.0)
    assert a2 == pytest.approx(1.0, abs=1e-15) and a1 < 1e-12
    assert native.harmogram_compute_components([10.0, 20.0, 30.0], [0], True) == [(0, 3.0, 0.0)]
    assert native.harmogram_compute_components([10.0, 20.0, 30.0], [0], False) == [(0, 1.0, 0.0)]
    # An undefined vector has an undefined amplitude and phase 0.
    (_, amplitude, phase), = native.harmogram_compute_components([10.0, math.nan], [1], False)
    assert math.isnan(amplitude) and phase == 0.0


def test_components_argument_errors(native):
    with pytest.raises(ValueError, match="^longitudes_deg must not be empty$"):
        native.harmogram_compute_components([], [1], False)
    with pytest.raises(TypeError):
        native.harmogram_compute_components([1.0], [1.5], False)


# --- intensity spectrum ----------------------------------------------------------


def reference_intensity(harmonic_number, sample_count, mode, width, conjunction, gaussian_width=0.0, fwhm=False):
    theta = np.arange(sample_count) * 360.0 / sample_count
    peaks = np.arange(0 if conjunction else 1, harmonic_number) * (360.0 / harmonic_number)
    half = width / harmonic_number
    sigma = gaussian_width / harmonic_number / (2.0 * math.sqrt(2.0 * math.log(2.0)) if fwhm else 1.0)
    w = (theta[:, None] - peaks[None, :]) % 360.0
    distance = np.abs(np.where(w >= 180.0, w - 360.0, w))
    shapes = {
        "cosine_bell": (np.cos(distance * np.pi / half) + 1.0) * 0.5,
        "top_hat": np.ones_like(distance),
        "triangular": 1.0 - distance / half,
        "gaussian": np.exp(-0.5 * (distance / sigma) ** 2) if sigma else np.zeros_like(distance),
    }
    values = np.where(distance <= half, shapes[mode], 0.0)
    return values.max(axis=1, initial=0.0)


@pytest.mark.parametrize("harmonic_number, mode, width, conjunction, gaussian_width, fwhm", [
    (1, "cosine_bell", 30.0, True, 0.0, False),
    (3, "top_hat", 25.0, True, 0.0, False),
    (5, "triangular", 40.0, False, 0.0, False),
    (4, "gaussian", 30.0, True, 12.0, False),
    (7, "gaussian", 60.0, True, 20.0, True),
])
def test_intensity_spectrum_against_numpy_fft(native, harmonic_number, mode, width, conjunction, gaussian_width,
                                              fwhm):
    samples = 720
    h0, components = native.harmogram_intensity_components(harmonic_number, 0, 40, samples, mode, width, conjunction,
                                                           "equated_to_harmonic_one", gaussian_width, fwhm)
    intensity = reference_intensity(harmonic_number, samples, mode, width, conjunction, gaussian_width, fwhm)
    spectrum = np.fft.fft(intensity) / samples
    assert h0 == pytest.approx(intensity.mean(), abs=1e-14)
    reference = [(h, abs(spectrum[h]), math.degrees(np.angle(spectrum[h])) % 360.0) for h in range(41)]
    assert_components_close(components, reference, tolerance=1e-12)


def test_top_hat_covers_the_orb_inclusively(native):
    h0, components = native.harmogram_intensity_components(1, 0, 0, 360, "top_hat", 30.0, True,
                                                           "equated_to_harmonic_one")
    assert h0 == pytest.approx(61.0 / 360.0, abs=1e-15)
    assert components[0][1] == pytest.approx(61.0 / 360.0, abs=1e-15)


def test_no_peak_gives_a_zero_spectrum_without_checking_the_mode(native):
    h0, components = native.harmogram_intensity_components(1, 1, 4, 90, "no such mode", 30.0, False,
                                                           "equated_to_harmonic_one")
    assert h0 == 0.0
    assert components == [(h, 0.0, 0.0) for h in range(1, 5)]


def test_harmonic_range_and_sample_count_limits(native):
    def spectrum(start, stop, samples=36, mode="top_hat"):
        return native.harmogram_intensity_components(2, start, stop, samples, mode, 20.0, True,
                                                     "equated_to_harmonic_one")

    assert spectrum(5, 4)[1] == []
    with pytest.raises(ValueError, match="^vector too long$"):
        spectrum(6, 4)
    with pytest.raises(ValueError, match="^vector too long$"):
        spectrum(0, 3, samples=-1)
    # No samples: every amplitude is 0/0 (NaN), every phase 0.
    h0, components = spectrum(0, 2, samples=0)
    assert math.isnan(h0) and all(math.isnan(a) and p == 0.0 for _, a, p in components)
    # The number of harmonics is counted without overflowing the int range.
    with pytest.raises(ValueError, match="^vector too long$"):
        spectrum(2**31 - 1, -(2**31))


@pytest.mark.parametrize("kwargs, message", [
    (dict(harmonic_number=0), "harmonic_number must be positive"),
    (dict(orb_scaling_mode="per_harmonic"), "unsupported orb_scaling_mode: per_harmonic"),
    (dict(orb_mode="box"), "unknown orb_mode: box"),
])
def test_intensity_argument_errors(native, kwargs, message):
    arguments = dict(harmonic_number=3, harmonic_start=0, harmonic_stop=3, sample_count=60, orb_mode="top_hat",
                     orb_width_deg=20.0, include_conjunction=True, orb_scaling_mode="equated_to_harmonic_one")
    arguments.update(kwargs)
    with pytest.raises(ValueError, match=f"^{message}$"):
        native.harmogram_intensity_components(**arguments)


# --- batch trace -------------------------------------------------------------------


def reference_parts(source, target, same, ordered, include_self):
    if same:
        target = source
    if not same or ordered:
        return [(s - t) % 360.0 for j, s in enumerate(source) for k, t in enumerate(target)
                if not (same and not include_self and j == k)]
    return [(source[j] - source[k]) % 360.0 for j in range(len(source))
            for k in range(j if include_self else j + 1, len(source))]


def reference_trace(sources, targets, same, ordered, include_self, raw_sum, h0, harmonics, intensity):
    totals, components = [], []
    for i, source in enumerate(sources):
        parts = np.asarray(reference_parts(source, None if same else targets[i], same, ordered, include_self))
        m = 1.0 if raw_sum or len(parts) == 0 else 1.0 / len(parts)
        sums = np.array([np.exp(1j * np.radians(h * parts)).sum() if len(parts) else 0j for h in harmonics]) * m
        weights = np.array([a * np.exp(1j * math.radians(phase)) for _, a, phase in intensity[:len(harmonics)]])
        totals.append(h0 + 2.0 * float(np.real(sums * weights).sum()))
        components.append([(h, abs(v), math.degrees(np.angle(v)) % 360.0 if abs(v) >= 1e-12 else 0.0)
                           for h, v in zip(harmonics, sums)])
    return totals, components


@pytest.mark.parametrize("same, ordered, include_self", [
    (True, False, False), (True, False, True), (True, True, False), (True, True, True), (False, False, False)])
@pytest.mark.parametrize("raw_sum", [False, True])
def test_trace_batch_against_numpy(native, same, ordered, include_self, raw_sum):
    rng = np.random.default_rng(11)
    sources = [rng.uniform(0.0, 360.0, size).tolist() for size in (6, 1, 0, 9, 4)]
    targets = [rng.uniform(0.0, 360.0, size).tolist() for size in (3, 5, 2, 0, 7)]
    harmonics = [1, 2, 3, 4, 5, 6, 8, 12]
    intensity = [(99, rng.uniform(0.0, 0.3), rng.uniform(0.0, 360.0)) for _ in harmonics]
    totals, components = native.harmogram_trace_batch(sources, targets, same, ordered, include_self, raw_sum, 0.25,
                                                      harmonics, intensity)
    ref_totals, ref_components = reference_trace(sources, targets, same, ordered, include_self, raw_sum, 0.25,
                                                 harmonics, intensity)
    assert totals == pytest.approx(ref_totals, abs=1e-11)
    for ours, theirs in zip(components, ref_components):
        assert_components_close(ours, theirs, tolerance=1e-11)


@pytest.mark.parametrize("ordered, include_self, parts", [(False, False, 10), (True, False, 20), (True, True, 25),
                                                         (False, True, 15)])
def test_trace_batch_part_counts(native, ordered, include_self, parts):
    # With raw sums, the amplitude of harmonic 0 counts the parts.
    _, components = native.harmogram_trace_batch([[1.0, 50.0, 99.0, 200.0, 300.0]], [], True, ordered, include_self,
                                                 True, 0.0, [0], [(0, 0.0, 0.0)])
    assert components[0][0][1] == parts


def test_sample_without_parts(native):
    totals, components = native.harmogram_trace_batch([[42.0], []], [], True, False, False, False, 0.75, [1, 2],
                                                      [(1, 0.5, 10.0), (2, 0.5, 20.0)])
    assert totals == [0.75, 0.75]
    assert components == [[(1, 0.0, 0.0), (2, 0.0, 0.0)]] * 2


def test_trace_batch_refuses_short_inputs(native):
    with pytest.raises(ValueError, match="^samples_target_lons must hold one list per sample$"):
        native.harmogram_trace_batch([[1.0], [2.0]], [[3.0]], False, False, False, False, 0.0, [1], [(1, 1.0, 0.0)])
    with pytest.raises(ValueError, match="^intensity_components must hold one entry per harmonic$"):
        native.harmogram_trace_batch([[1.0]], [], True, False, False, False, 0.0, [1, 2], [(1, 1.0, 0.0)])
    # With the same list as source and target, the targets are not read.
    assert native.harmogram_trace_batch([[1.0, 5.0]], [], True, False, False, False, 0.0, [1],
                                        [(1, 1.0, 0.0)])[0][0] != 0.0


def test_docstrings(native):
    assert native.harmogram_trace_batch.__doc__.rstrip().endswith(
        "Batch ZA-parts Fourier + intensity projection for N time samples, parallelised via OpenMP. Returns "
        "(total_strengths[N], sample_components[N][H]) where each component is (harmonic, amplitude, phase_deg).")


TRACE_SCRIPT = """
import hashlib, random, _tavrin_native as n
random.seed(5)
sources = [[random.uniform(0, 360) for _ in range(12)] for _ in range(500)]
trace = n.harmogram_trace_batch(sources, [], True, False, False, False, 0.1, list(range(1, 17)),
                                [(h, 0.01 * h, 7.0 * h) for h in range(1, 17)])
print(hashlib.sha256(repr(trace).encode()).hexdigest())
"""


def test_trace_batch_does_not_depend_on_the_thread_count_and_releases_the_lock(native):
    digests = {subprocess.run([sys.executable, "-c", TRACE_SCRIPT], capture_output=True, text=True, check=True,
                              env=dict(os.environ, OMP_NUM_THREADS=threads)).stdout for threads in ("1", "2", "3")}
    assert len(digests) == 1
    sources = [[float(k), k * 7.0 % 360.0, k * 13.0 % 360.0, 5.0, 99.0, 250.0] * 3 for k in range(3000)]
    assert other_thread_runs_during(lambda: native.harmogram_trace_batch(
        sources, [], True, False, False, False, 0.0, list(range(1, 33)), [(0, 1.0, 0.0)] * 32))
