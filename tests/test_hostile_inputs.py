"""Damaged and hostile kernel files found by fuzzing or review: each is refused
with the documented error, quickly and without touching memory it should not.
Every input is written by the test itself."""

import os
import subprocess
import sys

import pytest

import daf_files

FIRST = daf_files.ARRAY_START
SIZING = "invalid SPK type 13 payload sizing"


def type13_kernel(path, count, window):
    """A one-segment type-13 kernel of `count` states of uniform motion, with
    `window` in the window slot."""
    epochs = [60.0 * i for i in range(count)]
    states = [(1000.0 + i, 2.0 * i, 3.0, 1 / 60, 2 / 60, 0.0) for i in range(count)]
    doubles = daf_files.type13_array(states, epochs, window=window)
    daf_files.write_segment(path, doubles, 13, start_et=0.0, end_et=epochs[-1])
    return str(path), FIRST, FIRST + len(doubles) - 1


@pytest.mark.parametrize("read", [
    lambda n, path, s, e: n.read_spk_type13_segment_payload(path, s, e, True),
    lambda n, path, s, e: n.load_spk_segment_evaluator(path, s, e, True, 13),
    lambda n, path, s, e: n.open_spk_kernel(path).segment_position(s, e, 13, 2451545.0),
], ids=["payload", "evaluator from a path", "handle"])
def test_type13_window_beyond_the_bound_is_refused(native, tmp_path, read):
    # Each evaluation costs O(W^2): a damaged window slot as large as the
    # state count made a 1 MB file take seconds per evaluation, a 16 MB one
    # minutes. The slot holds the node count minus one: a window of 1000
    # nodes is still read and evaluated.
    path, start_i, end_i = type13_kernel(tmp_path / "wide.bsp", 1001, 1000)
    with pytest.raises(RuntimeError, match=f"^{SIZING}$"):
        read(native, path, start_i, end_i)
    path, start_i, end_i = type13_kernel(tmp_path / "widest.bsp", 1001, 999)
    assert native.read_spk_type13_segment_payload(path, start_i, end_i, True)["window_size"] == 1000
    assert len(native.open_spk_kernel(path).segment_position(start_i, end_i, 13, 2451545.0)) == 3


def load_in_subprocess(path):
    """load_naif_lsk(path) in a fresh interpreter with a time limit, so that a
    read that never ends fails the test instead of hanging it."""
    script = (
        "import sys, _tavrin_native\n"
        "try:\n"
        "    _tavrin_native.load_naif_lsk(sys.argv[1])\n"
        "except RuntimeError as error:\n"
        "    print(error)\n"
    )
    return subprocess.run([sys.executable, "-c", script, str(path)], capture_output=True, text=True,
                          timeout=60).stdout.strip()


@pytest.mark.parametrize("make", [
    lambda d: "/dev/zero",  # endless text without a line feed
    lambda d: (os.mkfifo(d / "pipe"), d / "pipe")[1],  # opening blocks until a writer comes
    lambda d: d,  # reads as empty text
], ids=["character device", "named pipe", "directory"])
def test_leap_seconds_kernel_must_be_a_regular_file(tmp_path, make):
    path = make(tmp_path)
    assert load_in_subprocess(path) == f"Could not open NAIF LSK: {path}"
