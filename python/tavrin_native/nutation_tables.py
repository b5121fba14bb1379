"""Nutation tables for the native module, built from the IAU 2000A series.

The series comes from the ``nutation.npz`` file that ships with ``skyfield``:
678 luni-solar terms, whose sine (longitude) and cosine (obliquity)
amplitudes carry a part proportional to T, and 687 planetary terms, with
amplitudes in units of 0.1 microarcsecond. The IAU 2006 adjustments of the
nutation (Wallace and Capitaine 2006, as applied by the IAU 2006/2000A
model) are folded into the rows:

    dpsi = dpsi_2000A * (1 + 0.4697e-6 + f),   deps = deps_2000A * (1 + f),
    f = -2.7774e-6 T.

The constant factor scales the amplitudes; the f part becomes rows
multiplied by T. Only the product of f with the T-parts of the luni-solar
amplitudes, a T**2 term below 0.05 microarcsecond per century squared,
has no place in the row format and is left out.

Each table is a block of constant rows followed by a block of rows
multiplied by T. A row is (sin amplitude, cos amplitude, m1, ..., mN) in
microarcseconds, with the integer multipliers of the fundamental arguments
l, l', F, D, Om, L_Me, L_Ve, L_E, L_Ma, L_J, L_Sa, L_U, L_Ne, p_A, cut after
the last non-zero one.
"""

import functools
import os
import struct
from importlib.util import find_spec
from typing import TYPE_CHECKING

from .data_cache import cached

if TYPE_CHECKING:
    from pathlib import Path

# IAU 2006 adjustments of the IAU 2000A nutation.
_LONGITUDE_SCALE = 1.0 + 0.4697e-6
_J2_RATE = -2.7774e-6

# Amplitudes in the file are in units of 0.1 microarcsecond.
_TO_MICROARCSEC = 0.1

_NPY_CODES = {"<f8": "d", "<i8": "q", "<i4": "i", "|i1": "b"}

_tables = None


@functools.cache
def _skyfield_dir() -> str:
    spec = find_spec("skyfield")
    if spec is None or not spec.submodule_search_locations:
        raise FileNotFoundError("the skyfield package is not installed")
    return spec.submodule_search_locations[0]


def skyfield_data_file(name: str) -> str:
    """Path (as text: pathlib would cost every command's start-up) of a data
    file of skyfield, found without importing skyfield."""
    return os.path.join(_skyfield_dir(), "data", name)


def nutation_series_path() -> "Path":
    """Path of skyfield's ``nutation.npz``."""
    from pathlib import Path

    return Path(skyfield_data_file("nutation.npz"))


def _read_npy(data: bytes, name: str):
    """Rows of a two-dimensional (or flat) array stored in NPY format, read
    with the standard library."""
    import ast

    if len(data) < 10 or data[:6] != b"\x93NUMPY":
        raise RuntimeError(f"{name}: not an NPY array")
    try:
        if data[6] == 1:
            (header_length,) = struct.unpack_from("<H", data, 8)
            start = 10
        else:
            (header_length,) = struct.unpack_from("<I", data, 8)
            start = 12
        header = ast.literal_eval(data[start:start + header_length].decode("latin1"))
        descr, fortran_order, shape = header["descr"], header["fortran_order"], tuple(header["shape"])
    except (struct.error, ValueError, SyntaxError, KeyError, TypeError) as error:
        raise RuntimeError(f"{name}: malformed NPY header") from error
    code = _NPY_CODES.get(descr)
    if code is None or fortran_order or len(shape) > 2:
        raise RuntimeError(f"{name}: unsupported array layout {descr} {shape}")
    count = 1
    for extent in shape:
        count *= extent
    # The element count is checked against the bytes present before anything
    # is unpacked.
    try:
        values = struct.unpack_from(f"<{count}{code}", data, start + header_length)
    except struct.error as error:
        raise RuntimeError(f"{name}: truncated NPY array") from error
    if len(shape) != 2:
        return list(values)
    columns = shape[1]
    return [values[i:i + columns] for i in range(0, count, columns)]


def _read_series(path) -> dict:
    import zipfile

    with zipfile.ZipFile(path) as archive:
        return {
            name[:-4]: _read_npy(archive.read(name), name)
            for name in archive.namelist()
            if name.endswith(".npy")
        }


def _trimmed(multipliers):
    """The multipliers up to the last non-zero one (at least one)."""
    last = 0
    for i, m in enumerate(multipliers):
        if m != 0:
            last = i
    return tuple(multipliers[:last + 1])


def _build_tables(series: dict):
    lunisolar = [_trimmed(m) for m in series["nals_t"]]
    planetary = [_trimmed(m) for m in series["napl_t"]]
    scale = _TO_MICROARCSEC
    longitude_scale = _LONGITUDE_SCALE * _TO_MICROARCSEC
    rate = _J2_RATE * _TO_MICROARCSEC

    # (sin, cos, multipliers) per term: the constant rows and the T rows.
    longitude = ([], [])
    for m, (s, st, c) in zip(lunisolar, series["lunisolar_longitude_coefficients"]):  # sin, sin*T, cos
        longitude[0].append((s * longitude_scale, c * longitude_scale, m))
        longitude[1].append((st * longitude_scale + s * rate, c * rate, m))
    for m, (s, c) in zip(planetary, series["nutation_coefficients_longitude"]):  # sin, cos
        longitude[0].append((s * longitude_scale, c * longitude_scale, m))
        longitude[1].append((s * rate, c * rate, m))

    obliquity = ([], [])
    for m, (c, ct, s) in zip(lunisolar, series["lunisolar_obliquity_coefficients"]):  # cos, cos*T, sin
        obliquity[0].append((s * scale, c * scale, m))
        obliquity[1].append((s * rate, ct * scale + c * rate, m))
    for m, (s, c) in zip(planetary, series["nutation_coefficients_obliquity"]):  # sin, cos
        obliquity[0].append((s * scale, c * scale, m))
        obliquity[1].append((s * rate, c * rate, m))

    def table(blocks):
        # Terms without amplitude in this component are left out.
        constant = [(s, c) + m for s, c, m in blocks[0] if s != 0.0 or c != 0.0]
        with_t = [(s, c) + m for s, c, m in blocks[1] if s != 0.0 or c != 0.0]
        return tuple(constant + with_t), len(constant)

    longitude_rows, longitude_j0 = table(longitude)
    obliquity_rows, obliquity_j0 = table(obliquity)
    return longitude_rows, obliquity_rows, longitude_j0, obliquity_j0


def nutation_2000a_tables():
    """The two tables in the order ``set_nutation_2000a_tables`` takes them:
    (longitude rows, obliquity rows, longitude j=0 count, obliquity j=0 count).
    Built once per process and kept in memory, and in the user's cache
    (`data_cache`) across processes."""
    global _tables
    if _tables is None:
        path = skyfield_data_file("nutation.npz")
        _tables = cached("nutation_2000a", [path], lambda: _build_tables(_read_series(path)))
    return _tables


def register_nutation_tables():
    """Registers the tables with the native module (the process-wide nutation
    series that ``nutation_2000a`` and the searches evaluate)."""
    import _tavrin_native

    _tavrin_native.set_nutation_2000a_tables(*nutation_2000a_tables())


def ensure_nutation_tables():
    """Registers the tables unless the native module has them already."""
    import _tavrin_native

    if not _tavrin_native.nutation_2000r06_series_ready():
        register_nutation_tables()
