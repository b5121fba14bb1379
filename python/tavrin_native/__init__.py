"""Companion package of the ``_tavrin_native`` extension: the command-line
program, the time layer, the kernel set-up, the public functions behind each
command and loaders for the data the native module needs."""

from .aspects import Aspect
from .calendar import CivilTime
from .chart import Angles, Chart, Placement, calculate_chart
from .eclipses import Eclipse, find_eclipses
from .ephemeris import Ephemeris, default_kernel_path, named_kernel_path
from .events import SkyEvent, find_events
from .heliacal import HeliacalEvents, HeliacalPhase, heliacal_events
from .leap_seconds import leap_seconds_kernel_path, load_leap_seconds
from .local_eclipses import Contact, LocalLunarEclipse, LocalSolarEclipse, find_local_eclipses
from .nutation_tables import nutation_2000a_tables, register_nutation_tables
from .positions import Observation, PlanetaryPositions, Position
from .riseset import RiseSetEvent, find_rise_set
from .stars import BrightStar, star_named
from .formatting import TimeFormat
from .zodiac import Ayanamsa
from .timescale import Instant, delta_t, instant, instant_from_tt, instant_from_ut1, parse_date, ut1_minus_utc

__all__ = [
    "Angles",
    "Aspect",
    "Ayanamsa",
    "BrightStar",
    "Chart",
    "CivilTime",
    "Contact",
    "Eclipse",
    "Ephemeris",
    "HeliacalEvents",
    "HeliacalPhase",
    "Instant",
    "LocalLunarEclipse",
    "LocalSolarEclipse",
    "Observation",
    "Placement",
    "PlanetaryPositions",
    "Position",
    "RiseSetEvent",
    "SkyEvent",
    "TimeFormat",
    "calculate_chart",
    "default_kernel_path",
    "delta_t",
    "find_eclipses",
    "find_events",
    "find_local_eclipses",
    "find_rise_set",
    "heliacal_events",
    "instant",
    "instant_from_tt",
    "instant_from_ut1",
    "leap_seconds_kernel_path",
    "load_leap_seconds",
    "named_kernel_path",
    "nutation_2000a_tables",
    "parse_date",
    "register_nutation_tables",
    "star_named",
    "ut1_minus_utc",
]
