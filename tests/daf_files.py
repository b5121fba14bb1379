"""Writers of small DAF files for tests, and byte-order/identification rewrites
of existing ones. Everything is written from scratch with struct, so a test can
place any value (good or hostile) in any field."""

import struct
from pathlib import Path

RECORD = 1024


def _order(little_endian):
    return "<" if little_endian else ">"


def summary_size(nd, ni):
    """Bytes of one packed summary: ND doubles and NI ints, rounded up to 8."""
    return (8 * nd + 4 * ni + 7) // 8 * 8


def file_record(*, nd=2, ni=6, fward=2, bward=None, free=1, locidw=b"DAF/SPK ", locfmt=b"LTL-IEEE",
                little_endian=True):
    o = _order(little_endian)
    rec = bytearray(RECORD)
    rec[0:8] = locidw.ljust(8, b" ")[:8]
    struct.pack_into(o + "ii", rec, 8, nd, ni)
    rec[16:76] = b"tavrin test kernel".ljust(60, b" ")
    struct.pack_into(o + "iii", rec, 76, fward, fward if bward is None else bward, free)
    rec[88:96] = locfmt.ljust(8, b" ")[:8]
    return bytes(rec)


def summary_record(summaries, *, nd=2, ni=6, next_record=0.0, prev_record=0.0, nsum=None, little_endian=True):
    """summaries: (doubles, ints) pairs; nsum overrides the stored count."""
    o = _order(little_endian)
    ss = summary_size(nd, ni)
    rec = bytearray(RECORD)
    struct.pack_into(o + "ddd", rec, 0, next_record, prev_record, len(summaries) if nsum is None else nsum)
    for j, (doubles, ints) in enumerate(summaries):
        base = 24 + j * ss
        struct.pack_into(o + f"{nd}d{ni}i", rec, base, *doubles, *ints)
    return bytes(rec)


def name_record(names, *, nd=2, ni=6):
    ss = summary_size(nd, ni)
    rec = bytearray(b" " * RECORD)
    for j, name in enumerate(names):
        rec[j * ss:(j + 1) * ss] = name.ljust(ss, b" ")[:ss]
    return bytes(rec)


def write_records(path, records):
    Path(path).write_bytes(b"".join(records))
    return path


def write_spk(path, segments, *, little_endian=True, locidw=b"DAF/SPK ", locfmt=None):
    """A one-summary-record SPK: segments are dicts with 'doubles' (the array),
    'start_et', 'end_et', 'target', 'center', 'frame', 'data_type' and an
    optional 'name'. Arrays are laid out from record 4 on; addresses are 1-based
    double-precision word numbers as in the descriptor."""
    if locfmt is None:
        locfmt = b"LTL-IEEE" if little_endian else b"BIG-IEEE"
    o = _order(little_endian)
    data = bytearray()
    summaries, names = [], []
    address = 3 * RECORD // 8 + 1
    for seg in segments:
        values = list(seg["doubles"])
        start, end = address, address + len(values) - 1
        data += struct.pack(o + f"{len(values)}d", *values)
        address = end + 1
        summaries.append(((seg["start_et"], seg["end_et"]),
                          (seg["target"], seg["center"], seg["frame"], seg["data_type"],
                           seg.get("start_i", start), seg.get("end_i", end))))
        names.append(seg.get("name", b"segment"))
    data += bytes(-len(data) % RECORD)
    records = [
        file_record(fward=2, free=address, locidw=locidw, locfmt=locfmt, little_endian=little_endian),
        summary_record(summaries, little_endian=little_endian),
        name_record(names),
        bytes(data),
    ]
    return write_records(path, records)


def _chain(raw, little_endian):
    """Summary record numbers of a DAF, in chain order, with ND, NI and FWARD."""
    o = _order(little_endian)
    nd, ni = struct.unpack_from(o + "ii", raw, 8)
    fward = struct.unpack_from(o + "i", raw, 76)[0]
    chain, record = [], fward
    while record:
        chain.append(record)
        record = int(struct.unpack_from(o + "d", raw, (record - 1) * RECORD)[0])
    return nd, ni, fward, chain


def to_big_endian(src, dst):
    """Byte-swapped copy of a little-endian DAF: header integers, summary
    records and every array record; comment and name records stay as they are."""
    raw = bytearray(Path(src).read_bytes())
    nd, ni, fward, chain = _chain(raw, True)
    out = bytearray(raw)
    out[88:96] = b"BIG-IEEE"
    for off in (8, 12, 76, 80, 84):
        out[off:off + 4] = raw[off:off + 4][::-1]
    text_records = set(range(2, fward)) | set(chain) | {r + 1 for r in chain} | {1}
    ss = summary_size(nd, ni)
    for r in chain:
        base = (r - 1) * RECORD
        nsum = int(struct.unpack_from("<d", raw, base + 16)[0])
        for off in (0, 8, 16):
            out[base + off:base + off + 8] = raw[base + off:base + off + 8][::-1]
        for j in range(nsum):
            s = base + 24 + j * ss
            for k in range(nd):
                out[s + 8 * k:s + 8 * k + 8] = raw[s + 8 * k:s + 8 * k + 8][::-1]
            for k in range(ni):
                p = s + 8 * nd + 4 * k
                out[p:p + 4] = raw[p:p + 4][::-1]
    for r in range(1, len(raw) // RECORD + 1):
        if r in text_records:
            continue
        base = (r - 1) * RECORD
        words = struct.unpack_from("<128d", raw, base)
        struct.pack_into(">128d", out, base, *words)
    Path(dst).write_bytes(bytes(out))
    return dst


def to_legacy(src, dst, locfmt=b"\x00garbage"):
    """Copy with the legacy identification word "NAIF/DAF"; the format marker
    is overwritten too, since legacy readers must ignore it."""
    raw = bytearray(Path(src).read_bytes())
    raw[0:8] = b"NAIF/DAF"
    raw[88:96] = locfmt
    Path(dst).write_bytes(bytes(raw))
    return dst


def chebyshev_array(records, *, init=0.0, intlen=86400.0, rsize=None, n=None):
    """The doubles of a type 2/3 segment: each record is MID, RADIUS and its
    coefficients; then INIT, INTLEN, RSIZE and N (overridable with any value)."""
    records = [list(r) for r in records]
    width = 2 + len(records[0]) if records else 2
    values = []
    for i, coefficients in enumerate(records):
        values += [init + (i + 0.5) * intlen, intlen / 2.0] + coefficients
    return values + [init, intlen, float(width if rsize is None else rsize), float(len(records) if n is None else n)]


def type13_array(states, epochs_seconds, *, window, n=None):
    """The doubles of a type-13 segment: states, epochs, the epoch directory
    (every 100th epoch), the window value and N (overridable)."""
    values = [v for state in states for v in state] + list(epochs_seconds)
    values += [epochs_seconds[k] for k in range(99, len(epochs_seconds) - 1, 100)]
    return values + [float(window), float(len(epochs_seconds) if n is None else n)]


ARRAY_START = 3 * RECORD // 8 + 1  # address of the first array written by write_spk


def write_segment(path, doubles, data_type, *, little_endian=True, **descriptor):
    """One-segment SPK holding `doubles` from address ARRAY_START on;
    descriptor overrides such as start_i and end_i."""
    segment = {"doubles": doubles, "start_et": 0.0, "end_et": 86400.0, "target": 1000, "center": 10, "frame": 1,
               "data_type": data_type, **descriptor}
    return write_spk(path, [segment], little_endian=little_endian)



def with_coverage(source, path, start_et=None, end_et=None):
    """A copy of a little-endian SPK whose segments declare the coverage
    [start_et, end_et] (TDB seconds past J2000; None keeps a bound), the
    records left as they are: a kernel split in time from the records of the
    whole, evaluated with the same arithmetic."""
    data = bytearray(Path(source).read_bytes())
    nd, ni = struct.unpack_from("<ii", data, 8)
    ss = summary_size(nd, ni)
    record = struct.unpack_from("<i", data, 76)[0]
    while record:
        base = (record - 1) * RECORD
        next_record, _prev, count = struct.unpack_from("<ddd", data, base)
        for j in range(int(count)):
            offset = base + 24 + j * ss
            start, end = struct.unpack_from("<dd", data, offset)
            struct.pack_into("<dd", data, offset, start if start_et is None else max(start, start_et),
                             end if end_et is None else min(end, end_et))
        record = int(next_record)
    Path(path).write_bytes(bytes(data))
    return path
