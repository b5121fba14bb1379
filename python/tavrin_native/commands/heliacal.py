"""``tavrin-native heliacal``: the heliacal phases of a bright star at a site."""

from ..formatting import angle_width, degrees_minutes, signed_degrees_minutes, site
from ..heliacal import DAYS, EXTINCTION, HORIZON_DEG, LIMITING_MAGNITUDE, PHASES, heliacal_events
from ..sites import LATITUDE, LONGITUDE
from ..timescale import instant
from .common import (DATE_HELP, add_dms_option, add_json_option, add_kernel_option, add_number_option,
                     add_time_options, calendar_key, print_json, read_date, time_format)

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


def format_events(events, start, days, fmt) -> list[str]:
    width = max(len(words) for words in PHASE_WORDS.values())
    angle = max(13, angle_width(-90.0) + 2)
    lines = [
        f"Heliacal phases of {events.star} at {site(events.latitude, events.longitude)}, "
        f"arcus visionis {events.arcus_visionis:.2f}\u00b0",
        f"seen: the star on the horizon (geometric altitude {signed_degrees_minutes(HORIZON_DEG)}) with the Sun "
        f"at least {events.arcus_visionis:.2f}\u00b0 below it",
        f"searched {days} days from {fmt.label(instant(start).utc)}; ephemeris: {events.kernel} "
        f"({', '.join(events.kernel_paths)})",
        f"{'phase':<{width}} {'date and time':<19} {'Sun altitude':>{angle}} {'star azimuth':>{angle}}",
    ]
    for name in PHASES:
        phase = getattr(events, name)
        if phase is None:
            lines.append(f"{PHASE_WORDS[name]:<{width}} {REASON_WORDS[events.reasons[name]]}")
        else:
            lines.append(f"{PHASE_WORDS[name]:<{width}} {fmt.table(phase.utc):<19} "
                         f"{signed_degrees_minutes(phase.sun_altitude):>{angle}} "
                         f"{degrees_minutes(phase.star_azimuth):>{angle}}")
    return lines


def _phase_json(phase, fmt):
    if phase is None:
        return None
    return {**fmt.json_times(phase.utc), "jd_ut": phase.jd_ut, "sun_altitude": phase.sun_altitude,
            "star_azimuth": phase.star_azimuth}


def events_document(events, fmt) -> dict:
    found = [phase.utc for name in PHASES if (phase := getattr(events, name)) is not None]
    return {
        "star": events.star,
        "latitude": events.latitude,
        "longitude": events.longitude,
        "arcus_visionis": events.arcus_visionis,
        **calendar_key(fmt, found),
        "kernel": events.kernel,
        "kernel_paths": list(events.kernel_paths),
        **{name: _phase_json(getattr(events, name), fmt) for name in PHASES},
        "reason": events.reasons,
    }


def run(args) -> int:
    fmt = time_format(args)
    start = read_date(args, args.start)
    events = heliacal_events(args.star, args.lat, args.lon, start, args.days, args.limiting_magnitude,
                             args.extinction, args.kernel, args.calendar)
    if args.json:
        print_json(events_document(events, fmt))
    else:
        print("\n".join(format_events(events, start, args.days, fmt)))
    return 0


def add_command(subparsers) -> None:
    parser = subparsers.add_parser(
        "heliacal", help="heliacal rising and setting, acronychal rising and cosmic setting of a bright star")
    parser.add_argument("--star", required=True, help="name of a bright star, e.g. Sirius (case-insensitive)")
    add_number_option(parser, "--lat", LATITUDE, "geodetic latitude, north positive", required=True)
    add_number_option(parser, "--lon", LONGITUDE, "longitude, east positive", required=True)
    parser.add_argument("--from", dest="start", help=DATE_HELP + " (default: now)")
    add_number_option(parser, "--days", DAYS, "number of days to search", default=366)
    add_number_option(parser, "--limiting-magnitude", LIMITING_MAGNITUDE,
                      "faintest magnitude seen at the zenith on a dark night", default=6.5)
    add_number_option(parser, "--extinction", EXTINCTION, "atmospheric extinction coefficient", default=0.25)
    add_time_options(parser)
    add_kernel_option(parser)
    add_json_option(parser)
    add_dms_option(parser)
    parser.set_defaults(handler=run)
