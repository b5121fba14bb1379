"""A built-in table of bright stars for the visibility functions.

Astrometry from the Hipparcos catalogue, new reduction (F. van Leeuwen,
2007, "Validation of the new Hipparcos reduction", A&A 474, 653; CDS
catalogue I/311): positions in the ICRS carried to epoch J2000.0, proper
motions (right ascension as mu_alpha cos delta), parallaxes; radial
velocities and visual magnitudes as compiled by SIMBAD (CDS), rounded. The
table holds the twenty brightest stars and the fixed stars astrologers name
most; a radial velocity that is not known is None."""

from typing import NamedTuple

import _tavrin_native as native


class BrightStar(NamedTuple):
    name: str
    hip: int  # Hipparcos number
    ra_deg: float  # ICRS, epoch J2000.0
    dec_deg: float
    pmra_mas: float  # mas per Julian year, mu_alpha cos delta
    pmdec_mas: float  # mas per Julian year
    parallax_mas: float
    rv_km_s: float | None
    magnitude: float  # visual (V)

    def evaluator(self):
        """A native `FixedStarEvaluator` of the star (km, TDB Julian days)."""
        return native.FixedStarEvaluator(self.ra_deg, self.dec_deg, self.pmra_mas, self.pmdec_mas,
                                         self.parallax_mas, self.rv_km_s or 0.0)


def _sexagesimal(text: str) -> float:
    sign = -1.0 if text.lstrip().startswith("-") else 1.0
    units, minutes, seconds = (abs(float(part)) for part in text.split())
    return sign * (units + minutes / 60.0 + seconds / 3600.0)


# name, HIP, RA (h m s), Dec (d m s), pmRA*, pmDec (mas/yr), parallax (mas), RV (km/s), V
_TABLE = (
    ("Sirius", 32349, "06 45 08.917", "-16 42 58.02", -546.01, -1223.07, 379.21, -5.50, -1.46),
    ("Canopus", 30438, "06 23 57.110", "-52 41 44.38", 19.93, 23.24, 10.55, 20.3, -0.74),
    ("Arcturus", 69673, "14 15 39.672", "+19 10 56.67", -1093.39, -2000.06, 88.83, -5.19, -0.05),
    ("Rigil Kentaurus", 71683, "14 39 36.494", "-60 50 02.37", -3679.25, 473.67, 754.81, -21.4, -0.01),
    ("Vega", 91262, "18 36 56.336", "+38 47 01.28", 200.94, 286.23, 130.23, -13.9, 0.03),
    ("Capella", 24608, "05 16 41.359", "+45 59 52.77", 75.25, -426.89, 76.20, 29.19, 0.08),
    ("Rigel", 24436, "05 14 32.272", "-08 12 05.90", 1.31, 0.50, 3.78, 17.8, 0.13),
    ("Procyon", 37279, "07 39 18.119", "+05 13 29.96", -714.59, -1036.80, 284.56, -3.2, 0.37),
    ("Achernar", 7588, "01 37 42.845", "-57 14 12.31", 87.00, -38.24, 23.39, 18.6, 0.46),
    ("Betelgeuse", 27989, "05 55 10.305", "+07 24 25.43", 27.54, 11.30, 6.55, 21.91, 0.50),
    ("Hadar", 68702, "14 03 49.405", "-60 22 22.93", -33.27, -23.16, 8.32, 5.9, 0.61),
    ("Altair", 97649, "19 50 46.999", "+08 52 05.96", 536.23, 385.29, 194.95, -26.1, 0.76),
    ("Acrux", 60718, "12 26 35.896", "-63 05 56.73", -35.83, -14.86, 10.13, -11.2, 0.76),
    ("Aldebaran", 21421, "04 35 55.239", "+16 30 33.49", 63.45, -188.94, 48.94, 54.26, 0.86),
    ("Antares", 80763, "16 29 24.459", "-26 25 55.21", -12.11, -23.30, 5.89, -3.4, 0.96),
    ("Spica", 65474, "13 25 11.579", "-11 09 40.75", -42.35, -30.67, 13.06, 1.0, 0.97),
    ("Pollux", 37826, "07 45 18.950", "+28 01 34.32", -626.55, -45.80, 96.54, 3.23, 1.14),
    ("Fomalhaut", 113368, "22 57 39.046", "-29 37 20.05", 328.95, -164.67, 129.81, 6.5, 1.16),
    ("Deneb", 102098, "20 41 25.915", "+45 16 49.22", 2.01, 1.85, 2.31, -4.5, 1.25),
    ("Mimosa", 62434, "12 47 43.268", "-59 41 19.58", -42.97, -16.18, 11.71, 15.6, 1.25),
    ("Regulus", 49669, "10 08 22.311", "+11 58 01.95", -248.73, 5.59, 41.13, 5.9, 1.35),
    ("Adhara", 33579, "06 58 37.548", "-28 58 19.51", 3.24, 1.33, 8.05, 27.3, 1.50),
    ("Castor", 36850, "07 34 35.863", "+31 53 17.82", -191.45, -145.19, 64.12, 5.4, 1.58),
    ("Bellatrix", 25336, "05 25 07.863", "+06 20 58.93", -8.11, -12.88, 12.92, 18.2, 1.64),
    ("Polaris", 11767, "02 31 49.095", "+89 15 50.79", 44.48, -11.85, 7.54, -17.4, 1.98),
    ("Alphard", 46390, "09 27 35.243", "-08 39 30.96", -15.23, 34.37, 18.09, -4.3, 1.99),
    ("Hamal", 9884, "02 07 10.406", "+23 27 44.70", 188.55, -148.08, 49.56, -14.2, 2.01),
    ("Alpheratz", 677, "00 08 23.259", "+29 05 25.55", 137.46, -163.44, 33.62, -10.6, 2.06),
    ("Rasalhague", 86032, "17 34 56.069", "+12 33 36.13", 108.07, -221.57, 67.13, 12.6, 2.08),
    ("Algol", 14576, "03 08 10.132", "+40 57 20.33", 2.99, -1.66, 36.27, 4.0, 2.12),
    ("Denebola", 57632, "11 49 03.578", "+14 34 19.41", -497.68, -114.67, 90.91, -0.2, 2.14),
    ("Scheat", 113881, "23 03 46.458", "+28 04 58.03", 187.65, 136.93, 16.64, 7.99, 2.42),
    ("Markab", 113963, "23 04 45.653", "+15 12 18.96", 60.40, -41.30, 24.46, -2.7, 2.49),
    ("Menkar", 14135, "03 02 16.773", "+04 05 23.06", -10.41, -76.85, 13.09, -26.1, 2.54),
    ("Zubeneschamali", 74785, "15 17 00.414", "-09 22 58.49", -98.10, -19.65, 17.62, -35.2, 2.61),
    ("Zubenelgenubi", 72622, "14 50 52.713", "-16 02 30.40", -105.68, -68.40, 43.03, -23.0, 2.75),
    ("Vindemiatrix", 63608, "13 02 10.598", "+10 57 32.94", -274.30, 19.96, 29.76, -14.3, 2.79),
    ("Deneb Algedi", 107556, "21 47 02.445", "-16 07 38.23", 261.65, -296.23, 84.58, -6.4, 2.85),
    ("Alcyone", 17702, "03 47 29.077", "+24 06 18.49", 19.34, -43.67, 8.09, 5.4, 2.87),
)

BRIGHT_STARS = {
    row[0].lower(): BrightStar(row[0], row[1], 15.0 * _sexagesimal(row[2]), _sexagesimal(row[3]), *row[4:])
    for row in _TABLE
}


def star_named(name: str) -> BrightStar:
    """The table's star of that name (case and surrounding space ignored)."""
    try:
        return BRIGHT_STARS[" ".join(name.split()).lower()]
    except KeyError:
        known = ", ".join(star.name for star in BRIGHT_STARS.values())
        raise ValueError(f"unknown star {name!r}; the built-in table has: {known}") from None
