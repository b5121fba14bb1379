"""Options and help texts shared by the subcommands: dates, calendars, time
zones and kernels are read the same way by every command."""

import argparse
import json

from ..calendar import CALENDARS
from ..ephemeris import KERNEL_NAMES
from ..formatting import TimeFormat, set_seconds
from ..sites import Range
from ..timescale import parse_date

DATE_HELP = ("ISO-8601 date or date and time (2024-03-20, 2024-03-20T14:30, 2024-03-20T14:30:00+01:00; "
             "years of any sign: -0500-03-01 is 501 BC), UTC unless an offset or --tz is given; "
             "before 1972 the time is Universal Time (UT1)")

KERNEL_HELP = (f"SPK kernel: a path or one of the names {', '.join(KERNEL_NAMES)} (default: de440, JPL DE440, "
               "1549-12-31 to 2650-01-25; de421 covers 1899-07-29 to 2053-10-09); repeat it to load several "
               "kernels, a later one taking precedence where they overlap")

# Options whose value is a date, and may begin with a minus sign (a year
# before year 0) that argparse would otherwise take for an option.
DATE_OPTIONS = ("--date", "--from", "--to")


class _InRange(argparse.Action):
    """Stores an option's number once its range holds it; otherwise the
    ValueError of `Range.read` ends the run as every error does (one line,
    exit 1), before the command does any work."""

    def __init__(self, option_strings, dest, limits: Range, **kwargs):
        super().__init__(option_strings, dest, **kwargs)
        self.limits = limits

    def __call__(self, parser, namespace, values, option_string=None):
        setattr(namespace, self.dest, self.limits.read(option_string, values))


def add_number_option(parser: argparse.ArgumentParser, flag: str, limits: Range, help: str, **kwargs) -> None:
    """A numeric option read and checked against its range; its help ends
    with the range's words (and the default, when there is one)."""
    default = kwargs.get("default")
    words = limits.words if default is None else f"{limits.words}, default {default:g}"
    parser.add_argument(flag, action=_InRange, limits=limits, help=f"{help} ({words})", **kwargs)


def add_time_options(parser: argparse.ArgumentParser) -> None:
    parser.add_argument("--calendar", choices=CALENDARS, default="auto",
                        help="calendar of the dates read and written: auto (Julian before 1582-10-15, Gregorian "
                             "from then on; the default), gregorian (proleptic) or julian")
    parser.add_argument("--tz", metavar="ZONE",
                        help="IANA time zone (such as Europe/London) of dates given without an offset and of "
                             "the times printed (default: UTC)")


def add_kernel_option(parser: argparse.ArgumentParser) -> None:
    parser.add_argument("--kernel", action="append", metavar="PATH|NAME", help=KERNEL_HELP)


def add_json_option(parser: argparse.ArgumentParser) -> None:
    parser.add_argument("--json", action="store_true", help="print JSON instead of a table")


def add_dms_option(parser: argparse.ArgumentParser) -> None:
    parser.add_argument("--dms", action="store_true",
                        help="write angles in tables as degrees, minutes and seconds (default: to the minute)")


def time_format(args) -> TimeFormat:
    """How the command writes its instants; also sets how its tables write
    angles (to the second with --dms, for the commands that have it)."""
    set_seconds(getattr(args, "dms", False))
    return TimeFormat(args.calendar, args.tz)


def read_date(args, text: str | None):
    """A date option's value as the command's time options read it."""
    return parse_date(text, args.calendar, args.tz)


def calendar_key(fmt: TimeFormat, moments) -> dict:
    """{"calendar": "julian"} for JSON output when any of the moments is
    written in the Julian calendar; else nothing."""
    return {"calendar": "julian"} if any(fmt.is_julian(m) for m in moments) else {}


def kernel_keys(ephemeris) -> dict:
    """The JSON keys naming the kernels of a result."""
    return {"kernel": ephemeris.name, "kernel_paths": list(ephemeris.paths)}


def print_json(document) -> None:
    print(json.dumps(document, indent=2))


def join_negative_dates(argv: list[str]) -> list[str]:
    """Joins a date option and a value that starts with a minus sign
    ("--date -0500-03-01") into one token ("--date=-0500-03-01")."""
    out: list[str] = []
    i = 0
    while i < len(argv):
        arg = argv[i]
        if arg in DATE_OPTIONS and i + 1 < len(argv) and argv[i + 1][:1] == "-" and argv[i + 1][1:2].isdigit():
            out.append(f"{arg}={argv[i + 1]}")
            i += 2
            continue
        out.append(arg)
        i += 1
    return out
