"""``tavrin-native eclipses``: solar and lunar eclipses between two dates."""

import json

from ..eclipses import KINDS, find_eclipses
from ..ephemeris import Ephemeris
from ..formatting import utc_iso, utc_table
from ..progress import Progress
from ..timescale import instant, parse_date
from .common import DATE_HELP

# Spans longer than this (days) show their progress on a terminal.
_LONG_SPAN_DAYS = 20 * 365.25


def format_eclipses(eclipses, path) -> list[str]:
    lines = [
        "Eclipses, greatest eclipse in UTC (Universal Time before 1972)",
        f"ephemeris: {path}",
        f"{'greatest eclipse (UTC)':<22} {'kind':<6} {'type':<10} {'magnitude':>9} {'gamma':>8}",
    ]
    for e in eclipses:
        lines.append(f"{utc_table(e.when.utc):<22} {e.kind:<6} {e.type:<10} {e.magnitude:>9.4f} {e.gamma:>+8.4f}")
    if not eclipses:
        lines.append("(none)")
    return lines


def eclipses_json(eclipses) -> str:
    return json.dumps([
        {"kind": e.kind, "type": e.type, "utc": utc_iso(e.when.utc), "jd_tt": e.when.jd_tt,
         "magnitude": e.magnitude, "gamma": e.gamma}
        for e in eclipses
    ], indent=2)


def run(args) -> int:
    start = instant(parse_date(args.start))
    end = instant(parse_date(args.end))
    with Ephemeris(args.kernel) as ephemeris, Progress("eclipses") as progress:
        show = progress.update if end.jd_tt - start.jd_tt > _LONG_SPAN_DAYS else None
        eclipses = find_eclipses(start, end, args.kind, ephemeris, show)
    if args.json:
        print(eclipses_json(eclipses))
    else:
        print("\n".join(format_eclipses(eclipses, ephemeris.path)))
    return 0


def add_command(subparsers) -> None:
    parser = subparsers.add_parser("eclipses", help="solar and lunar eclipses between two dates")
    parser.add_argument("--from", dest="start", required=True, help=DATE_HELP + "; the first date searched")
    parser.add_argument("--to", dest="end", required=True, help=DATE_HELP + "; the search ends before it")
    parser.add_argument("--kind", choices=KINDS, default="both", help="solar, lunar or both (default)")
    parser.add_argument("--kernel", help="path of an SPK kernel (default: JPL DE421)")
    parser.add_argument("--json", action="store_true", help="print JSON instead of a table")
    parser.set_defaults(handler=run)
