"""``tavrin-native eclipses``: solar and lunar eclipses between two dates,
or, with ``--lat`` and ``--lon``, those that can be seen from a place with
their local circumstances."""

from ..eclipses import KINDS, find_eclipses
from ..ephemeris import Ephemeris
from ..formatting import signed_degrees_minutes, site
from ..local_eclipses import HORIZON_DEG, LUNAR_CONTACTS, SOLAR_CONTACTS, find_local_eclipses
from ..progress import Progress
from ..sites import ELEVATION, LATITUDE, LONGITUDE, signed_longitude
from ..timescale import instant
from .common import (DATE_HELP, add_dms_option, add_json_option, add_kernel_option, add_number_option,
                     add_time_options, calendar_key, kernel_keys, print_json, read_date, time_format)

# Spans longer than this (days) show their progress on a terminal.
_LONG_SPAN_DAYS = 20 * 365.25


def format_eclipses(eclipses, ephemeris, fmt) -> list[str]:
    # Greatest eclipse is found to within about 10 s (Brent's tolerance on
    # the Julian day): the table gives it to the minute, JSON in full.
    lines = [
        f"Eclipses, greatest eclipse in {fmt.scale_name()}, to the minute",
        f"ephemeris: {ephemeris.name} ({', '.join(ephemeris.paths)})",
        f"{'greatest eclipse':<20} {'kind':<6} {'type':<10} {'magnitude':>9} {'gamma':>8}",
    ]
    for e in eclipses:
        lines.append(f"{fmt.table_minute(e.utc):<20} {e.kind:<6} {e.type:<10} {e.magnitude:>9.4f} "
                     f"{e.gamma:>+8.4f}")
    if not eclipses:
        lines.append("(none)")
    return lines


def eclipses_document(start, end, ephemeris, eclipses, fmt) -> dict:
    items = [{"kind": e.kind, "type": e.type, **fmt.json_times(e.utc), "jd_tt": e.jd_tt, "magnitude": e.magnitude,
              "gamma": e.gamma} for e in eclipses]
    return {"from": fmt.json_times(start.utc)["utc"], "to": fmt.json_times(end.utc)["utc"],
            **calendar_key(fmt, [start.utc, end.utc, *(e.utc for e in eclipses)]), **kernel_keys(ephemeris),
            "eclipses": items}


# The phases of a local eclipse in time order: (record field or "max", words).
SOLAR_PHASES = (("c1", "first contact (c1)"), ("c2", "{} begins (c2)"), ("max", "maximum"),
                ("c3", "{} ends (c3)"), ("c4", "last contact (c4)"))
LUNAR_PHASES = (("p1", "penumbral phase begins (p1)"), ("u1", "partial phase begins (u1)"),
                ("u2", "totality begins (u2)"), ("max", "greatest eclipse"), ("u3", "totality ends (u3)"),
                ("u4", "partial phase ends (u4)"), ("p4", "penumbral phase ends (p4)"))


def _phase_rows(eclipse):
    """(words, utc, altitude) of each phase of a local eclipse that occurs."""
    solar = eclipse.kind == "solar"
    central = "totality" if eclipse.type == "total" else "annularity"
    for name, words in SOLAR_PHASES if solar else LUNAR_PHASES:
        if name == "max":
            yield words, eclipse.local_max_utc, eclipse.local_max_altitude
        elif (contact := getattr(eclipse, name)) is not None:
            yield words.format(central), contact.utc, contact.altitude


def format_local_eclipses(eclipses, latitude, longitude, elevation, ephemeris, fmt) -> list[str]:
    lines = [
        f"Eclipses seen from {site(latitude, longitude)}, elevation {elevation:g} m; times in {fmt.scale_name()}",
        f"seen: some phase with the body's upper limb above the horizon (geometric altitude "
        f"{signed_degrees_minutes(HORIZON_DEG)} less its semi-diameter); altitudes: geometric, of the centre",
        f"ephemeris: {ephemeris.name} ({', '.join(ephemeris.paths)})",
    ]
    for e in eclipses:
        if e.kind == "solar":
            title = (f"solar eclipse, {e.type} here: magnitude {e.local_magnitude:.4f}, "
                     f"obscuration {e.obscuration:.4f}")
        else:
            title = f"lunar eclipse, {e.type}: magnitude {e.magnitude:.4f}"
        lines += ["", title]
        body = "Sun" if e.kind == "solar" else "Moon"
        for words, utc, altitude in _phase_rows(e):
            lines.append(f"  {words:<28} {fmt.table(utc):<23} {body} {signed_degrees_minutes(altitude):>8}")
    if not eclipses:
        lines.append("(none)")
    return lines


def _contact_json(contact, fmt):
    if contact is None:
        return None
    return {**fmt.json_times(contact.utc), "jd_tt": contact.jd_tt, "jd_ut": contact.jd_ut,
            "altitude": contact.altitude}


def _local_eclipse_json(e, fmt) -> dict:
    times = {f"local_max_{key}": value for key, value in fmt.json_times(e.local_max_utc).items()}
    item = {"kind": e.kind, "type": e.type, **times, "local_max_jd_tt": e.local_max_jd_tt,
            "local_max_jd_ut": e.local_max_jd_ut, "local_max_altitude": e.local_max_altitude}
    if e.kind == "solar":
        item |= {"local_magnitude": e.local_magnitude, "obscuration": e.obscuration}
    else:
        item["magnitude"] = e.magnitude
    for name in SOLAR_CONTACTS if e.kind == "solar" else LUNAR_CONTACTS:
        item[name] = _contact_json(getattr(e, name), fmt)
    return item


def local_eclipses_document(start, end, latitude, longitude, elevation, ephemeris, eclipses, fmt) -> dict:
    moments = [start.utc, end.utc]
    for e in eclipses:
        moments += [utc for _, utc, _ in _phase_rows(e)]
    return {"from": fmt.json_times(start.utc)["utc"], "to": fmt.json_times(end.utc)["utc"],
            "latitude": float(latitude), "longitude": signed_longitude(longitude),
            "elevation": float(elevation), **calendar_key(fmt, moments), **kernel_keys(ephemeris),
            "eclipses": [_local_eclipse_json(e, fmt) for e in eclipses]}


def run_local(args) -> int:
    if args.lat is None or args.lon is None:
        raise ValueError("--lat and --lon go together, and --elevation needs them: give both to list the eclipses "
                         "seen from a place")
    if args.elevation is None:
        args.elevation = 0.0
    fmt = time_format(args)
    start = instant(read_date(args, args.start))
    end = instant(read_date(args, args.end))
    fmt.check_span(start, end)
    with Ephemeris(args.kernel) as ephemeris, Progress("eclipses") as progress:
        show = progress.update if end.jd_tt - start.jd_tt > _LONG_SPAN_DAYS else None
        eclipses = find_local_eclipses(args.lat, args.lon, args.elevation, start, end, kind=args.kind,
                                       kernel=ephemeris, progress=show, calendar=args.calendar)
    if args.json:
        print_json(local_eclipses_document(start, end, args.lat, args.lon, args.elevation, ephemeris, eclipses, fmt))
    else:
        print("\n".join(format_local_eclipses(eclipses, args.lat, args.lon, args.elevation, ephemeris, fmt)))
    return 0


def run(args) -> int:
    if args.lat is not None or args.lon is not None or args.elevation is not None:
        return run_local(args)
    fmt = time_format(args)
    start = instant(read_date(args, args.start))
    end = instant(read_date(args, args.end))
    fmt.check_span(start, end)
    with Ephemeris(args.kernel) as ephemeris, Progress("eclipses") as progress:
        show = progress.update if end.jd_tt - start.jd_tt > _LONG_SPAN_DAYS else None
        eclipses = find_eclipses(start, end, args.kind, ephemeris, show, args.calendar)
    if args.json:
        print_json(eclipses_document(start, end, ephemeris, eclipses, fmt))
    else:
        print("\n".join(format_eclipses(eclipses, ephemeris, fmt)))
    return 0


def add_command(subparsers) -> None:
    parser = subparsers.add_parser("eclipses", help="solar and lunar eclipses between two dates")
    parser.add_argument("--from", dest="start", required=True, help=DATE_HELP + "; the first date searched")
    parser.add_argument("--to", dest="end", required=True, help=DATE_HELP + "; the search ends before it")
    parser.add_argument("--kind", choices=KINDS, default="both", help="solar, lunar or both (default)")
    add_number_option(parser, "--lat", LATITUDE, "geodetic latitude of a place, north positive: with --lon, list "
                      "only the eclipses seen there, with their local circumstances", metavar="DEG")
    add_number_option(parser, "--lon", LONGITUDE, "longitude of the place, east positive", metavar="DEG")
    add_number_option(parser, "--elevation", ELEVATION, "height of the place above the WGS-84 ellipsoid (default 0)",
                      metavar="M")
    add_time_options(parser)
    add_kernel_option(parser)
    add_json_option(parser)
    add_dms_option(parser)
    parser.set_defaults(handler=run)
