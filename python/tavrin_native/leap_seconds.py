"""The package's own leap-seconds kernel and its loader."""

import os
from typing import TYPE_CHECKING

if TYPE_CHECKING:
    from pathlib import Path

_KERNEL_NAME = "tavrin_leapseconds.tls"

# Whether a kernel has been installed in this process, by the user or by
# the package on first need.
_loaded = False


def _kernel_file() -> str:
    # Text, not a Path: every command loads the kernel, and pathlib costs
    # more start-up than the rest of this module.
    return os.path.join(os.path.dirname(os.path.realpath(__file__)), "data", _KERNEL_NAME)


def leap_seconds_kernel_path() -> "Path":
    """Path of the leap-seconds kernel shipped with this package (the offsets
    TAI - UTC from 1972 through the leap second of 2017 January 1)."""
    from pathlib import Path

    return Path(_kernel_file())


def _load(kernel: str) -> None:
    import _tavrin_native

    global _loaded
    _tavrin_native.load_naif_lsk(kernel)
    _loaded = True


def load_leap_seconds(path=None) -> "Path":
    """Installs a leap-seconds kernel as the native module's process-wide
    table: the package's own unless `path` names another. Returns the path."""
    from pathlib import Path

    kernel = Path(path) if path is not None else leap_seconds_kernel_path()
    _load(str(kernel))
    return kernel


def ensure_leap_seconds() -> None:
    """Installs the package's kernel unless one is installed already (a
    kernel the user loaded stays in force)."""
    if not _loaded:
        _load(_kernel_file())
