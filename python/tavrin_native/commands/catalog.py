"""``tavrin-native catalog``: the segments of a DAF kernel."""

import datetime as _dt

import _tavrin_native as native

from ..ephemeris import check_kernel_path, default_kernel_path
from ..naif_ids import body_name, frame_name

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


def run(args) -> int:
    path = str(args.kernel or default_kernel_path())
    check_kernel_path(path)
    catalog = native.read_daf_catalog(path)
    print("\n".join(format_catalog(path, catalog)))
    return 0


def add_command(subparsers) -> None:
    parser = subparsers.add_parser("catalog", help="list the segments of a DAF kernel (default: JPL DE421)")
    parser.add_argument("--kernel", help="path of a DAF kernel (SPK or PCK)")
    parser.set_defaults(handler=run)
