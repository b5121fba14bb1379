"""``tavrin-native events``: ingresses, stations and lunar phases in a span."""

import json

from ..events import find_events
from ..formatting import sign_degrees_minutes, time_label, utc_iso, utc_table
from ..positions import PlanetaryPositions
from ..progress import Progress
from ..timescale import instant, parse_date
from .common import DATE_HELP


def format_events(first, last, path, events) -> list[str]:
    lines = [
        f"Events from {time_label(first.utc)} to {time_label(last.utc)}, apparent geocentric longitudes, "
        "true ecliptic and equinox of date",
        f"ephemeris: {path}",
        f"{'date and time':<19}  {'body':<8} {'event':<18} {'sign':<11} {'longitude'}",
    ]
    for e in events:
        lines.append(f"{utc_table(e.utc):<19}  {e.body:<8} {e.event:<18} {e.sign or '':<11} "
                     f"{sign_degrees_minutes(e.longitude)}".rstrip())
    return lines


def events_json(events) -> str:
    items = []
    for e in events:
        item = {"event": e.event, "body": e.body, "utc": utc_iso(e.utc), "jd_tt": e.jd_tt, "longitude": e.longitude}
        if e.sign is not None:
            item["sign"] = e.sign
        items.append(item)
    return json.dumps(items, indent=2)


def run(args) -> int:
    first = instant(parse_date(args.start))
    last = instant(parse_date(args.end))
    with PlanetaryPositions(args.kernel) as positions, Progress("events") as progress:
        events = find_events(first, last, args.body, positions, progress)
    if args.json:
        print(events_json(events))
    else:
        print("\n".join(format_events(first, last, positions.path, events)))
    return 0


def add_command(subparsers) -> None:
    parser = subparsers.add_parser(
        "events", help="sign ingresses, stations and lunar phases between two dates, in time order")
    parser.add_argument("--from", dest="start", required=True, help=DATE_HELP + " (start, included)")
    parser.add_argument("--to", dest="end", required=True, help=DATE_HELP + " (end, excluded)")
    parser.add_argument("--body", action="append", metavar="NAME",
                        help="restrict to a body (Sun, Moon, Mercury ... Pluto; any case; repeatable; "
                             "default: all ten; the Moon brings the lunar phases)")
    parser.add_argument("--kernel", help="path of an SPK kernel (default: JPL DE421)")
    parser.add_argument("--json", action="store_true", help="print JSON instead of a table")
    parser.set_defaults(handler=run)
