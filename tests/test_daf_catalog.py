"""The DAF catalogue reader, against an independent reader and crafted files."""

import os
import struct

import pytest
from jplephem.daf import DAF

import daf_files


def test_de421_catalogue_matches_jplephem(native, de421_path):
    catalog = native.read_daf_catalog(de421_path)
    with open(de421_path, "rb") as f:
        reference = DAF(f)
        expected = list(reference.summaries())
        header = (reference.locidw.decode().rstrip(), reference.locfmt.decode(), reference.nd, reference.ni,
                  reference.fward, reference.bward, reference.free)
    assert list(catalog) == ["locidw", "locfmt", "nd", "ni", "fward", "bward", "free", "little_endian", "summaries"]
    assert (catalog["locidw"], catalog["locfmt"], catalog["nd"], catalog["ni"], catalog["fward"], catalog["bward"],
            catalog["free"]) == header
    assert catalog["little_endian"] is True
    assert len(catalog["summaries"]) == len(expected) == 15
    for summary, (name, values) in zip(catalog["summaries"], expected):
        assert list(summary) == ["name", "descriptor"]
        assert summary["name"] == name.strip(b" ")
        assert summary["descriptor"] == tuple(values)
        assert [type(v) for v in summary["descriptor"]] == [float] * 2 + [int] * 6


def test_big_endian_and_legacy_copies_read_identically(native, de421_path, de421_big_endian, de421_legacy):
    little = native.read_daf_catalog(de421_path)
    big = native.read_daf_catalog(de421_big_endian)
    legacy = native.read_daf_catalog(de421_legacy)
    assert big["little_endian"] is False and big["locfmt"] == "BIG-IEEE"
    assert legacy["locidw"] == "NAIF/DAF" and legacy["locfmt"] == "LTL-IEEE" and legacy["little_endian"] is True
    for other in (big, legacy):
        assert other["summaries"] == little["summaries"]
        assert [other[k] for k in ("nd", "ni", "fward", "bward", "free")] == [
            little[k] for k in ("nd", "ni", "fward", "bward", "free")]
    legacy_big = native.read_daf_catalog(str(daf_files.to_legacy(de421_big_endian, de421_big_endian + ".legacy")))
    assert legacy_big["locfmt"] == "BIG-IEEE" and legacy_big["little_endian"] is False
    assert legacy_big["summaries"] == little["summaries"]


SPK_SUMMARY = ((0.0, 86400.0), (399, 3, 1, 2, 385, 400))


def _spk_file(tmp_path, *, summaries=(SPK_SUMMARY,), names=(b"  EARTH  ",), **header):
    header.setdefault("fward", 2)
    return daf_files.write_records(tmp_path / "k.bsp", [
        daf_files.file_record(**header),
        daf_files.summary_record(list(summaries)),
        daf_files.name_record(list(names)),
    ])


def test_crafted_file_reads_names_descriptors_and_unsigned_header(native, tmp_path):
    path = _spk_file(tmp_path, summaries=(SPK_SUMMARY, ((1.5, 2.5), (-1, -2, -3, 13, 1, 2))),
                     names=(b"  EARTH  ", b" " * 40), bward=-1, free=-2)
    catalog = native.read_daf_catalog(str(path))
    assert catalog["bward"] == 4294967295 and catalog["free"] == 4294967294
    assert [s["name"] for s in catalog["summaries"]] == [b"EARTH", b""]
    assert catalog["summaries"][1]["descriptor"] == (1.5, 2.5, -1, -2, -3, 13, 1, 2)


@pytest.mark.parametrize("nd, ni", [(2, 5), (3, 1), (1, 2), (124, 2)])
def test_other_summary_formats(native, tmp_path, nd, ni):
    ss = daf_files.summary_size(nd, ni)
    summaries = [(tuple(float(k + j) for k in range(nd)), tuple(range(j, j + ni))) for j in range(1000 // ss)]
    path = daf_files.write_records(tmp_path / "k.daf", [
        daf_files.file_record(nd=nd, ni=ni, locidw=b"DAF/PCK"),
        daf_files.summary_record(summaries, nd=nd, ni=ni),
        daf_files.name_record([b"n%d" % j for j in range(len(summaries))], nd=nd, ni=ni),
    ])
    catalog = native.read_daf_catalog(str(path))
    assert [s["descriptor"] for s in catalog["summaries"]] == [d + i for d, i in summaries]
    assert catalog["summaries"][-1]["name"] == b"n%d" % (len(summaries) - 1)


def test_chain_of_summary_records_in_chain_order(native, tmp_path):
    first = ((0.0, 1.0), (1, 0, 1, 2, 1, 2))
    second = ((2.0, 3.0), (2, 0, 1, 2, 3, 4))
    empty = daf_files.summary_record([], next_record=2.0)
    path = daf_files.write_records(tmp_path / "chain.bsp", [
        daf_files.file_record(fward=4, bward=6),
        daf_files.summary_record([second]),            # record 2: end of the chain
        daf_files.name_record([b"second"]),
        daf_files.summary_record([first], next_record=6.0),  # record 4: first
        daf_files.name_record([b"first"]),
        empty,                                          # record 6: NSUM = 0, continues to 2
        daf_files.name_record([]),
    ])
    catalog = native.read_daf_catalog(str(path))
    assert [s["name"] for s in catalog["summaries"]] == [b"first", b"second"]


def test_no_summaries_when_fward_is_zero(native, tmp_path):
    path = daf_files.write_records(tmp_path / "empty.bsp", [daf_files.file_record(fward=0)])
    assert native.read_daf_catalog(str(path))["summaries"] == []


def test_twenty_five_summaries_fit_a_record(native, tmp_path):
    path = _spk_file(tmp_path, summaries=[SPK_SUMMARY] * 25, names=[b"x"] * 25)
    assert len(native.read_daf_catalog(str(path))["summaries"]) == 25


def _truncate(path, size):
    path.write_bytes(path.read_bytes()[:size])
    return path


def _overwrite(path, offset, data):
    raw = bytearray(path.read_bytes())
    raw[offset:offset + len(data)] = data
    path.write_bytes(bytes(raw))
    return path


FAILURES = [
    ("file shorter than a record", lambda p: _truncate(p, 1000), "failed to read full DAF record"),
    ("empty file", lambda p: _truncate(p, 0), "failed to read full DAF record"),
    ("three-character identification", lambda p: _overwrite(p, 0, b"DAF     "), "file is not a recognized DAF kernel"),
    ("foreign identification", lambda p: _overwrite(p, 0, b"NAIF/DAS"), "file is not a recognized DAF kernel"),
    ("unknown format marker", lambda p: _overwrite(p, 88, b"VAX-GFLT"), "unsupported DAF format marker"),
    ("legacy with ND other than 2", lambda p: _overwrite(_overwrite(p, 0, b"NAIF/DAF"), 8, struct.pack("<i", 3)),
     "unable to determine endianness for NAIF/DAF file"),
    ("ND zero", lambda p: _overwrite(p, 8, struct.pack("<i", 0)),
     "DAF summary format must contain double and integer components"),
    ("NI zero", lambda p: _overwrite(p, 12, struct.pack("<i", 0)),
     "DAF summary format must contain double and integer components"),
    ("summary larger than a record", lambda p: _overwrite(p, 8, struct.pack("<ii", 125, 2)),
     "DAF summary format does not fit in a summary record"),
    ("huge ND does not overflow the size", lambda p: _overwrite(p, 8, struct.pack("<ii", -1, -1)),
     "DAF summary format does not fit in a summary record"),
    ("chain starting past the end", lambda p: _overwrite(p, 76, struct.pack("<i", 9)), "failed to read full DAF record"),
    ("largest record number", lambda p: _overwrite(p, 76, struct.pack("<i", -1)), "failed to read full DAF record"),
    ("name record missing", lambda p: _truncate(p, 2048), "failed to read full DAF record"),
    ("NEXT past the end", lambda p: _overwrite(p, 1024, struct.pack("<d", 4294967295.0)),
     "failed to read full DAF record"),
    ("NSUM 26 with 40-byte summaries", lambda p: _overwrite(p, 1024 + 16, struct.pack("<d", 26.0)),
     "invalid DAF summary record control values"),
    ("NSUM negative", lambda p: _overwrite(p, 1024 + 16, struct.pack("<d", -1.0)),
     "invalid DAF summary record control values"),
    ("NSUM fractional", lambda p: _overwrite(p, 1024 + 16, struct.pack("<d", 1.5)),
     "invalid DAF summary record control values"),
    ("NSUM NaN", lambda p: _overwrite(p, 1024 + 16, struct.pack("<d", float("nan"))),
     "invalid DAF summary record control values"),
    ("NEXT above 32 bits", lambda p: _overwrite(p, 1024, struct.pack("<d", 4294967296.0)),
     "invalid DAF summary record control values"),
    ("NEXT infinite", lambda p: _overwrite(p, 1024, struct.pack("<d", float("inf"))),
     "invalid DAF summary record control values"),
    ("NEXT pointing to itself", lambda p: _overwrite(p, 1024, struct.pack("<d", 2.0)),
     "DAF summary record chain is cyclic or unbounded"),
]


@pytest.mark.parametrize("mutate, message", [f[1:] for f in FAILURES], ids=[f[0] for f in FAILURES])
def test_malformed_files_fail_with_their_message(native, tmp_path, mutate, message):
    path = mutate(_spk_file(tmp_path))
    with pytest.raises(RuntimeError) as info:
        native.read_daf_catalog(str(path))
    assert str(info.value) == message


def test_two_record_cycle_and_big_endian_control_values(native, tmp_path):
    path = daf_files.write_records(tmp_path / "cycle.bsp", [
        daf_files.file_record(fward=2, little_endian=False, locfmt=b"BIG-IEEE"),
        daf_files.summary_record([SPK_SUMMARY], next_record=4.0, little_endian=False),
        daf_files.name_record([b"a"]),
        daf_files.summary_record([SPK_SUMMARY], next_record=2.0, little_endian=False),
        daf_files.name_record([b"b"]),
    ])
    with pytest.raises(RuntimeError, match="^DAF summary record chain is cyclic or unbounded$"):
        native.read_daf_catalog(str(path))


@pytest.mark.parametrize("kind", ["missing", "directory"])
def test_unopenable_paths(native, tmp_path, kind):
    path = tmp_path / "missing.bsp" if kind == "missing" else tmp_path
    with pytest.raises(RuntimeError, match="^unable to open DAF file$"):
        native.read_daf_catalog(str(path))


def test_identification_word_that_is_not_utf8(native, tmp_path):
    path = _overwrite(_spk_file(tmp_path), 0, b"DAF/\xff\xfe  ")
    with pytest.raises(UnicodeDecodeError):
        native.read_daf_catalog(str(path))


def test_unreadable_file_fails_cleanly(native, tmp_path):
    if os.geteuid() == 0:
        pytest.skip("root reads files regardless of permissions")
    path = _spk_file(tmp_path)
    path.chmod(0)
    with pytest.raises(RuntimeError, match="^unable to open DAF file$"):
        native.read_daf_catalog(str(path))


@pytest.mark.parametrize("segments", [24, 25, 26, 50])
def test_toolkit_files_ending_in_a_short_name_record(native, tmp_path, segments):
    """The NAIF toolkit ends a file right after the last name in use: with a
    full summary record (25 SPK summaries) the final name record is 1000
    bytes, not 1024."""
    import spiceypy

    path = tmp_path / f"n{segments}.bsp"
    handle = spiceypy.spkopn(str(path), "tavrin test", 0)
    for k in range(segments):
        spiceypy.spkw02(handle, 1000 + k, 10, "J2000", 0.0, 86400.0, f"segment {k}", 86400.0, 1, 0,
                        [1.0, 2.0, 3.0], 0.0)
    spiceypy.spkcls(handle)
    catalog = native.read_daf_catalog(str(path))
    assert [s["descriptor"][2] for s in catalog["summaries"]] == [1000 + k for k in range(segments)]
    assert [s["name"] for s in catalog["summaries"]] == [f"segment {k}".encode() for k in range(segments)]
    kernel = native.open_spk_kernel(str(path))
    last = catalog["summaries"][-1]["descriptor"]
    assert kernel.segment_position(last[6], last[7], 2, 2451545.25) == [1.0, 2.0, 3.0]
