"""``tavrin-native heliacal``: the heliacal phases of a bright star at a site."""

import json

from ..formatting import degrees_minutes, signed_degrees_minutes, site, time_label, utc_iso, utc_table
from ..heliacal import HORIZON_DEG, MAX_DAYS, PHASES, check_inputs, heliacal_events
from ..timescale import instant, parse_date
from .common import DATE_HELP

OPTION_NAMES = {"latitude": "--lat", "longitude": "--lon", "days": "--days",
                "limiting_magnitude": "--limiting-magnitude", "extinction": "--extinction"}

PHASE_WORDS = {
    "heliacal_rising": "heliacal rising (morning first)",
    "heliacal_setting": "heliacal setting (evening last)",
    "acronychal_rising": "acronychal rising (evening last rising)",
    "cosmic_setting": "cosmic setting (morning first setting)",
}

REASON_WORDS = {
    "circumpolar": "none: the star never sets here (circumpolar)",
    "never rises": "none: the star never rises here",
    "not within the span": "none within the span",
}


def format_events(events, start, days) -> list[str]:
    width = max(len(words) for words in PHASE_WORDS.values())
    lines = [
        f"Heliacal phases of {events.star} at {site(events.latitude, events.longitude)}, "
        f"arcus visionis {events.arcus_visionis:.2f}\u00b0",
        f"seen: the star on the horizon (geometric altitude {signed_degrees_minutes(HORIZON_DEG)}) with the Sun "
        f"at least {events.arcus_visionis:.2f}\u00b0 below it",
        f"searched {days} days from {time_label(instant(start).utc)}",
        f"{'phase':<{width}} {'date and time':<19} {'Sun altitude':>13} {'star azimuth':>13}",
    ]
    for name in PHASES:
        phase = getattr(events, name)
        if phase is None:
            lines.append(f"{PHASE_WORDS[name]:<{width}} {REASON_WORDS[events.reasons[name]]}")
        else:
            lines.append(f"{PHASE_WORDS[name]:<{width}} {utc_table(phase.utc):<19} "
                         f"{signed_degrees_minutes(phase.sun_altitude):>13} "
                         f"{degrees_minutes(phase.star_azimuth):>13}")
    return lines


def _phase_json(phase):
    if phase is None:
        return None
    return {"utc": utc_iso(phase.utc), "jd_ut": phase.jd_ut, "sun_altitude": phase.sun_altitude,
            "star_azimuth": phase.star_azimuth}


def events_json(events) -> str:
    return json.dumps({
        "star": events.star,
        "latitude": events.latitude,
        "longitude": events.longitude,
        "arcus_visionis": events.arcus_visionis,
        **{name: _phase_json(getattr(events, name)) for name in PHASES},
        "reason": events.reasons,
    }, indent=2)


def run(args) -> int:
    check_inputs(args.lat, args.lon, args.days, args.limiting_magnitude, args.extinction, OPTION_NAMES)
    start = parse_date(args.start)
    events = heliacal_events(args.star, args.lat, args.lon, start, args.days, args.limiting_magnitude,
                             args.extinction, args.kernel)
    if args.json:
        print(events_json(events))
    else:
        print("\n".join(format_events(events, start, args.days)))
    return 0


def add_command(subparsers) -> None:
    parser = subparsers.add_parser(
        "heliacal", help="heliacal rising and setting, acronychal rising and cosmic setting of a bright star")
    parser.add_argument("--star", required=True, help="name of a bright star, e.g. Sirius (case-insensitive)")
    parser.add_argument("--lat", type=float, required=True,
                        help="geodetic latitude, -90 to 90 degrees, north positive")
    parser.add_argument("--lon", type=float, required=True,
                        help="longitude, -180 up to 360 degrees, east positive")
    parser.add_argument("--from", dest="start", help=DATE_HELP + " (default: now)")
    parser.add_argument("--days", type=int, default=366,
                        help=f"number of days to search, 1 to {MAX_DAYS} (default: 366)")
    parser.add_argument("--limiting-magnitude", type=float, default=6.5,
                        help="faintest magnitude seen at the zenith on a dark night, -2 to 8 (default: 6.5)")
    parser.add_argument("--extinction", type=float, default=0.25,
                        help="atmospheric extinction coefficient, 0 to 2 magnitudes per airmass (default: 0.25)")
    parser.add_argument("--kernel", help="path of an SPK kernel (default: JPL DE421)")
    parser.add_argument("--json", action="store_true", help="print JSON instead of a table")
    parser.set_defaults(handler=run)
