"""The planetary ephemeris: where the default kernel lies, and one set-up of
an open kernel that every command and the Python API share.

`Ephemeris` opens an SPK kernel with errors a person understands, knows the
span its segments cover for the Sun, Moon, planets and Earth, refuses dates
outside it by name, and builds geometric evaluators of the bodies (ICRF,
km, TDB Julian days) from the kernel's segments."""

import contextlib
import datetime as _dt
import os
from importlib import resources
from pathlib import Path

import _tavrin_native as native

from .timescale import J2000, SECONDS_PER_DAY

# Apparent positions read each body one light time before the epoch asked:
# at most about 6.8 hours, Pluto's at 49 au. A date within this of the start
# of the kernel has no such earlier state.
LIGHT_TIME_MARGIN_DAYS = 0.3

# NAIF codes of each body and of its system's barycentre; the body itself is
# used when the kernel carries it.
BODY_CODES = {"Sun": (10, 10), "Moon": (301, 3), "Mercury": (199, 1), "Venus": (299, 2), "Mars": (499, 4),
              "Jupiter": (599, 5), "Saturn": (699, 6), "Uranus": (799, 7), "Neptune": (899, 8),
              "Pluto": (999, 9), "Earth": (399, 3)}


def default_kernel_path() -> Path:
    """Path of JPL DE421 (1900-2050) as shipped by the ``skyfield-data`` package."""
    # The file is located directly: skyfield_data's own accessor warns about the
    # expiry of unrelated Earth-orientation files it ships beside the kernel.
    path = Path(str(resources.files("skyfield_data") / "data" / "de421.bsp"))
    if not path.is_file():
        raise FileNotFoundError(f"default ephemeris not found at {path}")
    return path


Spec = tuple[int, int, int]  # (start_i, end_i, data_type) of one segment
# (target, center, first and last TDB Julian days, spec) of one segment.
Segment = tuple[int, int, float, float, Spec]


def segments_of(catalog: dict) -> list[Segment]:
    """The segments of an SPK catalogue, in file order."""
    segments = []
    for summary in catalog["summaries"]:
        start_et, end_et, target, center, _frame, data_type, start_i, end_i = summary["descriptor"][:8]
        segments.append((target, center, J2000 + start_et / SECONDS_PER_DAY, J2000 + end_et / SECONDS_PER_DAY,
                         (start_i, end_i, data_type)))
    return segments


def segments_at(segments: list[Segment], jd_tdb: float) -> dict[tuple[int, int], Segment]:
    """The segment of each (target, center) pair covering the epoch; a later
    segment in the file takes precedence over an earlier one."""
    return {(s[0], s[1]): s for s in segments if s[2] <= jd_tdb <= s[3]}


def segment_of_pair(at: dict[tuple[int, int], Segment], pair: tuple[int, int]) -> Segment:
    """The segment of a pair among those covering an epoch (`segments_at`)."""
    try:
        return at[pair]
    except KeyError:
        raise ValueError(f"kernel has no segment of target {pair[0]} about center {pair[1]} "
                         "covering the epoch") from None


def body_chain_at(at: dict[tuple[int, int], Segment], name: str) -> list[Segment]:
    """Segments from a body (the planet itself when the kernel covers it at
    the epoch, else its barycentre) to the solar-system barycentre (code 0),
    among those covering an epoch (`segments_at`)."""
    planet, barycentre = BODY_CODES[name]
    code = planet if any(pair[0] == planet for pair in at) else barycentre
    chain: list[Segment] = []
    while code != 0:
        pair = next((pair for pair in at if pair[0] == code), None)
        if pair is None or len(chain) > 8:
            raise ValueError(f"kernel has no chain of segments from body {code} to the barycentre")
        chain.append(at[pair])
        code = pair[1]
    return chain


def _tdb_date(jd_tdb: float) -> str:
    moment = _dt.datetime(2000, 1, 1, 12) + _dt.timedelta(days=jd_tdb - J2000)
    return f"{moment:%Y-%m-%d}"


def check_kernel_path(path: str) -> None:
    """Raises an OSError naming the path when no kernel file can be read there."""
    if not os.path.exists(path):
        raise FileNotFoundError(f"cannot open kernel {path}: no such file")
    if os.path.isdir(path):
        raise IsADirectoryError(f"cannot open kernel {path}: it is a directory")
    if not os.access(path, os.R_OK):
        raise PermissionError(f"cannot open kernel {path}: permission denied")


def _open_kernel(path: str):
    check_kernel_path(path)
    try:
        return native.open_spk_kernel(path)
    except (RuntimeError, ValueError) as exc:
        raise ValueError(f"cannot read kernel {path}: {exc}") from None


class Ephemeris:
    """An open SPK kernel (default: JPL DE421) with its coverage.

    ``handle`` is the native kernel handle, ``catalog`` its DAF catalogue,
    ``start`` and ``end`` the TDB Julian days between which the Sun, Moon,
    planets and Earth are all covered, ``name`` the kernel's name for
    messages ("DE421" for ``de421.bsp``)."""

    def __init__(self, kernel=None):
        self.path = str(kernel or default_kernel_path())
        stem = Path(self.path).stem
        self.name = stem.upper() if stem.lower().startswith("de") else Path(self.path).name
        self.handle = _open_kernel(self.path)
        try:
            self.catalog = self.handle.catalog()
            self._segments = segments_of(self.catalog)
            self.start, self.end = self._coverage()
        except BaseException:
            # A kernel refused here is closed now, not when the garbage
            # collector gets to a traceback that holds it.
            self.handle.close()
            raise
        self._evaluators = {}

    def _pairs_needed(self):
        codes = {code for pair in BODY_CODES.values() for code in pair}
        pairs = set()
        for planet, barycentre in BODY_CODES.values():
            code = planet if any(s[0] == planet for s in self._segments) else barycentre
            while code != 0:
                pair = next(((s[0], s[1]) for s in self._segments if s[0] == code), None)
                if pair is None or len(pairs) > 4 * len(codes):
                    raise ValueError(f"kernel {self.path} has no chain of segments from body {code} "
                                     "to the solar-system barycentre")
                pairs.add(pair)
                code = pair[1]
        return pairs

    def _coverage(self):
        start, end = -float("inf"), float("inf")
        for pair in self._pairs_needed():
            spans = sorted((s[2], s[3]) for s in self._segments if (s[0], s[1]) == pair)
            # Contiguous or overlapping segments of one pair form one span.
            first, last = spans[0]
            for lo, hi in spans[1:]:
                if lo <= last:
                    last = max(last, hi)
            start, end = max(start, first), min(end, last)
        return start, end

    @property
    def coverage_text(self) -> str:
        return f"{self.name} covers {_tdb_date(self.start)} to {_tdb_date(self.end)}"

    def covers(self, jd_tdb: float) -> bool:
        return self.start <= jd_tdb <= self.end

    def require(self, jd_tdb: float, label: str) -> None:
        """Raises ValueError naming `label` (the date as the user gave it)
        and the kernel's coverage when the TDB Julian day lies outside it."""
        if not self.covers(jd_tdb):
            raise ValueError(f"{label} is outside the ephemeris ({self.coverage_text})")

    def close(self) -> None:
        self.handle.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def segment(self, target: int, center: int, jd_tdb: float | None = None) -> Spec:
        """(start_i, end_i, data_type) of the segment of a pair covering the
        epoch (the start of the coverage when None); a later segment in the
        file takes precedence over an earlier one."""
        epoch = self.start if jd_tdb is None else jd_tdb
        return segment_of_pair(segments_at(self._segments, epoch), (target, center))[4]

    def body_chain(self, name: str, jd_tdb: float | None = None) -> list[Spec]:
        """Segment specs from a body to the solar-system barycentre at an
        epoch (the start of the coverage when None)."""
        epoch = self.start if jd_tdb is None else jd_tdb
        return [s[4] for s in body_chain_at(segments_at(self._segments, epoch), name)]

    def _chain_over(self, name: str, start: float | None, end: float | None) -> tuple[Spec, ...]:
        """The specs of the body's chain that serves every epoch from start to
        end; a kernel that passes to the next segment of a link in between
        (as kernels split in time do) is refused by name and date."""
        lo = self.start if start is None else start
        hi = self.end if end is None else end
        chain = body_chain_at(segments_at(self._segments, lo), name)
        cut = min(s[3] for s in chain)
        if cut < hi:
            raise ValueError(f"kernel {self.name} passes to new segments for {name} on {_tdb_date(cut)}, within "
                             "the span asked for: ask for the dates on either side of it separately")
        return tuple(s[4] for s in chain)

    def barycentric(self, name: str, start: float | None = None, end: float | None = None):
        """Geometric barycentric evaluator of a body ("Sun", "Moon", "Mercury",
        ... "Pluto", "Earth"): an IEvaluator of the ICRF state in km and km/day
        at a TDB Julian day, serving the TDB Julian days from `start` to `end`
        (default: the whole coverage) from one segment per link of the body's
        chain to the barycentre."""
        specs = self._chain_over(name, start, end)
        key = ("ssb", specs)
        if key not in self._evaluators:
            evaluator = None
            for spec in specs:
                segment = self.handle.load_segment_evaluator(*spec)
                evaluator = segment if evaluator is None else native.SumEvaluator(evaluator, segment)
            self._evaluators[key] = evaluator
        return self._evaluators[key]

    def geocentric(self, name: str, start: float | None = None, end: float | None = None):
        """Geometric geocentric evaluator of a body (ICRF, km and km/day, TDB)
        over a span as `barycentric` serves it."""
        key = ("geo", self._chain_over(name, start, end), self._chain_over("Earth", start, end))
        if key not in self._evaluators:
            self._evaluators[key] = native.RelativeEvaluator(self.barycentric(name, start, end),
                                                             self.barycentric("Earth", start, end))
        return self._evaluators[key]


@contextlib.contextmanager
def borrowed_or_opened(kernel, kind=Ephemeris):
    """`kernel` itself when it is already an open `kind` (an `Ephemeris` or a
    `PlanetaryPositions`), left open for its owner; else a `kind` set up from
    it (a path, an open `Ephemeris`, None for JPL DE421) for the block and
    closed on leaving it, which closes only what that set-up opened."""
    if isinstance(kernel, kind):
        yield kernel
        return
    with kind(kernel) as opened:
        yield opened
