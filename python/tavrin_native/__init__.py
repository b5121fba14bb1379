"""Companion package of the ``_tavrin_native`` extension: the command-line
program, the time layer, the kernel set-up and loaders for the data the
native module needs."""

from .ephemeris import Ephemeris, default_kernel_path
from .leap_seconds import leap_seconds_kernel_path, load_leap_seconds
from .nutation_tables import nutation_2000a_tables, register_nutation_tables
from .positions import PlanetaryPositions, Position
from .timescale import Instant, delta_t, instant, instant_from_tt, parse_date, ut1_minus_utc

__all__ = [
    "Ephemeris",
    "Instant",
    "PlanetaryPositions",
    "Position",
    "default_kernel_path",
    "delta_t",
    "instant",
    "instant_from_tt",
    "leap_seconds_kernel_path",
    "load_leap_seconds",
    "nutation_2000a_tables",
    "parse_date",
    "register_nutation_tables",
    "ut1_minus_utc",
]
