"""``tavrin-native chart``: positions, angles, house cusps and houses of one
moment and place."""

from ..chart import HOUSE_SYSTEMS, calculate_chart
from ..formatting import degrees_minutes, sign_degrees_minutes, signed_degrees_minutes, site
from .common import (DATE_HELP, add_json_option, add_kernel_option, add_time_options, calendar_key, print_json,
                     read_date, time_format)
from .positions import position_item


def format_chart(chart, fmt) -> list[str]:
    a = chart.angles
    lines = [
        f"Chart for {fmt.label(chart.utc)} at {site(chart.latitude, chart.longitude)}, "
        f"{HOUSE_SYSTEMS[chart.house_system]} houses",
        f"true ecliptic and equinox of date; ephemeris: {chart.kernel} ({', '.join(chart.kernel_paths)})",
        "",
        f"{'Ascendant':<11} {sign_degrees_minutes(a.asc)}",
        f"{'MC':<11} {sign_degrees_minutes(a.mc)}",
        f"{'Vertex':<11} {sign_degrees_minutes(a.vertex)}",
        f"{'East point':<11} {sign_degrees_minutes(a.east_point)}",
        f"{'ARMC':<11} {degrees_minutes(a.armc):>8}",
        f"{'Obliquity':<11} {degrees_minutes(a.obliquity):>8}",
        "",
        "house  cusp",
    ]
    lines += [f"{k:>5}  {sign_degrees_minutes(cusp)}" for k, cusp in enumerate(chart.cusps, start=1)]
    lines += ["", f"{'body':<8} {'longitude':<20} {'latitude':>9} {'speed (\u00b0/day)':>15}  house"]
    for b in chart.bodies:
        mark = "R" if b.retrograde else " "
        lines.append(f"{b.body:<8} {sign_degrees_minutes(b.longitude):<18} {mark} "
                     f"{signed_degrees_minutes(b.latitude):>9} {b.speed:>+15.4f}"
                     f"  {b.house:>5}")
    return lines


def chart_document(chart, fmt) -> dict:
    a = chart.angles
    return {
        **fmt.json_times(chart.utc),
        **calendar_key(fmt, [chart.utc]),
        "jd_ut": chart.jd_ut,
        "jd_tt": chart.jd_tt,
        "latitude": chart.latitude,
        "longitude": chart.longitude,
        "house_system": chart.house_system,
        "kernel": chart.kernel,
        "kernel_paths": list(chart.kernel_paths),
        "angles": {"asc": a.asc, "mc": a.mc, "vertex": a.vertex, "east_point": a.east_point, "armc": a.armc,
                   "obliquity": a.obliquity},
        "cusps": list(chart.cusps),
        "bodies": [{**position_item(b), "house": b.house} for b in chart.bodies],
    }


def run(args) -> int:
    fmt = time_format(args)
    chart = calculate_chart(read_date(args, args.date), args.lat, args.lon, args.house_system, args.kernel,
                            args.calendar)
    if args.json:
        print_json(chart_document(chart, fmt))
    else:
        print("\n".join(format_chart(chart, fmt)))
    return 0


def add_command(subparsers) -> None:
    parser = subparsers.add_parser(
        "chart", help="positions, angles, house cusps and houses for a moment and place")
    parser.add_argument("--date", required=True, help=DATE_HELP)
    parser.add_argument("--lat", type=float, required=True, help="geographic latitude in degrees, north positive")
    parser.add_argument("--lon", type=float, required=True, help="geographic longitude in degrees, east positive")
    parser.add_argument("--house-system", choices=tuple(HOUSE_SYSTEMS), default="P",
                        help="P Placidus (default), K Koch, O Porphyry, R Regiomontanus, C Campanus, "
                             "E Equal, W Whole sign")
    add_time_options(parser)
    add_kernel_option(parser)
    add_json_option(parser)
    parser.set_defaults(handler=run)
