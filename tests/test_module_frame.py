"""The module frame: identity, import behaviour and exception translation."""

import glob
import importlib
import os
import shutil
import subprocess
import sys

import pytest

import daf_files
from lock_release import other_thread_runs_during


def test_docstring_and_repeated_import_yield_one_module(native):
    assert native.__doc__ == "Tavrin Native Backend Forge"
    del sys.modules["_tavrin_native"]
    try:
        again = importlib.import_module("_tavrin_native")
    finally:
        sys.modules["_tavrin_native"] = native
    assert again is native
    assert again.Vec3 is native.Vec3


def _python313():
    roots = [os.environ.get("PYENV_ROOT", os.path.expanduser("~/.pyenv"))]
    found = shutil.which("python3.13")
    candidates = ([found] if found else []) + sorted(
        p for root in roots for p in glob.glob(os.path.join(root, "versions", "3.13*", "bin", "python3.13"))
    )
    for candidate in candidates:
        probe = subprocess.run([candidate, "-c", "import sys; print(sys.version_info[:2])"],
                               capture_output=True, text=True)
        if probe.returncode == 0 and probe.stdout.strip() == "(3, 13)":
            return candidate
    return None


def test_import_under_python_313_fails_with_version_mismatch(native, tmp_path):
    python313 = _python313()
    if python313 is None:
        pytest.skip("no CPython 3.13 on this machine")
    # A plain ".so" name is importable by any interpreter version.
    shutil.copy(native.__file__, tmp_path / "_tavrin_native.so")
    script = (
        "import sys\n"
        f"sys.path.insert(0, {str(tmp_path)!r})\n"
        "try:\n"
        "    import _tavrin_native\n"
        "except ImportError as exc:\n"
        "    expected = ('Python version mismatch: module was compiled for Python 3.12, '\n"
        "                'but the interpreter version is incompatible: ' + sys.version + '.')\n"
        "    print('MATCH' if str(exc) == expected else 'MISMATCH: ' + str(exc))\n"
        "else:\n"
        "    print('IMPORTED')\n"
    )
    result = subprocess.run([python313, "-c", script], capture_output=True, text=True)
    assert result.stdout.strip() == "MATCH", result.stdout + result.stderr


def test_only_the_entry_point_is_exported(native):
    nm = shutil.which("nm")
    if nm is None:
        pytest.skip("nm is not available")
    out = subprocess.run([nm, "-D", "--defined-only", native.__file__], capture_output=True, text=True, check=True)
    symbols = [line.split()[-1] for line in out.stdout.splitlines() if line.strip()]
    assert symbols == ["PyInit__tavrin_native"]


@pytest.mark.parametrize(
    "kind, expected",
    [
        ("invalid_argument", ValueError),
        ("domain_error", ValueError),
        ("length_error", ValueError),
        ("range_error", ValueError),
        ("out_of_range", IndexError),
        ("overflow_error", OverflowError),
        ("runtime_error", RuntimeError),
        ("logic_error", RuntimeError),
        ("value_error", ValueError),
        ("cast_error", RuntimeError),
    ],
)
def test_native_exceptions_translate_by_the_table(testing, kind, expected):
    with pytest.raises(expected) as info:
        testing.raise_native(kind, f"message of {kind}")
    assert type(info.value) is expected
    assert str(info.value) == f"message of {kind}"


def test_allocation_failure_and_unknown_exceptions(testing):
    with pytest.raises(MemoryError):
        testing.raise_native("bad_alloc")
    with pytest.raises(RuntimeError, match="^Caught an unknown exception!$"):
        testing.raise_native("unknown")


@pytest.mark.parametrize(
    "call, expected, message",
    [
        (lambda n: n.Mat3().inverse(), RuntimeError, "Mat3::inverse: matrix is singular"),
        (lambda n: n.Vec3(0.0, 0.0, 0.0).unit(), RuntimeError, "Vec3::unit: cannot normalise a zero vector"),
        (lambda n: n.read_daf_catalog("/nonexistent/kernel.bsp"), RuntimeError, "unable to open DAF file"),
    ],
)
def test_real_functions_raise_translated_exceptions(native, call, expected, message):
    with pytest.raises(expected) as info:
        call(native)
    assert type(info.value) is expected and str(info.value) == message


def test_argument_type_mismatch_is_type_error(native):
    with pytest.raises(TypeError):
        native.angular_separation(1.0, 2.0)
    with pytest.raises(TypeError):
        native.Mat3.mul_vec(native.Mat3.identity(), [1.0, 0.0, 0.0])
    with pytest.raises(TypeError):
        native.read_daf_catalog(42)


@pytest.fixture(scope="module")
def long_catalogue(tmp_path_factory):
    """A DAF whose catalogue takes milliseconds to read: a chain of 2,000
    summary records of 25 summaries each."""
    summary = ((0.0, 86400.0), (399, 3, 1, 2, 385, 400))
    records = [daf_files.file_record(fward=2)]
    count = 2000
    for k in range(count):
        nxt = 0.0 if k == count - 1 else float(2 * k + 4)
        records.append(daf_files.summary_record([summary] * 25, next_record=nxt))
        records.append(daf_files.name_record([b"segment"] * 25))
    return str(daf_files.write_records(tmp_path_factory.mktemp("long") / "long.bsp", records))


def test_lock_release_is_detected_only_where_it_happens(native, long_catalogue):
    assert len(native.read_daf_catalog(long_catalogue)["summaries"]) == 50000
    assert other_thread_runs_during(lambda: native.read_daf_catalog(long_catalogue))
    assert not other_thread_runs_during(lambda: native.Mat3.rot_x(0.5).inverse())
