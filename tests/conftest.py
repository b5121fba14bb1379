import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).parent))

from tavrin_native.ephemeris import named_kernel_path  # noqa: E402

import daf_files  # noqa: E402


@pytest.fixture(scope="session")
def native():
    import _tavrin_native

    return _tavrin_native


@pytest.fixture(scope="session")
def testing():
    import _tavrin_native_testing

    return _tavrin_native_testing


@pytest.fixture(scope="session")
def de421_path():
    return str(named_kernel_path("de421"))


@pytest.fixture(scope="session")
def de440_path():
    return str(named_kernel_path("de440"))


@pytest.fixture(scope="session")
def de421_big_endian(de421_path, tmp_path_factory):
    return str(daf_files.to_big_endian(de421_path, tmp_path_factory.mktemp("be") / "de421_be.bsp"))


@pytest.fixture(scope="session")
def de421_legacy(de421_path, tmp_path_factory):
    return str(daf_files.to_legacy(de421_path, tmp_path_factory.mktemp("legacy") / "de421_legacy.bsp"))
