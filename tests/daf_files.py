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
