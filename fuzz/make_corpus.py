"""Writes the seed corpora of the fuzz harnesses into build/fuzz/seeds/<target>.

Seeds come from real files (the first records and the small segments of JPL
DE421 from skyfield-data, the package's own leap-seconds kernel, the nutation
tables built from skyfield's series) and from kernels written here with the
NAIF toolkit and the test suite's DAF writers, including hostile variants.
Run with the project's environment: .venv/bin/python fuzz/make_corpus.py
"""

import hashlib
import math
import shutil
import struct
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests"))

import daf_files  # noqa: E402
import spiceypy  # noqa: E402
import spk_writers  # noqa: E402
from tavrin_native import default_kernel_path  # noqa: E402
from tavrin_native.leap_seconds import leap_seconds_kernel_path  # noqa: E402
from tavrin_native.nutation_tables import nutation_2000a_tables  # noqa: E402

RECORD = daf_files.RECORD
SECONDS_PER_DAY = 86400.0
J2000 = 2451545.0
KERNEL_TARGETS = ("daf_catalog", "spk_kernel_handle", "pck_kernel_handle")


class Corpus:
    def __init__(self, root):
        self.root = root

    def add(self, target, data):
        folder = self.root / target
        folder.mkdir(parents=True, exist_ok=True)
        (folder / hashlib.sha1(data).hexdigest()).write_bytes(data)

    def add_kernel(self, data):
        """A whole kernel file: a seed for the catalogue and the handles."""
        for target in KERNEL_TARGETS:
            self.add(target, data)


def payload_header(start_i, end_i, *, coverage, epoch, epoch2=0.0, little_endian=True, descending=False,
                   type3=False):
    """The 64-byte parameter block of the payload harnesses."""
    flags = (1 if little_endian else 0) | (2 if descending else 0) | (4 if type3 else 0)
    header = struct.pack("<qqddddBB", start_i, end_i, coverage[0], coverage[1], epoch, epoch2, flags, 0)
    return header.ljust(64, b"\0")


def jd(seconds):
    return seconds / SECONDS_PER_DAY + J2000


def de421_seeds(corpus, work):
    path = default_kernel_path()
    raw = path.read_bytes()
    fward = struct.unpack_from("<i", raw, 76)[0]
    # The file record, the comment area and the first summary and name records.
    prefix = raw[:(fward + 1) * RECORD]
    corpus.add_kernel(prefix)
    prefix_path = work / "de421_prefix.bsp"
    prefix_path.write_bytes(prefix)
    corpus.add_kernel(daf_files.to_big_endian(prefix_path, work / "de421_prefix_be.bsp").read_bytes())
    corpus.add_kernel(daf_files.to_legacy(prefix_path, work / "de421_prefix_legacy.bsp").read_bytes())

    # Every segment of DE421, cut to its first three records, as a one-segment
    # kernel of its own in both byte orders.
    nsum = int(struct.unpack_from("<d", raw, (fward - 1) * RECORD + 16)[0])
    for j in range(nsum):
        base = (fward - 1) * RECORD + 24 + 40 * j
        start_et, end_et = struct.unpack_from("<2d", raw, base)
        target, center, frame, data_type, start_i, end_i = struct.unpack_from("<6i", raw, base + 16)
        init, intlen, rsize, n = struct.unpack_from("<4d", raw, (end_i - 4) * 8)
        rsize, n = int(rsize), int(n)
        kept = min(n, 3)
        records = []
        for i in range(kept):
            offset = (start_i - 1 + i * rsize) * 8
            records.append(list(struct.unpack_from(f"<{rsize}d", raw, offset))[2:])
        doubles = daf_files.chebyshev_array(records, init=init, intlen=intlen)
        for little_endian in (True, False):
            kernel = daf_files.write_segment(work / f"de421_{target}_{little_endian}.bsp", doubles, data_type,
                                             little_endian=little_endian, target=target, center=center,
                                             frame=frame, start_et=init, end_et=init + kept * intlen)
            data = kernel.read_bytes()
            corpus.add_kernel(data)
            first = daf_files.ARRAY_START
            last = first + len(doubles) - 1
            coverage = (jd(init), jd(init + kept * intlen))
            for descending in (False, True):
                corpus.add("spk_chebyshev_payload",
                           payload_header(first, last, coverage=coverage, epoch=sum(coverage) / 2,
                                          little_endian=little_endian, descending=descending) + data)


def toolkit_seeds(corpus, work):
    # Type 2 and type 3 segments written by the NAIF toolkit.
    k = 5
    for data_type, components in ((2, 3), (3, 6)):
        records = [[[1000.0 * (c + 1) / (d + 1) + r for d in range(k)] for c in range(components)]
                   for r in range(4)]
        path = spk_writers.write_chebyshev(work / f"toolkit_{data_type}.bsp", data_type, records, init=0.0,
                                           intlen=SECONDS_PER_DAY)
        data = path.read_bytes()
        corpus.add_kernel(data)
        start_i, end_i = catalogue_addresses(data)[0]
        coverage = (jd(0.0), jd(4 * SECONDS_PER_DAY))
        corpus.add("spk_chebyshev_payload",
                   payload_header(start_i, end_i, coverage=coverage, epoch=coverage[0] + 1.5,
                                  type3=data_type == 3) + data)

    # Type 13 with a few states, and with 101 states (one epoch directory entry).
    for count, degree in ((9, 3), (101, 7)):
        epochs = [i * 3600.0 for i in range(count)]
        states = [spk_writers.kepler_state(t) for t in epochs]
        path = spk_writers.write_type13(work / f"toolkit_13_{count}.bsp", epochs, states, degree)
        data = path.read_bytes()
        corpus.add_kernel(data)
        start_i, end_i = catalogue_addresses(data)[0]
        coverage = (jd(epochs[0]), jd(epochs[-1]))
        big_endian = daf_files.to_big_endian(path, work / f"be_13_{count}.bsp").read_bytes()
        corpus.add_kernel(big_endian)
        for little_endian, blob in ((True, data), (False, big_endian)):
            corpus.add("spk_type13_payload",
                       payload_header(start_i, end_i, coverage=coverage, epoch=sum(coverage) / 2,
                                      little_endian=little_endian) + blob)

    # A binary PCK (ND = 2, NI = 5 summaries): two frames, and two overlapping
    # segments of one of them; and its big-endian copy.
    path = work / "toolkit.bpc"
    handle = spiceypy.pckopn(str(path), "tavrin fuzz seed", 0)
    coefficients = [0.1, 0.01, 0.001, 1.0, 0.5, 0.25, 2.0, 1.5, 1.25]
    for frame, first, records in ((31008, 0.0, 2), (31006, 0.0, 1), (31008, SECONDS_PER_DAY, 2)):
        spiceypy.pckw02(handle, frame, "J2000", first, first + records * SECONDS_PER_DAY, "angles", SECONDS_PER_DAY,
                        records, 2, coefficients * records, first)
    spiceypy.pckcls(handle)
    corpus.add_kernel(path.read_bytes())
    corpus.add_kernel(daf_files.to_big_endian(path, work / "toolkit_be.bpc").read_bytes())


def catalogue_addresses(data):
    """(start_i, end_i) of each summary of a little-endian ND = 2, NI = 6 DAF."""
    fward = struct.unpack_from("<i", data, 76)[0]
    base = (fward - 1) * RECORD
    nsum = int(struct.unpack_from("<d", data, base + 16)[0])
    return [struct.unpack_from("<2i", data, base + 24 + 40 * j + 32) for j in range(nsum)]


def crafted_daf_seeds(corpus, work):
    # Chains of several summary records, FWARD = 0, a self-referencing record,
    # a full record of 25 summaries and the smallest summary format.
    summaries = [((0.0, 86400.0), (1, 0, 1, 2, 1, 2))] * 25
    chain = [daf_files.file_record(fward=2),
             daf_files.summary_record(summaries[:3], next_record=4.0), daf_files.name_record([b"a", b"b", b"c"]),
             daf_files.summary_record(summaries, next_record=0.0, prev_record=2.0),
             daf_files.name_record([b" padded name "] * 25)]
    corpus.add_kernel(b"".join(chain))
    corpus.add_kernel(daf_files.file_record(fward=0))
    corpus.add_kernel(b"".join([daf_files.file_record(fward=2),
                                        daf_files.summary_record(summaries[:1], next_record=2.0),
                                        daf_files.name_record([b"loop"])]))
    corpus.add_kernel(b"".join([daf_files.file_record(nd=1, ni=1, fward=2),
                                        daf_files.summary_record([((1.0,), (7,))] * 62, nd=1, ni=1),
                                        daf_files.name_record([b"x"] * 62, nd=1, ni=1)]))
    corpus.add_kernel(b"".join([daf_files.file_record(nd=2, ni=5, fward=2, locidw=b"DAF/PCK "),
                                        daf_files.summary_record([((0.0, 1.0), (31008, 1, 2, 1, 12))], nd=2, ni=5),
                                        daf_files.name_record([b"pck"], nd=2, ni=5)]))
    # One kernel with a segment of each supported type and one of an
    # unsupported type.
    states = [spk_writers.kepler_state(60.0 * i) for i in range(12)]
    segments = [
        {"doubles": daf_files.chebyshev_array([[1.0, 0.5, 0.25] * 3] * 3), "data_type": 2},
        {"doubles": daf_files.chebyshev_array([[2.0, 0.5] * 6] * 2), "data_type": 3},
        {"doubles": daf_files.type13_array(states, [60.0 * i for i in range(12)], window=4), "data_type": 13},
        {"doubles": [0.0] * 8, "data_type": 9},
    ]
    for k, segment in enumerate(segments):
        segment.update(start_et=0.0, end_et=3 * 86400.0 if segment["data_type"] != 13 else 660.0,
                       target=1000 + k, center=10, frame=1)
    for little_endian in (True, False):
        corpus.add_kernel(daf_files.write_spk(work / f"mixed_{little_endian}.bsp", segments,
                                              little_endian=little_endian).read_bytes())

    # A truncated Chebyshev array: the trailer claims more records than exist.
    doubles = daf_files.chebyshev_array([[1.0] * 9] * 2, n=1000)
    data = daf_files.write_segment(work / "claims.bsp", doubles, 2).read_bytes()
    first = daf_files.ARRAY_START
    corpus.add("spk_chebyshev_payload",
               payload_header(first, first + len(doubles) - 1, coverage=(jd(0.0), jd(86400.0)), epoch=jd(0.0))
               + data)


def leap_second_seeds(corpus):
    text = leap_seconds_kernel_path().read_bytes()
    corpus.add("naif_leap_seconds", text)
    corpus.add("naif_leap_seconds", text.replace(b"\n", b"\r\n"))
    data_part = text[text.index(b"DELTET/DELTA_T_A"):]
    corpus.add("naif_leap_seconds", data_part)
    corpus.add("naif_leap_seconds",
               b"DELTET/DELTA_T_A = 32.184\nDELTET/K = 1.657D-3\nDELTET/M = ( 6.239996D0 1.99096871D-7 )\n"
               b"DELTET/DELTA_AT = ( 10, @1972-JAN-1 )\n37, @2017-JAN-1\n")
    corpus.add("naif_leap_seconds", b"DELTET/DELTA_AT = ( 10, @1972-JAN-1\n  11, @1972-JUL-1 )\n")
    corpus.add("naif_leap_seconds", b"DELTET/DELTA_AT = (\n 10 , @ 1972 - JAN - 1\n\n 37, @2017-JAN-1\n)\n")


def nutation_rows(rows, count):
    out = b""
    for row in rows[:count]:
        multipliers = row[2:]
        out += struct.pack(f"<ddB{len(multipliers)}i", row[0], row[1], len(multipliers), *multipliers)
    return out


def nutation_seeds(corpus):
    longitude, obliquity, longitude_j0, obliquity_j0 = nutation_2000a_tables()
    for count in (len(longitude), 40, 3):
        lc, oc = min(count, len(longitude)), min(count, len(obliquity))
        head = struct.pack("<4H", lc, oc, min(longitude_j0, lc), min(obliquity_j0, oc))
        body = nutation_rows(longitude, lc) + nutation_rows(obliquity, oc)
        for epoch in (J2000, 2488070.0, math.nan):
            corpus.add("nutation_series", head + body + struct.pack("<d", epoch))


def main():
    out = ROOT / "build" / "fuzz" / "seeds"
    if out.exists():
        shutil.rmtree(out)
    corpus = Corpus(out)
    with tempfile.TemporaryDirectory() as tmp:
        work = Path(tmp)
        de421_seeds(corpus, work)
        toolkit_seeds(corpus, work)
        crafted_daf_seeds(corpus, work)
    leap_second_seeds(corpus)
    nutation_seeds(corpus)
    for folder in sorted(out.iterdir()):
        files = list(folder.iterdir())
        print(f"{folder.name}: {len(files)} seeds, {sum(f.stat().st_size for f in files)} bytes")


if __name__ == "__main__":
    main()
