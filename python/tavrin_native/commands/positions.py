"""``tavrin-native positions``: apparent ecliptic positions at one instant."""

from ..formatting import (KM_PER_AU, angle_width, longitude_width, sign_degrees_minutes, signed_degrees_minutes,
                          zodiac)
from ..positions import PlanetaryPositions
from ..timescale import instant
from .common import (DATE_HELP, add_dms_option, add_json_option, add_kernel_option, add_time_options, calendar_key,
                     kernel_keys, print_json, read_date, time_format)


def retrograde_mark(retrograde: bool) -> str:
    """What follows the speed in a table: " R" when retrograde. Every
    table of bodies puts it there."""
    return " R" if retrograde else "  "


def format_positions(when, ephemeris, positions, fmt) -> list[str]:
    lon, lat = longitude_width() + 1, angle_width(-90.0) + 2
    lines = [
        f"Apparent geocentric positions, true ecliptic and equinox of date, {fmt.label(when.utc)}",
        f"ephemeris: {ephemeris.name} ({', '.join(ephemeris.paths)})",
        f"{'body':<8} {'longitude':<{lon}} {'latitude':>{lat}} {'distance (au)':>14} {'speed (\u00b0/day)':>15}",
    ]
    for p in positions:
        lines.append(f"{p.body:<8} {sign_degrees_minutes(p.longitude):<{lon}} "
                     f"{signed_degrees_minutes(p.latitude):>{lat}} {p.distance_km / KM_PER_AU:>14.6f} "
                     f"{p.speed:>+15.4f}{retrograde_mark(p.retrograde)}".rstrip())
    return lines


# The keys of earlier releases, kept for one release beside the shared ones.
_OLD_KEYS = (("longitude_deg", "longitude"), ("latitude_deg", "latitude"), ("speed_deg_per_day", "speed"))


def position_item(p) -> dict:
    """One body's JSON object, in the keys every command shares."""
    sign, degrees = zodiac(p.longitude)
    return {"body": p.body, "longitude": p.longitude, "latitude": p.latitude, "distance_km": p.distance_km,
            "speed": p.speed, "retrograde": p.retrograde, "sign": sign, "degrees_in_sign": degrees}


def positions_document(when, ephemeris, positions, fmt) -> dict:
    items = []
    for p in positions:
        item = position_item(p)
        items.append({**item, **{old: item[new] for old, new in _OLD_KEYS}})
    return {**fmt.json_times(when.utc), **calendar_key(fmt, [when.utc]), "jd_tt": when.jd_tt,
            **kernel_keys(ephemeris), "frame": "true ecliptic and equinox of date", "positions": items}


def run(args) -> int:
    fmt = time_format(args)
    when = instant(read_date(args, args.date))
    with PlanetaryPositions(args.kernel, args.calendar) as ephemeris:
        positions = ephemeris.at(when)
    if args.json:
        print_json(positions_document(when, ephemeris.ephemeris, positions, fmt))
    else:
        print("\n".join(format_positions(when, ephemeris.ephemeris, positions, fmt)))
    return 0


def add_command(subparsers) -> None:
    parser = subparsers.add_parser(
        "positions", help="apparent ecliptic positions of the Sun, Moon and planets (the default command)")
    parser.add_argument("--date", help=DATE_HELP + " (default: now)")
    add_time_options(parser)
    add_kernel_option(parser)
    add_json_option(parser)
    add_dms_option(parser)
    parser.set_defaults(handler=run)
