"""ΔT = TT − UT1 for any date, from data the package's dependencies install.

Three sources, joined so that the curve is continuous at every seam:

- from 1973 on, daily values derived from the IERS Earth-orientation series
  (UT1 − UTC with its predictions), as ``skyfield`` ships them in
  ``iers.npz``; linear between days;
- from 720 BC to the start of the daily values, the cubic splines of
  Stephenson, Morrison and Hohenkerk (2016, updated 2020), ``Table-S15.2020``
  in ``skyfield``'s ``delta_t.npz``, the last piece re-levelled to meet the
  first daily value;
- outside both, their long-term parabola ΔT = −320 + 32.5 ((year − 1825)/100)²
  s, reached through 800-year cubic patches that match value and slope at
  both ends (after the last prediction the patch starts from the slope of the
  last year of daily values).

The two files are NumPy archives; their arrays are read with the standard
library (`zipfile`, `struct`), so that the time layer does not load NumPy,
and the tables read are kept in the user's cache (`data_cache`)."""

import bisect
from array import array
from typing import NamedTuple

from .data_cache import cached
# The NPY reader of the nutation series, which skyfield ships beside these files.
from .nutation_tables import _read_npy, skyfield_data_file

_JD_YEAR_ZERO = 1721045.0
_DAYS_PER_YEAR = 365.25
_PATCH_YEARS = 800.0

# The long-term parabola as one spline piece: from 1825 to 1925, coefficients
# of t³, t², t, 1 with t the fraction of the piece.
_PARABOLA = (1825.0, 1925.0, 0.0, 32.5, 0.0, -320.0)


class _Piece(NamedTuple):
    lower: float
    upper: float
    a3: float
    a2: float
    a1: float
    a0: float


def _value(piece, year):
    t = (year - piece.lower) / (piece.upper - piece.lower)
    return ((piece.a3 * t + piece.a2) * t + piece.a1) * t + piece.a0


def _slope(piece, year):
    """dΔT/dyear of a piece."""
    t = (year - piece.lower) / (piece.upper - piece.lower)
    return ((3.0 * piece.a3 * t + 2.0 * piece.a2) * t + piece.a1) / (piece.upper - piece.lower)


def _hermite(x0, y0, slope0, x1, y1, slope1):
    """The cubic piece from (x0, y0) to (x1, y1) with the given end slopes."""
    width = x1 - x0
    s0, s1 = slope0 * width, slope1 * width
    return _Piece(x0, x1, s0 + s1 + 2.0 * y0 - 2.0 * y1, -2.0 * s0 - s1 - 3.0 * y0 + 3.0 * y1, s0, y0)


def _arrays(name: str) -> dict:
    """The arrays of one of skyfield's NumPy archives, by name without ".npy"."""
    import zipfile

    with zipfile.ZipFile(skyfield_data_file(name)) as archive:
        return {member[:-4]: _read_npy(archive.read(member), f"{name}: {member}")
                for member in archive.namelist() if member.endswith(".npy")}


def _read_tables() -> tuple[bytes, bytes, list[list[float]]]:
    """(TT Julian days, ΔT seconds) of the daily values, as the bytes of
    arrays of doubles (so that the cache loads them in one copy), and the
    columns of the spline table, read from the installed archives."""
    try:
        daily = _arrays("iers.npz")
        # Stored as TT minus the day count (one value a day) and ΔT in 1e-7 s.
        tt = [value + day for day, value in enumerate(daily["tt_jd_minus_arange"])]
        # Rounded to 1e-7 s as NumPy's round(7) does: scale, round half to
        # even, scale back.
        delta_t = [round(value / 1e7 * 1e7) / 1e7 for value in daily["delta_t_1e7"]]
        s15 = _arrays("delta_t.npz")["Table-S15.2020.txt"]
    except KeyError as missing:
        raise RuntimeError(f"the installed ΔT data lack the array {missing}") from None
    if len(s15) != 6 or len({len(row) for row in s15}) != 1:
        raise RuntimeError("the installed ΔT data have an unexpected layout")
    return array("d", tt).tobytes(), array("d", delta_t).tobytes(), [list(column) for column in zip(*s15)]


class DeltaT:
    """ΔT in seconds as a function of the TT Julian day (``__call__``)."""

    def __init__(self):
        sources = [skyfield_data_file("iers.npz"), skyfield_data_file("delta_t.npz")]
        tt_bytes, delta_t_bytes, columns = cached("delta_t", sources, _read_tables)
        tt, delta_t = array("d"), array("d")
        try:
            tt.frombytes(tt_bytes)
            delta_t.frombytes(delta_t_bytes)
        except (TypeError, ValueError):
            raise RuntimeError("the installed ΔT data have an unexpected layout") from None
        if len(tt) < 2 or len(tt) != len(delta_t) or not columns or any(len(column) != 6 for column in columns):
            raise RuntimeError("the installed ΔT data have an unexpected layout")
        # Lists: bisect and indexing run faster on them than on arrays.
        self._daily_tt = tt.tolist()
        self._daily_delta_t = delta_t.tolist()
        self.daily_start, self.daily_end = self._daily_tt[0], self._daily_tt[-1]
        self._pieces = self._join([_Piece(*column) for column in columns])
        self._lowers = [piece.lower for piece in self._pieces]

    def _join(self, s15):
        parabola = _Piece(*_PARABOLA)
        width = parabola.upper - parabola.lower

        # Before the splines: a patch from the parabola, and the parabola itself.
        x1 = s15[0].lower
        x0 = x1 - _PATCH_YEARS
        left = _hermite(x0, _value(parabola, x0), _slope(parabola, x0), x1, _value(s15[0], x1), _slope(s15[0], x1))
        far_left = _hermite(x0 - width, _value(parabola, x0 - width), _slope(parabola, x0 - width),
                            x0, _value(parabola, x0), _slope(parabola, x0))

        # The splines end where the daily values begin; the last piece kept is
        # re-levelled (its linear term) to meet the first daily value.
        start_year = (self.daily_start - _JD_YEAR_ZERO) / _DAYS_PER_YEAR
        kept = [piece for piece in s15 if piece.lower < start_year] or s15[:1]
        last = kept[-1]
        t = (start_year - last.lower) / (last.upper - last.lower)
        kept[-1] = last._replace(a1=last.a1 + (self._daily_delta_t[0] - _value_at(s15, start_year)) / t)

        # After the daily values: a patch from their last value, with the slope
        # of their last year, to the parabola at a whole century.
        end_year = (self.daily_end - _JD_YEAR_ZERO) / _DAYS_PER_YEAR
        lookback = min(366, len(self._daily_delta_t))
        slope = (self._daily_delta_t[-1] - self._daily_delta_t[-lookback]) * lookback / 365.0
        x1 = (end_year + _PATCH_YEARS) // 100.0 * 100.0
        right = _hermite(end_year, self._daily_delta_t[-1], slope, x1, _value(parabola, x1), _slope(parabola, x1))
        far_right = _hermite(x1, _value(parabola, x1), _slope(parabola, x1),
                             x1 + width, _value(parabola, x1 + width), _slope(parabola, x1 + width))
        return [far_left, left, *kept, right, far_right]

    def long_term(self, year: float) -> float:
        """ΔT (s) of the joined long-term curve at a (fractional) year."""
        i = min(max(bisect.bisect_right(self._lowers, year) - 1, 0), len(self._pieces) - 1)
        return _value(self._pieces[i], year)

    def __call__(self, jd_tt: float) -> float:
        if self.daily_start <= jd_tt <= self.daily_end:
            i = bisect.bisect_right(self._daily_tt, jd_tt) - 1
            if i >= len(self._daily_tt) - 1:
                return self._daily_delta_t[-1]
            x0, x1 = self._daily_tt[i], self._daily_tt[i + 1]
            y0, y1 = self._daily_delta_t[i], self._daily_delta_t[i + 1]
            return y0 + (y1 - y0) * (jd_tt - x0) / (x1 - x0)
        return self.long_term((jd_tt - _JD_YEAR_ZERO) / _DAYS_PER_YEAR)


def _value_at(pieces, year):
    lowers = [piece.lower for piece in pieces]
    i = min(max(bisect.bisect_right(lowers, year) - 1, 0), len(pieces) - 1)
    return _value(pieces[i], year)


_model = None


def delta_t_model() -> DeltaT:
    """The process-wide ΔT model, read from the installed data on first use."""
    global _model
    if _model is None:
        _model = DeltaT()
    return _model
