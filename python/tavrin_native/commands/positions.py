"""``tavrin-native positions``: apparent ecliptic positions at one instant."""

import math

from ..formatting import (KM_PER_AU, angle_width, degrees_minutes, longitude_width, sign_degrees_minutes,
                          signed_degrees_minutes, site, zodiac)
from ..positions import BODIES, PlanetaryPositions, Position
from ..sites import ELEVATION, LATITUDE, LONGITUDE, signed_longitude
from ..timescale import instant
from .common import (DATE_HELP, add_dms_option, add_json_option, add_kernel_option, add_number_option,
                     add_time_options, calendar_key, kernel_keys, print_json, read_date, time_format)
from .zodiac_options import (add_body_options, add_zodiac_options, chosen_ayanamsa, chosen_bodies, zodiac_keys,
                             zodiac_title)


def retrograde_mark(retrograde: bool) -> str:
    """What follows the speed in a table: " R" when retrograde. Every
    table of bodies puts it there."""
    return " R" if retrograde else "  "


def format_positions(when, ephemeris, positions, fmt, ayanamsa=None) -> list[str]:
    width = max([8, *(len(p.body) for p in positions)])
    lon, lat = longitude_width() + 1, angle_width(-90.0) + 2
    lines = [
        f"Apparent geocentric positions, {zodiac_title(ayanamsa)}, {fmt.label(when.utc)}",
        f"ephemeris: {ephemeris.name} ({', '.join(ephemeris.paths)})",
        f"{'body':<{width}} {'longitude':<{lon}} {'latitude':>{lat}} {'distance (au)':>14} {'speed (\u00b0/day)':>15}",
    ]
    for p in positions:
        distance = "-" if math.isnan(p.distance_km) else f"{p.distance_km / KM_PER_AU:.6f}"
        lines.append(f"{p.body:<{width}} {sign_degrees_minutes(p.longitude):<{lon}} "
                     f"{signed_degrees_minutes(p.latitude):>{lat}} {distance:>14} "
                     f"{p.speed:>+15.4f}{retrograde_mark(p.retrograde)}".rstrip())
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


PHENOMENA_KEYS = ("elongation", "phase_angle", "illuminated_fraction", "angular_diameter_arcsec", "magnitude")
HORIZONTAL_KEYS = ("azimuth", "altitude", "altitude_refracted")


def format_phenomena(observations) -> list[str]:
    """The table of phenomena and horizontal places seen from a site."""
    lines = [f"{'body':<8} {'elongation':>10} {'phase':>7} {'lit':>6} {'diameter':>9} {'magnitude':>9} "
             f"{'azimuth':>8} {'altitude':>9} {'refracted':>9}"]
    for o in observations:
        magnitude = f"{o.magnitude:+.2f}" if o.magnitude is not None else "-"
        line = (f"{o.body:<8} {signed_degrees_minutes(o.elongation):>10} {o.phase_angle:>6.1f}\u00b0 "
                f"{o.illuminated_fraction:>6.3f} {o.angular_diameter_arcsec:>8.1f}\u2033 {magnitude:>9} "
                f"{degrees_minutes(o.azimuth):>8} {signed_degrees_minutes(o.altitude):>9} "
                f"{signed_degrees_minutes(o.altitude_refracted):>9}")
        lines.append(line)
    return lines


def observed_document(when, ephemeris, positions, observations, fmt, ayanamsa, site) -> dict:
    """The JSON document of `positions` with the phenomena of the Sun, Moon
    and planets (null for the lunar points); with a site (latitude,
    longitude, elevation) the positions are topocentric and each body has
    its horizontal place."""
    document = positions_document(when, ephemeris, positions, fmt, ayanamsa)
    keys = PHENOMENA_KEYS + (HORIZONTAL_KEYS if site is not None else ())
    for item in document["positions"]:
        observed = observations.get(item["body"])
        item.update({key: None if observed is None else getattr(observed, key) for key in keys})
    if site is not None:
        document = {**dict(zip(("latitude", "longitude", "elevation"), site)), **document,
                    "frame": document["frame"] + ", topocentric"}
    return document


def _topocentric(position, observed, ayanamsa):
    """A body's position seen from the site, in the zodiac of the result;
    the lunar points stay geocentric."""
    if observed is None:
        return position
    if ayanamsa is None:
        return Position(*observed[:6])
    speed = observed.speed - ayanamsa.speed
    return Position(position.body, (observed.longitude - ayanamsa.degrees) % 360.0, observed.latitude,
                    observed.distance_km, speed, speed < 0.0)


def run(args) -> int:
    topocentric = args.lat is not None or args.lon is not None
    if topocentric:
        if args.lat is None or args.lon is None:
            raise ValueError("--lat and --lon go together")
    fmt = time_format(args)
    bodies, name = chosen_bodies(args), chosen_ayanamsa(args)
    when = instant(read_date(args, args.date))
    with PlanetaryPositions(args.kernel, args.calendar) as ephemeris:
        positions, ayanamsa = ephemeris.in_zodiac(when, bodies, zodiac=args.zodiac, ayanamsa=name)
        observed = [p.body for p in positions if p.body in BODIES]
        observations = {}
        if (topocentric or args.json) and observed:
            site_given = (args.lat, args.lon, args.elevation) if topocentric else (None, None, 0.0)
            observations = {o.body: o for o in ephemeris.observe(when, *site_given, observed)}
    if topocentric:
        positions = [_topocentric(p, observations.get(p.body), ayanamsa) for p in positions]
    site_keys = (args.lat, signed_longitude(args.lon), args.elevation) if topocentric else None
    if args.json:
        print_json(observed_document(when, ephemeris.ephemeris, positions, observations, fmt, ayanamsa, site_keys))
        return 0
    lines = format_positions(when, ephemeris.ephemeris, positions, fmt, ayanamsa)
    if topocentric:
        lines[0] = lines[0].replace("geocentric", "topocentric") + (
            f", seen from {site(args.lat, signed_longitude(args.lon))}, elevation {args.elevation:g} m")
        lines += format_phenomena([observations[body] for body in observed])
    print("\n".join(lines))
    return 0


def add_command(subparsers) -> None:
    parser = subparsers.add_parser(
        "positions", help="apparent ecliptic positions of the Sun, Moon and planets (the default command)")
    parser.add_argument("--date", help=DATE_HELP + " (default: now)")
    add_body_options(parser)
    add_zodiac_options(parser)
    add_number_option(parser, "--lat", LATITUDE, "geodetic latitude of the observer, north positive (with --lon: "
                      "topocentric positions, azimuth and altitude)")
    add_number_option(parser, "--lon", LONGITUDE, "longitude of the observer, east positive")
    add_number_option(parser, "--elevation", ELEVATION, "observer's height above the WGS-84 ellipsoid", default=0.0)
    add_time_options(parser)
    add_kernel_option(parser)
    add_json_option(parser)
    add_dms_option(parser)
    parser.set_defaults(handler=run)
