"""Location of the default planetary ephemeris."""

from importlib import resources
from pathlib import Path


def default_kernel_path() -> Path:
    """Path of JPL DE421 (1900-2050) as shipped by the ``skyfield-data`` package."""
    # The file is located directly: skyfield_data's own accessor warns about the
    # expiry of unrelated Earth-orientation files it ships beside the kernel.
    path = Path(str(resources.files("skyfield_data") / "data" / "de421.bsp"))
    if not path.is_file():
        raise FileNotFoundError(f"default ephemeris not found at {path}")
    return path
