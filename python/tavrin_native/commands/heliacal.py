"""``tavrin-native heliacal``: heliacal rising and setting of a bright star."""

import json

from ..formatting import signed_degrees_minutes, site, time_label, utc_iso, utc_table
from ..heliacal import heliacal_events
from .common import DATE_HELP, add_json_option, add_kernel_option, add_time_options, read_date


def format_events(events, start, days) -> list[str]:
    lines = [
        f"Heliacal events of {events.star} at {site(events.latitude, events.longitude)}, "
        f"arcus visionis {events.arcus_visionis:.2f}\u00b0",
        f"searched {days} days from {time_label(start)}; time: the Sun at -{events.arcus_visionis:.2f}\u00b0",
        f"{'event':<8} {'date and time':<19} {'elongation':>10} {'star altitude':>13}",
    ]
    for label, morning in (("rising", events.rising), ("setting", events.setting)):
        if morning is None:
            lines.append(f"{label:<8} not found in the span")
        else:
            lines.append(f"{label:<8} {utc_table(morning.utc):<19} {signed_degrees_minutes(morning.elongation):>10} "
                         f"{signed_degrees_minutes(morning.star_altitude):>13}")
    return lines


def _morning_json(morning):
    if morning is None:
        return None
    return {"utc": utc_iso(morning.utc), "jd_ut": morning.jd_ut, "elongation": morning.elongation,
            "star_altitude": morning.star_altitude}


def events_json(events) -> str:
    return json.dumps({
        "star": events.star,
        "latitude": events.latitude,
        "longitude": events.longitude,
        "arcus_visionis": events.arcus_visionis,
        "rising": _morning_json(events.rising),
        "setting": _morning_json(events.setting),
    }, indent=2)


def run(args) -> int:
    start = read_date(args, args.start)
    events = heliacal_events(args.star, args.lat, args.lon, start, args.days, args.limiting_magnitude,
                             args.extinction, args.kernel)
    if args.json:
        print(events_json(events))
    else:
        print("\n".join(format_events(events, start, args.days)))
    return 0


def add_command(subparsers) -> None:
    parser = subparsers.add_parser("heliacal", help="heliacal rising and setting of a bright star at a site")
    parser.add_argument("--star", required=True, help="name of a bright star, e.g. Sirius (case-insensitive)")
    parser.add_argument("--lat", type=float, required=True, help="geodetic latitude, degrees, north positive")
    parser.add_argument("--lon", type=float, required=True, help="longitude, degrees, east positive")
    parser.add_argument("--from", dest="start", help=DATE_HELP + " (default: now)")
    parser.add_argument("--days", type=int, default=366, help="number of days to search (default: 366)")
    parser.add_argument("--limiting-magnitude", type=float, default=6.5,
                        help="faintest magnitude seen at the zenith on a dark night (default: 6.5)")
    parser.add_argument("--extinction", type=float, default=0.25,
                        help="atmospheric extinction coefficient, magnitudes per air mass (default: 0.25)")
    add_time_options(parser)
    add_kernel_option(parser)
    add_json_option(parser)
    parser.set_defaults(handler=run)
