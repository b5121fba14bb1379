"""``tavrin-native catalog``: the segments of DAF kernels."""

import _tavrin_native as native

from ..calendar import CivilTime
from ..ephemeris import check_kernel_path, check_segments_within_file, kernel_label, kernel_paths
from ..naif_ids import body_name, frame_name
from ..timescale import J2000, SECONDS_PER_DAY
from .common import add_json_option, add_kernel_option, add_time_options, calendar_key, print_json, time_format


def tdb_calendar(seconds_past_j2000: float, fmt) -> str:
    """A TDB epoch in seconds past J2000 as a calendar date and time (TDB)."""
    return fmt.table(CivilTime.from_julian_day(J2000 + seconds_past_j2000 / SECONDS_PER_DAY))


def format_catalog(path: str, catalog: dict, fmt) -> list[str]:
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
                f"{frame_name(frame):>8}  {data_type:>4}  {tdb_calendar(start, fmt):<19}  {tdb_calendar(end, fmt)}"
            )
        else:
            lines.append(f"{summary['name'].decode('latin-1')}: {descriptor}")
    return lines


def read_catalog(path: str) -> dict:
    """The DAF catalogue of a kernel file, with errors that name the file:
    one that cannot be read, and a segment that lies beyond its end."""
    check_kernel_path(path)
    try:
        catalog = native.read_daf_catalog(path)
    except (RuntimeError, ValueError, UnicodeDecodeError) as exc:
        raise ValueError(f"cannot read kernel {path}: {exc}") from None
    if catalog["nd"] == 2 and catalog["ni"] == 6:
        check_segments_within_file(path, catalog)
    return catalog


def _tdb_julian_day(seconds_past_j2000: float) -> float:
    return J2000 + seconds_past_j2000 / SECONDS_PER_DAY


def segment_item(summary: dict, catalog: dict, fmt) -> dict:
    """One segment's JSON object: an SPK segment's target, center, frame,
    data type and coverage (TDB, as ISO 8601 text and Julian days); the
    name and raw descriptor of a segment of another DAF layout."""
    descriptor = summary["descriptor"]
    name = summary["name"].decode("latin-1").rstrip()
    if not (catalog["nd"] == 2 and catalog["ni"] == 6):
        return {"name": name, "descriptor": list(descriptor)}
    start, end, target, center, frame, data_type = descriptor[:6]
    start_jd, end_jd = _tdb_julian_day(start), _tdb_julian_day(end)
    return {"name": name, "target": target, "target_name": body_name(target), "center": center,
            "center_name": body_name(center), "frame": frame_name(frame), "data_type": data_type,
            "start_tdb": CivilTime.from_julian_day(start_jd).isoformat(fmt.calendar, 3, ""),
            "end_tdb": CivilTime.from_julian_day(end_jd).isoformat(fmt.calendar, 3, ""),
            "start_jd_tdb": start_jd, "end_jd_tdb": end_jd}


def catalog_document(catalogs, fmt) -> dict:
    moments = [CivilTime.from_julian_day(_tdb_julian_day(t)) for _, catalog in catalogs
               for summary in catalog["summaries"] for t in summary["descriptor"][:2]
               if catalog["nd"] == 2 and catalog["ni"] == 6]
    return {
        **calendar_key(fmt, moments),
        "kernel": " + ".join(kernel_label(path) for path, _ in catalogs),
        "kernel_paths": [path for path, _ in catalogs],
        "kernels": [{"path": path, "kernel": kernel_label(path), "file_type": catalog["locidw"],
                     "binary_format": catalog["locfmt"],
                     "segments": [segment_item(summary, catalog, fmt) for summary in catalog["summaries"]]}
                    for path, catalog in catalogs],
    }


def run(args) -> int:
    fmt = time_format(args)
    catalogs = [(path, read_catalog(path)) for path in kernel_paths(args.kernel)]
    if args.json:
        print_json(catalog_document(catalogs, fmt))
        return 0
    blocks = ["\n".join(format_catalog(path, catalog, fmt)) for path, catalog in catalogs]
    print("\n\n".join(blocks))
    return 0


def add_command(subparsers) -> None:
    parser = subparsers.add_parser("catalog", help="list the segments of DAF kernels (default: JPL DE440)")
    add_kernel_option(parser)
    add_time_options(parser)
    add_json_option(parser)
    parser.set_defaults(handler=run)
