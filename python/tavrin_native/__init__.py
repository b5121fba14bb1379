"""Companion package of the ``_tavrin_native`` extension: the command-line
program and loaders for the data the native module needs."""

from .ephemeris import default_kernel_path
from .leap_seconds import leap_seconds_kernel_path, load_leap_seconds
from .nutation_tables import nutation_2000a_tables, register_nutation_tables

__all__ = [
    "default_kernel_path",
    "leap_seconds_kernel_path",
    "load_leap_seconds",
    "nutation_2000a_tables",
    "register_nutation_tables",
]
