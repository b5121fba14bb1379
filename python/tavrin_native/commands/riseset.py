"""``tavrin-native riseset``: risings, transits, settings and twilights at a site."""

from ..ephemeris import Ephemeris
from ..formatting import degrees_minutes, signed_degrees_minutes, site
from ..progress import Progress
from ..riseset import HORIZON_DEG, find_rise_set
from ..sites import ELEVATION, LATITUDE, LONGITUDE, signed_longitude
from ..timescale import instant
from .common import (DATE_HELP, add_json_option, add_kernel_option, add_number_option, add_time_options,
                     calendar_key, kernel_keys, print_json, read_date, time_format)


def format_events(first, last, latitude, longitude, elevation, ephemeris, events, fmt) -> list[str]:
    lines = [
        f"Risings, transits and settings at {site(latitude, longitude)}, elevation {elevation:g} m, "
        f"from {fmt.label(first.utc)} to {fmt.label(last.utc)}",
        f"rising and setting: upper limb of the Sun and Moon, centre of a planet, at geometric altitude "
        f"{signed_degrees_minutes(HORIZON_DEG)}; ephemeris: {ephemeris.name} ({', '.join(ephemeris.paths)})",
        f"{'date and time':<19}  {'body':<8} {'event':<18} {'azimuth':>8} {'altitude':>9}",
    ]
    for e in events:
        azimuth = degrees_minutes(e.azimuth) if e.azimuth is not None else ""
        altitude = signed_degrees_minutes(e.altitude) if e.altitude is not None else ""
        lines.append(f"{fmt.table(e.utc):<19}  {e.body:<8} {e.event:<18} {azimuth:>8} {altitude:>9}".rstrip())
    if not events:
        lines.append("no event in the span")
    return lines


def event_item(e, fmt) -> dict:
    item = {"body": e.body, "event": e.event, **fmt.json_times(e.utc), "jd_ut": e.jd_ut}
    if e.azimuth is not None:
        item["azimuth"] = e.azimuth
    if e.altitude is not None:
        item["altitude"] = e.altitude
    return item


def events_document(first, last, latitude, longitude, elevation, ephemeris, events, fmt) -> dict:
    return {"latitude": latitude, "longitude": longitude, "elevation": elevation,
            "from": fmt.json_times(first.utc)["utc"], "to": fmt.json_times(last.utc)["utc"],
            **calendar_key(fmt, [first.utc, last.utc, *(e.utc for e in events)]), **kernel_keys(ephemeris),
            "events": [event_item(e, fmt) for e in events]}


def run(args) -> int:
    fmt = time_format(args)
    first = instant(read_date(args, args.start))
    last = instant(read_date(args, args.end))
    fmt.check_span(first, last)
    with Ephemeris(args.kernel) as ephemeris, Progress("riseset") as progress:
        events = find_rise_set(args.lat, args.lon, first, last, args.body, args.elevation, args.twilight, ephemeris,
                               progress, args.calendar)
    longitude = signed_longitude(args.lon)
    if args.json:
        print_json(events_document(first, last, args.lat, longitude, args.elevation, ephemeris, events, fmt))
    else:
        print("\n".join(format_events(first, last, args.lat, longitude, args.elevation, ephemeris, events, fmt)))
    return 0


def add_command(subparsers) -> None:
    parser = subparsers.add_parser(
        "riseset", help="risings, upper transits and settings (and the Sun's twilights) at a site, in time order")
    add_number_option(parser, "--lat", LATITUDE, "geodetic latitude, north positive", required=True)
    add_number_option(parser, "--lon", LONGITUDE, "longitude, east positive", required=True)
    add_number_option(parser, "--elevation", ELEVATION, "height above the WGS-84 ellipsoid", default=0.0)
    parser.add_argument("--from", dest="start", required=True, help=DATE_HELP + " (start, included)")
    parser.add_argument("--to", dest="end", required=True, help=DATE_HELP + " (end, excluded)")
    parser.add_argument("--body", action="append", metavar="NAME",
                        help="a body (Sun, Moon, Mercury ... Pluto; any case; repeatable; default: Sun and Moon)")
    parser.add_argument("--twilight", action="store_true",
                        help="with the Sun, add its civil, nautical and astronomical dawns and dusks (centre at -6, "
                             "-12, -18 degrees)")
    add_time_options(parser)
    add_kernel_option(parser)
    add_json_option(parser)
    parser.set_defaults(handler=run)
