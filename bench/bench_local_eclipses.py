"""Eclipses seen from a place: 20 years (2000-2020) at four sites.

- find_local_eclipses(kind="solar") on DE440, with the ephemeris open and
  passed in, and opening DE440 on each call; against a loop of Swiss
  Ephemeris' sol_eclipse_when_loc (Moshier mode) over the same span, each
  call finding the next eclipse seen there with its contacts;
- find_local_eclipses(kind="lunar") against a loop of lun_eclipse_when_loc;
- with --agreement, the differences from the peer in TT (its UT plus its
  own ΔT): the solar circumstances of the test suite's eclipses and places,
  the lunar contacts of 2000-2020 (lun_eclipse_when), and the eclipses seen
  over 2000-2020 at twelve sites.

    .venv/bin/python bench/bench_local_eclipses.py [--repeat N] [--agreement]
"""

import argparse
import datetime as dt
import math
import sys
from pathlib import Path

import swisseph as swe

from tavrin_native.ephemeris import Ephemeris
from tavrin_native.local_eclipses import find_local_eclipses
from tavrin_native.timescale import instant, instant_from_tt
from timing import median_run

UTC = dt.timezone.utc
FIRST, LAST = dt.datetime(2000, 1, 1, tzinfo=UTC), dt.datetime(2020, 1, 1, tzinfo=UTC)
SITES = (("Berlin", 52.52, 13.40, 34.0), ("New York", 40.71, -74.01, 10.0), ("Sydney", -33.87, 151.21, 30.0),
         ("Cairo", 30.04, 31.24, 23.0))


def swiss_loop(finder, latitude, longitude, elevation):
    """The eclipses the peer sees from the site with maximum in the span,
    found one call after another."""
    count, t = 0, instant(FIRST).jd_ut1
    end = instant(LAST).jd_ut1
    while True:
        times = finder(t, (longitude, latitude, elevation), swe.FLG_MOSEPH)[1]
        if times[0] >= end:
            return count
        count += 1
        t = times[0] + 20.0


# The sites of the agreement section: (latitude, longitude, elevation in m).
AGREEMENT_SITES = ((52.5, 13.4, 0), (40.7, -74.0, 10), (-33.9, 151.2, 50), (30.0, 31.2, 20), (64.1, -21.9, 0),
                   (-23.5, -46.6, 760), (35.7, 139.7, 40), (19.4, -99.1, 2240), (69.6, 18.9, 0), (0.0, 0.0, 0),
                   (-77.8, 166.7, 0), (28.6, 77.2, 216))
LUNAR_SLOTS = {"p1": 6, "u1": 2, "u2": 4, "u3": 5, "u4": 3, "p4": 7}  # indices in lun_eclipse_when's times


def rms(values):
    return math.sqrt(sum(v * v for v in values) / len(values))


def agreement(eph):
    sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests"))
    from test_local_eclipses import SOLAR_CASES, swiss_solar_eclipses, swiss_tt

    contacts, maxima, magnitudes, obscurations, altitudes = [], [], [], [], []
    for day, latitude, longitude, elevation in SOLAR_CASES:
        first = dt.datetime.fromisoformat(day).replace(tzinfo=UTC) - dt.timedelta(days=1)
        last = first + dt.timedelta(days=3)
        [ours] = find_local_eclipses(latitude, longitude, elevation, first, last, kind="solar", kernel=eph)
        [(_, times, attributes)] = swiss_solar_eclipses(latitude, longitude, elevation, first, last)
        maxima.append(abs(ours.local_max_jd_tt - swiss_tt(times[0])) * 86400.0)
        contacts += [abs(c.jd_tt - swiss_tt(t)) * 86400.0 for c, t in zip((ours.c1, ours.c2, ours.c3, ours.c4),
                                                                          times[1:5]) if c is not None]
        magnitudes.append(abs(ours.local_magnitude - attributes[0]))
        altitudes.append(abs(ours.local_max_altitude - attributes[5]))
        if ours.type != "total":
            obscurations.append(abs(ours.obscuration - attributes[2]))
    print(f"solar circumstances, {len(SOLAR_CASES)} eclipses and places (sol_eclipse_when_loc):")
    print(f"  {len(contacts)} contacts: largest {max(contacts):.1f} s, rms {rms(contacts):.1f} s; local maxima "
          f"{max(maxima):.1f} s; magnitude {max(magnitudes):.5f}; obscuration (partial, annular) "
          f"{max(obscurations):.5f}; Sun's altitude {max(altitudes):.4f} deg")

    lunar = {}
    for latitude, longitude, elevation in AGREEMENT_SITES:
        for e in find_local_eclipses(latitude, longitude, elevation, FIRST, LAST, kind="lunar", kernel=eph):
            lunar[round(e.local_max_jd_tt, 1)] = e
    differences, barely_total = [], []
    for e in lunar.values():
        times = swe.lun_eclipse_when(e.local_max_jd_ut - 1.0, swe.FLG_MOSEPH, 0)[1]
        short = e.u2 is not None and e.u3.jd_tt - e.u2.jd_tt < 15.0 / 1440.0
        for name, slot in LUNAR_SLOTS.items():
            if (contact := getattr(e, name)) is not None:
                difference = abs(contact.jd_tt - swiss_tt(times[slot])) * 86400.0
                (barely_total if short and name in ("u2", "u3") else differences).append(difference)
    print(f"lunar contacts, {len(lunar)} eclipses seen from the sites below (lun_eclipse_when): {len(differences)} "
          f"contacts, largest {max(differences):.1f} s, rms {rms(differences):.1f} s; u2 and u3 of barely total "
          f"eclipses (totality under 15 min): {', '.join(f'{d:.0f}' for d in barely_total) or 'none'} s")

    print("eclipses seen 2000-2020, ours/theirs (sol_eclipse_when_loc, lun_eclipse_when_loc), + ours only, "
          "- theirs only:")
    for latitude, longitude, elevation in AGREEMENT_SITES:
        row = []
        for kind, finder in (("solar", swe.sol_eclipse_when_loc), ("lunar", swe.lun_eclipse_when_loc)):
            ours = find_local_eclipses(latitude, longitude, elevation, FIRST, LAST, kind=kind, kernel=eph)
            theirs, t = [], instant(FIRST).jd_ut1
            while (times := finder(t, (longitude, latitude, elevation), swe.FLG_MOSEPH)[1])[0] < instant(LAST).jd_ut1:
                theirs.append(swiss_tt(times[0]))
                t = times[0] + 20.0
            # Matched within a quarter of a day: where the maximum is below the
            # horizon the peer gives the rising or setting as its maximum.
            mine = [e.local_max_jd_tt for e in ours]
            only_ours = [t for t in mine if all(abs(t - u) > 0.25 for u in theirs)]
            only_theirs = [u for u in theirs if all(abs(t - u) > 0.25 for t in mine)]
            row.append(f"{kind} {len(mine):2d}/{len(theirs):2d}" +
                       "".join(f" +{instant_from_tt(t).utc.date_text('auto')}" for t in only_ours) +
                       "".join(f" -{instant_from_tt(t).utc.date_text('auto')}" for t in only_theirs))
        print(f"  {latitude:6.1f} {longitude:7.1f} {elevation:5.0f} m   " + "   ".join(row))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repeat", type=int, default=7)
    parser.add_argument("--agreement", action="store_true", help="also print the agreement with the peer")
    args = parser.parse_args()
    print(f"eclipses seen from a site, {FIRST.year}-{LAST.year} (median of {args.repeat}; ratio = ours / theirs)")
    with Ephemeris("de440") as eph:
        find_local_eclipses(0.0, 0.0, 0.0, FIRST, LAST, kernel=eph)  # loads the data files once
        for kind, finder in (("solar", swe.sol_eclipse_when_loc), ("lunar", swe.lun_eclipse_when_loc)):
            for name, latitude, longitude, elevation in SITES:
                ours_s, ours = median_run(lambda: find_local_eclipses(latitude, longitude, elevation, FIRST, LAST,
                                                                      kind=kind, kernel=eph), args.repeat)
                theirs_s, theirs = median_run(lambda: swiss_loop(finder, latitude, longitude, elevation), args.repeat)
                line = (f"  {kind} {name:<9} ours {ours_s * 1e3:7.1f} ms ({len(ours):2d} seen)   "
                        f"swe.{finder.__name__} {theirs_s * 1e3:7.1f} ms ({theirs:2d} seen)   "
                        f"ratio {ours_s / theirs_s:.2f}")
                if kind == "solar":
                    cold_s, _ = median_run(lambda: find_local_eclipses(latitude, longitude, elevation, FIRST, LAST,
                                                                       kind=kind), args.repeat)
                    line += f"   opening DE440 each call {cold_s * 1e3:6.1f} ms ({cold_s / theirs_s:.2f})"
                print(line)
        if args.agreement:
            agreement(eph)


if __name__ == "__main__":
    main()
