"""SPK kernels written at test time with the NAIF toolkit (spiceypy), and
states of Keplerian orbits to fill them with."""

import math
from pathlib import Path

import numpy as np
import spiceypy

SECONDS_PER_DAY = 86400.0
J2000_JD = 2451545.0
GM_SUN = 1.32712440018e11  # km^3/s^2


def _write(path, writer):
    path = Path(path)
    if path.exists():
        path.unlink()
    handle = spiceypy.spkopn(str(path), "tavrin test", 0)
    try:
        writer(handle)
    except BaseException:
        spiceypy.dafcls(handle)  # spkcls refuses a file without segments
        raise
    spiceypy.spkcls(handle)
    return path


def write_chebyshev(path, data_type, records, *, init, intlen, body=1000, center=10, frame="J2000",
                    segid="chebyshev"):
    """Type 2 or 3 segment. `records`: N x components x K coefficients in
    ascending degree (components 3 for type 2: x, y, z; 6 for type 3: x, y, z,
    vx, vy, vz); record i covers [init + i*intlen, init + (i+1)*intlen] seconds."""
    records = np.asarray(records, dtype=float)
    n, components, k = records.shape
    if (data_type, components) not in ((2, 3), (3, 6)):
        raise ValueError("type 2 takes 3 components per record, type 3 takes 6")
    writer = spiceypy.spkw02 if data_type == 2 else spiceypy.spkw03
    last = init + intlen * n
    return _write(path, lambda h: writer(h, body, center, frame, init, last, segid, intlen, n, k - 1,
                                         records.reshape(-1), init))


def write_type13(path, epochs_seconds, states, degree, *, body=1000, center=10, frame="J2000", segid="hermite"):
    """Type 13 segment: N states (x, y, z km, vx, vy, vz km/s) at increasing
    epochs (TDB seconds past J2000), written for an interpolation `degree`."""
    epochs_seconds = np.asarray(epochs_seconds, dtype=float)
    states = np.asarray(states, dtype=float)
    return _write(path, lambda h: spiceypy.spkw13(h, body, center, frame, float(epochs_seconds[0]),
                                                  float(epochs_seconds[-1]), segid, degree, len(epochs_seconds),
                                                  states, epochs_seconds))


def kepler_state(t_seconds, *, a=1.5e8, e=0.2, inclination=0.3, node=0.7, periapsis=1.1, gm=GM_SUN):
    """Position (km) and velocity (km/s) on an elliptic orbit at time t (s after periapsis)."""
    mean_motion = math.sqrt(gm / a**3)
    mean_anomaly = mean_motion * t_seconds
    ecc = mean_anomaly
    for _ in range(60):
        ecc -= (ecc - e * math.sin(ecc) - mean_anomaly) / (1.0 - e * math.cos(ecc))
    cos_e, sin_e = math.cos(ecc), math.sin(ecc)
    b = a * math.sqrt(1.0 - e * e)
    rate = mean_motion / (1.0 - e * cos_e)
    in_plane = ((a * (cos_e - e), b * sin_e), (-a * sin_e * rate, b * cos_e * rate))

    def to_space(x, y):
        cw, sw = math.cos(periapsis), math.sin(periapsis)
        x, y = x * cw - y * sw, x * sw + y * cw
        y, z = y * math.cos(inclination), y * math.sin(inclination)
        cn, sn = math.cos(node), math.sin(node)
        return (x * cn - y * sn, x * sn + y * cn, z)

    return to_space(*in_plane[0]) + to_space(*in_plane[1])


def write_cut_copy(path, source, cuts):
    """Every segment of the SPK kernel `source`, cut into consecutive pieces
    at `cuts` (TDB seconds past J2000, the first and last bounding the copy):
    one segment per piece and pair, the pieces in time order."""
    reader = spiceypy.dafopr(str(source))
    try:
        segments = []
        spiceypy.dafbfs(reader)
        while spiceypy.daffna():
            segments.append((spiceypy.dafgs(5), spiceypy.dafgn()))

        def writer(handle):
            for begin, end in zip(cuts, cuts[1:]):
                for descriptor, name in segments:
                    spiceypy.spksub(reader, descriptor, name, begin, end, handle)

        return _write(path, writer)
    finally:
        spiceypy.dafcls(reader)
