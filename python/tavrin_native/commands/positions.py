"""``tavrin-native positions``: apparent ecliptic positions at one instant."""

from ..formatting import KM_PER_AU, degrees_minutes, sign_degrees_minutes, signed_degrees_minutes, site, zodiac
from ..positions import PlanetaryPositions
from ..riseset import check_site, signed_longitude
from ..timescale import instant
from .common import (DATE_HELP, add_json_option, add_kernel_option, add_time_options, calendar_key, kernel_keys,
                     print_json, read_date, time_format)


def format_positions(when, ephemeris, positions, fmt) -> list[str]:
    lines = [
        f"Apparent geocentric positions, true ecliptic and equinox of date, {fmt.label(when.utc)}",
        f"ephemeris: {ephemeris.name} ({', '.join(ephemeris.paths)})",
        f"{'body':<8} {'longitude':<19} {'latitude':>9} {'distance (au)':>14} {'speed (\u00b0/day)':>15}",
    ]
    for p in positions:
        mark = " R" if p.retrograde else ""
        lines.append(f"{p.body:<8} {sign_degrees_minutes(p.longitude):<19} {signed_degrees_minutes(p.latitude):>9} "
                     f"{p.distance_km / KM_PER_AU:>14.6f} {p.speed:>+15.4f}{mark}")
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


PHENOMENA_KEYS = ("elongation", "phase_angle", "illuminated_fraction", "angular_diameter_arcsec", "magnitude")
HORIZONTAL_KEYS = ("azimuth", "altitude", "altitude_refracted")
SITE_OPTIONS = {"latitude": "--lat", "longitude": "--lon", "elevation": "--elevation"}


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


def observed_document(when, ephemeris, observations, fmt, site) -> dict:
    """The JSON document of `positions` with its phenomena; with a site
    (latitude, longitude, elevation) the positions are topocentric and each
    body has its horizontal place."""
    document = positions_document(when, ephemeris, observations, fmt)
    keys = PHENOMENA_KEYS + (HORIZONTAL_KEYS if site is not None else ())
    for item, o in zip(document["positions"], observations):
        item.update({key: getattr(o, key) for key in keys})
    if site is not None:
        document = {**dict(zip(("latitude", "longitude", "elevation"), site)), **document,
                    "frame": "true ecliptic and equinox of date, topocentric"}
    return document


def run(args) -> int:
    topocentric = args.lat is not None or args.lon is not None
    if topocentric:
        if args.lat is None or args.lon is None:
            raise ValueError("--lat and --lon go together")
        check_site(args.lat, args.lon, args.elevation, SITE_OPTIONS)
    fmt = time_format(args)
    when = instant(read_date(args, args.date))
    with PlanetaryPositions(args.kernel, args.calendar) as ephemeris:
        if topocentric:
            observations = ephemeris.observe(when, args.lat, args.lon, args.elevation)
        elif args.json:
            observations = ephemeris.observe(when)
        else:
            # The geocentric table is the one of earlier releases.
            print("\n".join(format_positions(when, ephemeris.ephemeris, ephemeris.at(when), fmt)))
            return 0
    site_keys = (args.lat, signed_longitude(args.lon), args.elevation) if topocentric else None
    if args.json:
        print_json(observed_document(when, ephemeris.ephemeris, observations, fmt, site_keys))
    else:
        lines = format_positions(when, ephemeris.ephemeris, observations, fmt)
        lines[0] = lines[0].replace("geocentric", "topocentric") + (
            f", seen from {site(args.lat, signed_longitude(args.lon))}, elevation {args.elevation:g} m")
        print("\n".join(lines + format_phenomena(observations)))
    return 0


def add_command(subparsers) -> None:
    parser = subparsers.add_parser(
        "positions", help="apparent ecliptic positions of the Sun, Moon and planets (the default command)")
    parser.add_argument("--date", help=DATE_HELP + " (default: now)")
    parser.add_argument("--lat", type=float,
                        help="geodetic latitude of the observer, -90 to 90 degrees, north positive (with --lon: "
                             "topocentric positions, azimuth and altitude)")
    parser.add_argument("--lon", type=float, help="longitude of the observer, -180 up to 360 degrees, east positive")
    parser.add_argument("--elevation", type=float, default=0.0,
                        help="observer's metres above the WGS-84 ellipsoid, -500 to 10000 (default: 0)")
    add_time_options(parser)
    add_kernel_option(parser)
    add_json_option(parser)
    parser.set_defaults(handler=run)
