"""``tavrin-native positions``: apparent ecliptic positions at one instant."""

import math

from ..formatting import KM_PER_AU, sign_degrees_minutes, signed_degrees_minutes, zodiac
from ..positions import PlanetaryPositions
from ..timescale import instant
from .common import (DATE_HELP, add_json_option, add_kernel_option, add_time_options, calendar_key, kernel_keys,
                     print_json, read_date, time_format)
from .zodiac_options import (add_body_options, add_zodiac_options, chosen_ayanamsa, chosen_bodies, zodiac_keys,
                             zodiac_title)


def format_positions(when, ephemeris, positions, fmt, ayanamsa=None) -> list[str]:
    width = max([8, *(len(p.body) for p in positions)])
    lines = [
        f"Apparent geocentric positions, {zodiac_title(ayanamsa)}, {fmt.label(when.utc)}",
        f"ephemeris: {ephemeris.name} ({', '.join(ephemeris.paths)})",
        f"{'body':<{width}} {'longitude':<19} {'latitude':>9} {'distance (au)':>14} {'speed (\u00b0/day)':>15}",
    ]
    for p in positions:
        mark = " R" if p.retrograde else ""
        distance = "-" if math.isnan(p.distance_km) else f"{p.distance_km / KM_PER_AU:.6f}"
        lines.append(f"{p.body:<{width}} {sign_degrees_minutes(p.longitude):<19} "
                     f"{signed_degrees_minutes(p.latitude):>9} {distance:>14} {p.speed:>+15.4f}{mark}")
    return lines


# The keys of earlier releases, kept for one release beside the shared ones.
_OLD_KEYS = (("longitude_deg", "longitude"), ("latitude_deg", "latitude"), ("speed_deg_per_day", "speed"))


def position_item(p) -> dict:
    """One body's JSON object, in the keys every command shares; a distance
    that is not defined (the mean node and apogee) is null."""
    sign, degrees = zodiac(p.longitude)
    distance = None if math.isnan(p.distance_km) else p.distance_km
    return {"body": p.body, "longitude": p.longitude, "latitude": p.latitude, "distance_km": distance,
            "speed": p.speed, "retrograde": p.retrograde, "sign": sign, "degrees_in_sign": degrees}


def positions_document(when, ephemeris, positions, fmt, ayanamsa=None) -> dict:
    items = []
    for p in positions:
        item = position_item(p)
        items.append({**item, **{old: item[new] for old, new in _OLD_KEYS}})
    return {**fmt.json_times(when.utc), **calendar_key(fmt, [when.utc]), "jd_tt": when.jd_tt,
            **kernel_keys(ephemeris), "frame": "true ecliptic and equinox of date", **zodiac_keys(ayanamsa),
            "positions": items}


def run(args) -> int:
    fmt = time_format(args)
    bodies, name = chosen_bodies(args), chosen_ayanamsa(args)
    when = instant(read_date(args, args.date))
    with PlanetaryPositions(args.kernel, args.calendar) as ephemeris:
        positions, ayanamsa = ephemeris.in_zodiac(when, bodies, zodiac=args.zodiac, ayanamsa=name)
    if args.json:
        print_json(positions_document(when, ephemeris.ephemeris, positions, fmt, ayanamsa))
    else:
        print("\n".join(format_positions(when, ephemeris.ephemeris, positions, fmt, ayanamsa)))
    return 0


def add_command(subparsers) -> None:
    parser = subparsers.add_parser(
        "positions", help="apparent ecliptic positions of the Sun, Moon and planets (the default command)")
    parser.add_argument("--date", help=DATE_HELP + " (default: now)")
    add_body_options(parser)
    add_zodiac_options(parser)
    add_time_options(parser)
    add_kernel_option(parser)
    add_json_option(parser)
    parser.set_defaults(handler=run)
