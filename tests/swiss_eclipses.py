"""The eclipses Swiss Ephemeris (Moshier mode, no files) finds, as the tests
compare them with ours."""

import swisseph as swe


def swiss_eclipses(first, last):
    """(kind, type, TT Julian day, magnitude) of every eclipse Swiss
    Ephemeris finds with greatest eclipse in [first, last) (Instants).
    Solar magnitudes: the diameter ratio of a total, annular or hybrid
    eclipse, the covered fraction of the diameter of a partial one."""
    found = []
    t = first.jd_ut1 - 1.0
    while True:
        flags, times = swe.sol_eclipse_when_glob(t, swe.FLG_MOSEPH, 0)
        if times[0] + swe.deltat(times[0]) >= last.jd_tt:
            break
        kind = ("hybrid" if flags & swe.ECL_ANNULAR_TOTAL else "total" if flags & swe.ECL_TOTAL
                else "annular" if flags & swe.ECL_ANNULAR else "partial")
        attr = swe.sol_eclipse_where(times[0], swe.FLG_MOSEPH)[2]
        found.append(("solar", kind, times[0] + swe.deltat(times[0]), attr[0] if kind == "partial" else attr[1]))
        t = times[0] + 20.0
    t = first.jd_ut1 - 1.0
    while True:
        flags, times = swe.lun_eclipse_when(t, swe.FLG_MOSEPH, 0)
        if times[0] + swe.deltat(times[0]) >= last.jd_tt:
            break
        kind = "total" if flags & swe.ECL_TOTAL else "partial" if flags & swe.ECL_PARTIAL else "penumbral"
        attr = swe.lun_eclipse_how(times[0], (0.0, 0.0, 0.0), swe.FLG_MOSEPH)[1]
        found.append(("lunar", kind, times[0] + swe.deltat(times[0]), attr[1] if kind == "penumbral" else attr[0]))
        t = times[0] + 20.0
    return sorted((e for e in found if e[2] >= first.jd_tt), key=lambda e: e[2])
