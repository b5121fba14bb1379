"""The package's own leap-seconds kernel and its loader."""

from pathlib import Path

_KERNEL_NAME = "tavrin_leapseconds.tls"

# Whether a kernel has been installed in this process, by the user or by
# the package on first need.
_loaded = False


def leap_seconds_kernel_path() -> Path:
    """Path of the leap-seconds kernel shipped with this package (the offsets
    TAI - UTC from 1972 through the leap second of 2017 January 1)."""
    return Path(__file__).resolve().parent / "data" / _KERNEL_NAME


def load_leap_seconds(path=None) -> Path:
    """Installs a leap-seconds kernel as the native module's process-wide
    table: the package's own unless `path` names another. Returns the path."""
    import _tavrin_native

    global _loaded
    kernel = Path(path) if path is not None else leap_seconds_kernel_path()
    _tavrin_native.load_naif_lsk(str(kernel))
    _loaded = True
    return kernel


def ensure_leap_seconds() -> None:
    """Installs the package's kernel unless one is installed already (a
    kernel the user loaded stays in force)."""
    if not _loaded:
        load_leap_seconds()
