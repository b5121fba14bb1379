"""Companion package of the ``_tavrin_native`` extension: the command-line
program, the time layer, the kernel set-up, the public functions behind each
command and loaders for the data the native module needs.

The names below are imported from their modules on first use, so that
importing the package (as the command-line program does) costs only what a
run needs; the time layer, which every run needs, is imported at once."""

import importlib
from typing import TYPE_CHECKING

# Imported here, after its module has imported the submodule `delta_t`, so
# that the package's `delta_t` is the function and not that submodule.
from .timescale import Instant, delta_t, instant, instant_from_tt, instant_from_ut1, parse_date, ut1_minus_utc

# Public name -> module that defines it.
_EXPORTS = {
    "Aspect": "aspects",
    "CivilTime": "calendar",
    "Angles": "chart", "Chart": "chart", "Placement": "chart", "calculate_chart": "chart",
    "Eclipse": "eclipses", "find_eclipses": "eclipses",
    "Ephemeris": "ephemeris", "default_kernel_path": "ephemeris", "named_kernel_path": "ephemeris",
    "SkyEvent": "events", "find_events": "events",
    "HeliacalEvents": "heliacal", "HeliacalPhase": "heliacal", "heliacal_events": "heliacal",
    "leap_seconds_kernel_path": "leap_seconds", "load_leap_seconds": "leap_seconds",
    "Contact": "local_eclipses", "LocalLunarEclipse": "local_eclipses", "LocalSolarEclipse": "local_eclipses",
    "find_local_eclipses": "local_eclipses",
    "nutation_2000a_tables": "nutation_tables", "register_nutation_tables": "nutation_tables",
    "Observation": "positions", "PlanetaryPositions": "positions", "Position": "positions",
    "RiseSetEvent": "riseset", "find_rise_set": "riseset",
    "BrightStar": "stars", "star_named": "stars",
    "TimeFormat": "formatting",
    "Ayanamsa": "zodiac",
}

# Written out (not derived from _EXPORTS) so that type checkers read it.
__all__ = [
    "Angles", "Aspect", "Ayanamsa", "BrightStar", "Chart", "CivilTime", "Contact", "Eclipse", "Ephemeris",
    "HeliacalEvents", "HeliacalPhase", "Instant", "LocalLunarEclipse", "LocalSolarEclipse", "Observation",
    "Placement", "PlanetaryPositions", "Position", "RiseSetEvent", "SkyEvent", "TimeFormat", "__version__",
    "calculate_chart", "default_kernel_path", "delta_t", "find_eclipses", "find_events", "find_local_eclipses",
    "find_rise_set", "heliacal_events", "instant", "instant_from_tt", "instant_from_ut1",
    "leap_seconds_kernel_path", "load_leap_seconds", "named_kernel_path", "nutation_2000a_tables", "parse_date",
    "register_nutation_tables", "star_named",
    "ut1_minus_utc",
]

DISTRIBUTION = "tavrin-native"

if TYPE_CHECKING:
    from .aspects import Aspect
    from .calendar import CivilTime
    from .chart import Angles, Chart, Placement, calculate_chart
    from .eclipses import Eclipse, find_eclipses
    from .ephemeris import Ephemeris, default_kernel_path, named_kernel_path
    from .events import SkyEvent, find_events
    from .formatting import TimeFormat
    from .heliacal import HeliacalEvents, HeliacalPhase, heliacal_events
    from .leap_seconds import leap_seconds_kernel_path, load_leap_seconds
    from .local_eclipses import Contact, LocalLunarEclipse, LocalSolarEclipse, find_local_eclipses
    from .nutation_tables import nutation_2000a_tables, register_nutation_tables
    from .positions import Observation, PlanetaryPositions, Position
    from .riseset import RiseSetEvent, find_rise_set
    from .stars import BrightStar, star_named
    from .zodiac import Ayanamsa

    __version__: str


def _version() -> str:
    """The installed distribution's version; in a source tree that is not
    installed, the version its pyproject.toml declares."""
    from importlib import metadata

    try:
        return metadata.version(DISTRIBUTION)
    except metadata.PackageNotFoundError:
        pass
    import tomllib
    from pathlib import Path

    pyproject = Path(__file__).resolve().parent.parent.parent / "pyproject.toml"
    try:
        project = tomllib.loads(pyproject.read_text(encoding="utf-8")).get("project", {})
    except (OSError, tomllib.TOMLDecodeError):
        return "0+unknown"
    if project.get("name") != DISTRIBUTION or not isinstance(project.get("version"), str):
        return "0+unknown"
    return f"{project['version']}+source"


def __getattr__(name: str):
    if name == "__version__":
        value = _version()
    elif name in _EXPORTS:
        value = getattr(importlib.import_module(f".{_EXPORTS[name]}", __name__), name)
    else:
        raise AttributeError(f"module {__name__!r} has no attribute {name!r}")
    globals()[name] = value
    return value


def __dir__() -> list[str]:
    return sorted(set(globals()) | set(__all__))
