"""Places on the Earth, and the ranges of the numbers every function and
command accepts: one rule and one message for each, so that a value is
refused the same way wherever it is given.

Latitudes are geodetic degrees in [-90, 90], north positive; longitudes east
positive degrees in [-180, 360) (a longitude from 180 on is the same
meridian as that value less 360); elevations metres above the WGS-84
ellipsoid in [-500, 10000]."""

import math
import numbers
from typing import NamedTuple


class Range(NamedTuple):
    """The values a number takes, and the words that say so in a help text
    and in the error that refuses another value, e.g. "a number from -90 to
    90 degrees". Values are finite; `integer` asks for whole numbers;
    `high_open` leaves out the upper bound."""
    low: float
    high: float
    words: str
    integer: bool = False
    high_open: bool = False

    def holds(self, value) -> bool:
        if isinstance(value, bool) or not isinstance(value, numbers.Real):
            return False
        if self.integer and not isinstance(value, numbers.Integral):
            return False
        if not math.isfinite(value) or value < self.low:
            return False
        return value < self.high if self.high_open else value <= self.high

    def check(self, name: str, value):
        """The value, or ValueError "<name> must be <words>, not <value>"."""
        if not self.holds(value):
            raise ValueError(f"{name} must be {self.words}, not {value}")
        return value

    def read(self, name: str, text: str):
        """The number a command-line text gives, checked; ValueError naming
        the option and the range for another text or number."""
        try:
            value = int(text) if self.integer else float(text)
        except ValueError:
            raise ValueError(f"{name} must be {self.words}, not {text!r}") from None
        return self.check(name, value)


LATITUDE = Range(-90.0, 90.0, "a number from -90 to 90 degrees")
LONGITUDE = Range(-180.0, 360.0, "a number from -180 up to (not including) 360 degrees", high_open=True)
ELEVATION = Range(-500.0, 10000.0, "a number from -500 to 10000 metres")


def check_site(latitude, longitude, elevation=0.0, names=None) -> None:
    """Raises ValueError, naming the input (by `names`, a mapping from
    "latitude", "longitude" and "elevation" to the caller's own names, such
    as command-line options) and its range, for the first of them out of
    range."""
    names = names or {}
    for key, value, limits in (("latitude", latitude, LATITUDE), ("longitude", longitude, LONGITUDE),
                               ("elevation", elevation, ELEVATION)):
        limits.check(names.get(key, key), value)


def signed_longitude(longitude: float) -> float:
    """An east longitude in [-180, 360) as one in [-180, 180)."""
    return longitude - 360.0 if longitude >= 180.0 else float(longitude)
