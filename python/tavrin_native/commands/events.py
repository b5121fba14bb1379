"""``tavrin-native events``: ingresses, stations and lunar phases in a span."""

from ..events import body_names, find_events
from ..formatting import sign_degrees_minutes
from ..positions import PlanetaryPositions
from ..progress import Progress
from ..timescale import instant
from .common import (DATE_HELP, add_dms_option, add_json_option, add_kernel_option, add_time_options, calendar_key,
                     kernel_keys, print_json, read_date, time_format)


def format_events(first, last, ephemeris, events, fmt) -> list[str]:
    lines = [
        f"Events from {fmt.label(first.utc)} to {fmt.label(last.utc)}, apparent geocentric longitudes, "
        "true ecliptic and equinox of date",
        f"ephemeris: {ephemeris.name} ({', '.join(ephemeris.paths)})",
        f"{'date and time':<19}  {'body':<8} {'event':<18} {'sign':<11} {'longitude'}",
    ]
    for e in events:
        # An ingress's longitude is written within the sign entered, which a
        # body entering backwards reaches at the sign's last minute.
        lines.append(f"{fmt.table(e.utc):<19}  {e.body:<8} {e.event:<18} {e.sign or '':<11} "
                     f"{sign_degrees_minutes(e.longitude, e.sign)}".rstrip())
    return lines


def events_document(first, last, ephemeris, events, fmt) -> dict:
    items = []
    for e in events:
        item = {"event": e.event, "body": e.body, **fmt.json_times(e.utc), "jd_tt": e.jd_tt, "longitude": e.longitude}
        if e.sign is not None:
            item["sign"] = e.sign
        items.append(item)
    return {"from": fmt.json_times(first.utc)["utc"], "to": fmt.json_times(last.utc)["utc"],
            **calendar_key(fmt, [first.utc, last.utc, *(e.utc for e in events)]), **kernel_keys(ephemeris),
            "events": items}


def run(args) -> int:
    fmt = time_format(args)
    bodies = body_names(args.body)
    first = instant(read_date(args, args.start))
    last = instant(read_date(args, args.end))
    fmt.check_span(first, last)
    with PlanetaryPositions(args.kernel, args.calendar) as positions, Progress("events") as progress:
        events = find_events(first, last, bodies, positions, progress, args.calendar)
    if args.json:
        print_json(events_document(first, last, positions.ephemeris, events, fmt))
    else:
        print("\n".join(format_events(first, last, positions.ephemeris, events, fmt)))
    return 0


def add_command(subparsers) -> None:
    parser = subparsers.add_parser(
        "events", help="sign ingresses, stations and lunar phases between two dates, in time order")
    parser.add_argument("--from", dest="start", required=True, help=DATE_HELP + " (start, included)")
    parser.add_argument("--to", dest="end", required=True, help=DATE_HELP + " (end, excluded)")
    parser.add_argument("--body", action="append", metavar="NAME",
                        help="restrict to a body (Sun, Moon, Mercury ... Pluto; any case; repeatable; "
                             "default: all ten; the Moon brings the lunar phases)")
    add_time_options(parser)
    add_kernel_option(parser)
    add_json_option(parser)
    add_dms_option(parser)
    parser.set_defaults(handler=run)
