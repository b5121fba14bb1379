"""``tavrin-native events``: ingresses, stations and lunar phases in a span."""

from ..events import find_events
from ..formatting import sign_degrees_minutes
from ..positions import PlanetaryPositions
from ..progress import Progress
from ..timescale import instant
from .common import (DATE_HELP, add_dms_option, add_json_option, add_kernel_option, add_time_options, calendar_key,
                     kernel_keys, print_json, read_date, time_format)
from .zodiac_options import (add_body_options, add_zodiac_options, chosen_ayanamsa, chosen_bodies, zodiac_keys,
                             zodiac_title)


def format_events(first, last, ephemeris, events, fmt, ayanamsa=None) -> list[str]:
    width = max([8, *(len(e.body) for e in events)])
    lines = [
        f"Events from {fmt.label(first.utc)} to {fmt.label(last.utc)}, apparent geocentric longitudes, "
        + zodiac_title(ayanamsa) + (" at the start" if ayanamsa is not None else ""),
        f"ephemeris: {ephemeris.name} ({', '.join(ephemeris.paths)})",
        f"{'date and time':<19}  {'body':<{width}} {'event':<18} {'sign':<11} {'longitude'}",
    ]
    for e in events:
        # An ingress's longitude is written within the sign entered, which a
        # body entering backwards reaches at the sign's last minute.
        lines.append(f"{fmt.table(e.utc):<19}  {e.body:<{width}} {e.event:<18} {e.sign or '':<11} "
                     f"{sign_degrees_minutes(e.longitude, e.sign)}".rstrip())
    return lines


def events_document(first, last, ephemeris, events, fmt, ayanamsa=None) -> dict:
    items = []
    for e in events:
        item = {"event": e.event, "body": e.body, **fmt.json_times(e.utc), "jd_tt": e.jd_tt, "longitude": e.longitude}
        if e.sign is not None:
            item["sign"] = e.sign
        items.append(item)
    return {"from": fmt.json_times(first.utc)["utc"], "to": fmt.json_times(last.utc)["utc"],
            **calendar_key(fmt, [first.utc, last.utc, *(e.utc for e in events)]), **kernel_keys(ephemeris),
            **zodiac_keys(ayanamsa), "events": items}


def run(args) -> int:
    fmt = time_format(args)
    bodies, name = chosen_bodies(args), chosen_ayanamsa(args)
    first = instant(read_date(args, args.start))
    last = instant(read_date(args, args.end))
    fmt.check_span(first, last)
    with PlanetaryPositions(args.kernel, args.calendar) as positions, Progress("events") as progress:
        events = find_events(first, last, bodies, positions, progress, args.calendar, args.zodiac, name)
        ayanamsa = positions.ayanamsa_at(first, name) if name is not None else None
    if args.json:
        print_json(events_document(first, last, positions.ephemeris, events, fmt, ayanamsa))
    else:
        print("\n".join(format_events(first, last, positions.ephemeris, events, fmt, ayanamsa)))
    return 0


def add_command(subparsers) -> None:
    parser = subparsers.add_parser(
        "events", help="sign ingresses, stations and lunar phases between two dates, in time order")
    parser.add_argument("--from", dest="start", required=True, help=DATE_HELP + " (start, included)")
    parser.add_argument("--to", dest="end", required=True, help=DATE_HELP + " (end, excluded)")
    add_body_options(parser, "the ten bodies; the Moon brings the lunar phases")
    add_zodiac_options(parser)
    add_time_options(parser)
    add_kernel_option(parser)
    add_json_option(parser)
    add_dms_option(parser)
    parser.set_defaults(handler=run)
