"""The shipped type stubs: generated from the built module (scripts/stubs),
strict-clean for the example that uses the main entry points, and installed
where type checkers look for them."""

import os
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parent.parent
STUBS = ROOT / "python" / "_tavrin_native-stubs" / "__init__.pyi"
EXAMPLE = ROOT / "examples" / "python_use.py"


def _run(args, **kwargs):
    return subprocess.run([sys.executable, *map(str, args)], capture_output=True, text=True, timeout=600,
                          **kwargs)


def test_shipped_stubs_match_the_module():
    result = _run([ROOT / "scripts" / "stubs", "--check"])
    assert result.returncode == 0, result.stdout[-4000:] + result.stderr[-2000:]


def test_example_passes_mypy_strict(tmp_path):
    # Outside site-packages a stub-only package is not looked for, so the
    # stubs are handed to mypy as a plain _tavrin_native.pyi; stub modules
    # are followed silently like the companion package, so that only the
    # example's own code is judged.
    shutil.copy(STUBS, tmp_path / "_tavrin_native.pyi")
    config = tmp_path / "mypy.ini"
    config.write_text("[mypy]\nfollow_imports = silent\nfollow_imports_for_stubs = True\n")
    env = dict(os.environ, MYPYPATH=os.pathsep.join([str(tmp_path), str(ROOT / "python")]))
    result = _run(["-m", "mypy", "--strict", "--config-file", config, "--cache-dir", tmp_path / "cache",
                   EXAMPLE.parent], env=env, cwd=tmp_path)
    assert result.returncode == 0, result.stdout + result.stderr


def test_example_runs():
    result = _run([EXAMPLE])
    assert result.returncode == 0, result.stderr
    lines = result.stdout.splitlines()
    assert lines[0].startswith("2026-03-20 12:00 UTC = TDB Julian day 2461120.0008")
    assert lines[1].startswith("geocentric Moon: 369,0")
    assert [line.split()[0] for line in lines[-3:]] == ["Sun", "Moon", "Mercury"]


def test_installed_layout():
    """Where the module is installed (a wheel, not a build directory), its
    stubs sit beside it as _tavrin_native-stubs and the companion package is
    marked as typed."""
    import _tavrin_native
    import tavrin_native

    site = Path(_tavrin_native.__file__).parent
    if not (site / "_tavrin_native-stubs").exists() and "site-packages" not in site.parts:
        pytest.skip("the module is imported from a build directory")
    assert (site / "_tavrin_native-stubs" / "__init__.pyi").read_text() == STUBS.read_text()
    assert (Path(tavrin_native.__file__).parent / "py.typed").exists()
