"""``tavrin-native eclipses``: solar and lunar eclipses between two dates."""

from ..eclipses import KINDS, find_eclipses
from ..ephemeris import Ephemeris
from ..progress import Progress
from ..timescale import instant
from .common import (DATE_HELP, add_dms_option, add_json_option, add_kernel_option, add_time_options, calendar_key,
                     kernel_keys, print_json, read_date, time_format)

# Spans longer than this (days) show their progress on a terminal.
_LONG_SPAN_DAYS = 20 * 365.25


def format_eclipses(eclipses, ephemeris, fmt) -> list[str]:
    # Greatest eclipse is found to within about 10 s (Brent's tolerance on
    # the Julian day): the table gives it to the minute, JSON in full.
    lines = [
        f"Eclipses, greatest eclipse in {fmt.scale_name()}, to the minute",
        f"ephemeris: {ephemeris.name} ({', '.join(ephemeris.paths)})",
        f"{'greatest eclipse':<20} {'kind':<6} {'type':<10} {'magnitude':>9} {'gamma':>8}",
    ]
    for e in eclipses:
        lines.append(f"{fmt.table_minute(e.utc):<20} {e.kind:<6} {e.type:<10} {e.magnitude:>9.4f} "
                     f"{e.gamma:>+8.4f}")
    if not eclipses:
        lines.append("(none)")
    return lines


def eclipses_document(start, end, ephemeris, eclipses, fmt) -> dict:
    items = [{"kind": e.kind, "type": e.type, **fmt.json_times(e.utc), "jd_tt": e.jd_tt, "magnitude": e.magnitude,
              "gamma": e.gamma} for e in eclipses]
    return {"from": fmt.json_times(start.utc)["utc"], "to": fmt.json_times(end.utc)["utc"],
            **calendar_key(fmt, [start.utc, end.utc, *(e.utc for e in eclipses)]), **kernel_keys(ephemeris),
            "eclipses": items}


def run(args) -> int:
    fmt = time_format(args)
    start = instant(read_date(args, args.start))
    end = instant(read_date(args, args.end))
    fmt.check_span(start, end)
    with Ephemeris(args.kernel) as ephemeris, Progress("eclipses") as progress:
        show = progress.update if end.jd_tt - start.jd_tt > _LONG_SPAN_DAYS else None
        eclipses = find_eclipses(start, end, args.kind, ephemeris, show, args.calendar)
    if args.json:
        print_json(eclipses_document(start, end, ephemeris, eclipses, fmt))
    else:
        print("\n".join(format_eclipses(eclipses, ephemeris, fmt)))
    return 0


def add_command(subparsers) -> None:
    parser = subparsers.add_parser("eclipses", help="solar and lunar eclipses between two dates")
    parser.add_argument("--from", dest="start", required=True, help=DATE_HELP + "; the first date searched")
    parser.add_argument("--to", dest="end", required=True, help=DATE_HELP + "; the search ends before it")
    parser.add_argument("--kind", choices=KINDS, default="both", help="solar, lunar or both (default)")
    add_time_options(parser)
    add_kernel_option(parser)
    add_json_option(parser)
    add_dms_option(parser)
    parser.set_defaults(handler=run)
