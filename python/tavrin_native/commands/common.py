"""Options and help texts shared by the subcommands: dates, calendars, time
zones and kernels are read the same way by every command."""

import argparse
import json

from ..calendar import CALENDARS
from ..ephemeris import KERNEL_NAMES
from ..formatting import TimeFormat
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


def time_format(args) -> TimeFormat:
    """How the command writes its instants."""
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
