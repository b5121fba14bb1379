"""Command-line program: ``tavrin-native`` / ``python -m tavrin_native``."""

import argparse
import datetime as _dt
import json
import os
import sys

import _tavrin_native as native

from .ephemeris import default_kernel_path
from .naif_ids import body_name, frame_name
from .positions import PlanetaryPositions

SIGNS = ("Aries", "Taurus", "Gemini", "Cancer", "Leo", "Virgo", "Libra", "Scorpio", "Sagittarius", "Capricorn",
         "Aquarius", "Pisces")
KM_PER_AU = 149597870.7

_J2000_TDB = _dt.datetime(2000, 1, 1, 12, 0, 0)


def tdb_calendar(seconds_past_j2000: float) -> str:
    """A TDB epoch in seconds past J2000 as a calendar date and time (TDB)."""
    moment = _J2000_TDB + _dt.timedelta(seconds=seconds_past_j2000)
    return moment.strftime("%Y-%m-%d %H:%M:%S")


def format_catalog(path: str, catalog: dict) -> list[str]:
    summaries = catalog["summaries"]
    lines = [
        f"{path}",
        f"{catalog['locidw']} {catalog['locfmt']}, {len(summaries)} segments",
        f"{'target':>26}  {'center':>26}  {'frame':>8}  {'type':>4}  {'start (TDB)':<19}  {'end (TDB)':<19}",
    ]
    for summary in summaries:
        descriptor = summary["descriptor"]
        if catalog["nd"] == 2 and catalog["ni"] == 6:
            start, end, target, center, frame, data_type = descriptor[:6]
            lines.append(
                f"{body_name(target) + f' ({target})':>26}  {body_name(center) + f' ({center})':>26}  "
                f"{frame_name(frame):>8}  {data_type:>4}  {tdb_calendar(start)}  {tdb_calendar(end)}"
            )
        else:
            lines.append(f"{summary['name'].decode('latin-1')}: {descriptor}")
    return lines


def _command_catalog(args) -> int:
    path = str(args.kernel or default_kernel_path())
    catalog = native.read_daf_catalog(path)
    print("\n".join(format_catalog(path, catalog)))
    return 0


def degrees_minutes(value: float) -> str:
    """Unsigned degrees and whole minutes, rounded to the minute."""
    minutes = round(abs(value) * 60.0)
    return f"{minutes // 60}\u00b0{minutes % 60:02d}'"


def zodiac(longitude: float) -> tuple[str, float]:
    """Sign and degrees within it of an ecliptic longitude."""
    index = int(longitude // 30.0) % 12
    return SIGNS[index], longitude - 30.0 * index


def parse_utc(text):
    """An ISO-8601 date or date and time; without an offset it is UTC."""
    if text is None:
        return _dt.datetime.now(_dt.timezone.utc)
    try:
        moment = _dt.datetime.fromisoformat(text)
    except ValueError:
        raise ValueError(f"not an ISO-8601 date or date and time: {text!r}") from None
    if moment.tzinfo is None:
        moment = moment.replace(tzinfo=_dt.timezone.utc)
    return moment.astimezone(_dt.timezone.utc)


def format_positions(moment, path, positions) -> list[str]:
    lines = [
        f"Apparent geocentric positions, true ecliptic and equinox of date, {moment:%Y-%m-%d %H:%M:%S} UTC",
        f"ephemeris: {path}",
        f"{'body':<8} {'longitude':<19} {'latitude':>9} {'distance (au)':>14} {'speed (\u00b0/day)':>15}",
    ]
    for p in positions:
        sign, within = zodiac(p.longitude)
        # Rounding to the minute may carry into the next sign.
        minutes = round(within * 60.0)
        if minutes == 30 * 60:
            sign, minutes = SIGNS[(SIGNS.index(sign) + 1) % 12], 0
        longitude = f"{minutes // 60:2d}\u00b0{minutes % 60:02d}' {sign}"
        latitude = ("-" if p.latitude < 0 and round(abs(p.latitude) * 60) else "+") + degrees_minutes(p.latitude)
        mark = " R" if p.retrograde else ""
        lines.append(f"{p.body:<8} {longitude:<19} {latitude:>9} {p.distance_km / KM_PER_AU:>14.6f} "
                     f"{p.speed:>+15.4f}{mark}")
    return lines


def positions_json(moment, path, positions) -> str:
    return json.dumps({
        "date_utc": moment.strftime("%Y-%m-%dT%H:%M:%S.%fZ"),
        "kernel": path,
        "frame": "true ecliptic and equinox of date",
        "positions": [
            {"body": p.body, "longitude_deg": p.longitude, "latitude_deg": p.latitude, "distance_km": p.distance_km,
             "speed_deg_per_day": p.speed, "retrograde": p.retrograde, "sign": zodiac(p.longitude)[0],
             "degrees_in_sign": zodiac(p.longitude)[1]}
            for p in positions
        ],
    }, indent=2)


def _command_positions(args) -> int:
    moment = parse_utc(args.date)
    ephemeris = PlanetaryPositions(args.kernel)
    try:
        positions = ephemeris.at(moment)
    finally:
        ephemeris.close()
    if args.json:
        print(positions_json(moment, ephemeris.path, positions))
    else:
        print("\n".join(format_positions(moment, ephemeris.path, positions)))
    return 0


def build_parser() -> argparse.ArgumentParser:
    parser = argparse.ArgumentParser(prog="tavrin-native", description="Tavrin native backend tools")
    commands = parser.add_subparsers(dest="command")
    positions = commands.add_parser(
        "positions", help="apparent ecliptic positions of the Sun, Moon and planets (the default command)")
    positions.add_argument("--date", help="ISO-8601 date and time, UTC unless an offset is given (default: now)")
    positions.add_argument("--kernel", help="path of an SPK kernel (default: JPL DE421)")
    positions.add_argument("--json", action="store_true", help="print JSON instead of a table")
    positions.set_defaults(handler=_command_positions)
    catalog = commands.add_parser("catalog", help="list the segments of a DAF kernel (default: JPL DE421)")
    catalog.add_argument("--kernel", help="path of a DAF kernel (SPK or PCK)")
    catalog.set_defaults(handler=_command_catalog)
    return parser


def main(argv=None) -> int:
    parser = build_parser()
    args = parser.parse_args(argv)
    if args.command is None:
        args = parser.parse_args(["positions"])
    try:
        return args.handler(args)
    except BrokenPipeError:
        # The reader of the output went away (as with `| head`); silence the
        # flush at exit instead of reporting an error.
        os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
        return 0
    except (OSError, RuntimeError, ValueError) as exc:
        print(f"tavrin-native: error: {exc}", file=sys.stderr)
        return 1
