"""``tavrin-native chart``: positions, angles, house cusps, houses and
aspects of one moment and place, and the chart wheel as an SVG picture."""

import argparse

from ..aspects import ASPECTS, MAJOR_ASPECTS, MAX_ORB, parse_orb
from ..chart import HOUSE_SYSTEMS, calculate_chart, house_system_code
from ..formatting import (angle_width, degrees_minutes, longitude_width, sign_degrees_minutes, signed_degrees_minutes,
                          site)
from ..wheel import check_writable, write_svg
from ..sites import LATITUDE, LONGITUDE
from .common import (DATE_HELP, add_dms_option, add_json_option, add_kernel_option, add_number_option,
                     add_time_options, calendar_key, print_json, read_date, time_format)
from .positions import position_item, retrograde_mark
from .zodiac_options import (add_body_options, add_zodiac_options, chosen_ayanamsa, chosen_bodies, zodiac_keys,
                             zodiac_title)


def format_chart(chart, fmt) -> list[str]:
    a = chart.angles
    angle = angle_width(359.0)
    lon, lat = longitude_width() + 1, angle_width(-90.0) + 2
    lines = [
        f"Chart for {fmt.label(chart.utc)} at {site(chart.latitude, chart.longitude)}, "
        f"{HOUSE_SYSTEMS[chart.house_system]} houses",
        f"{zodiac_title(chart.ayanamsa)}; ephemeris: {chart.kernel} ({', '.join(chart.kernel_paths)})",
        "",
        f"{'Ascendant':<11} {sign_degrees_minutes(a.asc)}",
        f"{'MC':<11} {sign_degrees_minutes(a.mc)}",
        f"{'Vertex':<11} {sign_degrees_minutes(a.vertex)}",
        f"{'East point':<11} {sign_degrees_minutes(a.east_point)}",
        f"{'ARMC':<11} {degrees_minutes(a.armc):>{angle}}",
        f"{'Obliquity':<11} {degrees_minutes(a.obliquity):>{angle}}",
        "",
        "house  cusp",
    ]
    lines += [f"{k:>5}  {sign_degrees_minutes(cusp)}" for k, cusp in enumerate(chart.cusps, start=1)]
    width = max([8, *(len(b.body) for b in chart.bodies)])
    lines += ["", f"{'body':<{width}} {'longitude':<{lon}} {'latitude':>{lat}} {'speed (\u00b0/day)':>15}    house"]
    for b in chart.bodies:
        lines.append(f"{b.body:<{width}} {sign_degrees_minutes(b.longitude):<{lon}} "
                     f"{signed_degrees_minutes(b.latitude):>{lat}} {b.speed:>+15.4f}{retrograde_mark(b.retrograde)}"
                     f"  {b.house:>5}")
    if chart.aspects:
        pair = max(len(a.a) + len(a.b) for a in chart.aspects) + 3
        lines += ["", f"{'aspect':<{pair + 15}} {'orb':>6}"]
        for a in chart.aspects:
            lines.append(f"{a.a + ' - ' + a.b:<{pair}} {a.aspect:<14} {degrees_minutes(a.orb):>6}  "
                         f"{'applying' if a.applying else 'separating'}")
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
        **zodiac_keys(chart.ayanamsa),
        "kernel": chart.kernel,
        "kernel_paths": list(chart.kernel_paths),
        "angles": {"asc": a.asc, "mc": a.mc, "vertex": a.vertex, "east_point": a.east_point, "armc": a.armc,
                   "obliquity": a.obliquity},
        "cusps": list(chart.cusps),
        "bodies": [{**position_item(b), "house": b.house} for b in chart.bodies],
        "aspects": [{"a": a.a, "b": a.b, "aspect": a.aspect, "angle": a.angle, "orb": a.orb, "applying": a.applying}
                    for a in chart.aspects],
    }


def run(args) -> int:
    fmt = time_format(args)
    bodies, ayanamsa = chosen_bodies(args), chosen_ayanamsa(args)
    orbs = dict(parse_orb(text) for text in args.orb or ())
    if args.svg is not None:
        check_writable(args.svg)
    chart = calculate_chart(read_date(args, args.date), args.lat, args.lon, args.house_system, args.kernel,
                            args.calendar, bodies, args.zodiac, ayanamsa, orbs, args.minor_aspects)
    if args.svg is not None:
        write_svg(chart, args.svg)
    if args.json:
        print_json(chart_document(chart, fmt))
    else:
        print("\n".join(format_chart(chart, fmt)))
    return 0


def _house_system(text: str) -> str:
    try:
        return house_system_code(text)
    except ValueError as exc:
        raise argparse.ArgumentTypeError(str(exc)) from None


def add_command(subparsers) -> None:
    parser = subparsers.add_parser(
        "chart", help="positions, angles, house cusps and houses for a moment and place")
    parser.add_argument("--date", required=True, help=DATE_HELP)
    add_number_option(parser, "--lat", LATITUDE, "geographic latitude, north positive", required=True)
    add_number_option(parser, "--lon", LONGITUDE, "geographic longitude, east positive", required=True)
    parser.add_argument("--house-system", type=_house_system, default="P", metavar="CODE",
                        help="house system, any case: "
                             f"{', '.join(f'{code} {name}' for code, name in HOUSE_SYSTEMS.items())} "
                             "(default: P); Placidus and Koch are undefined beyond the polar circles")
    add_body_options(parser)
    add_zodiac_options(parser)
    parser.add_argument("--minor-aspects", action="store_true",
                        help="add the minor aspects: " + ", ".join(a for a in ASPECTS if a not in MAJOR_ASPECTS))
    parser.add_argument("--orb", action="append", metavar="ASPECT=DEG",
                        help="change one aspect's orb (degrees, above 0 and at most "
                             f"{MAX_ORB:g}; repeatable); defaults: "
                             + ", ".join(f"{name} {orb:g}" for name, (_, orb) in ASPECTS.items()))
    parser.add_argument("--svg", metavar="FILE", help="also draw the chart wheel into this SVG file")
    add_time_options(parser)
    add_kernel_option(parser)
    add_json_option(parser)
    add_dms_option(parser)
    parser.set_defaults(handler=run)
