"""The chart wheel: a valid standalone SVG with every sign, cusp and body
once, glyphs kept as text, written atomically, and drawn by a real browser
(headless Chromium) into a picture that is not blank."""

import os
import shutil
import struct
import subprocess
import xml.etree.ElementTree as ET
import zlib

import numpy as np
import pytest

from tavrin_native import cli
from tavrin_native.chart import calculate_chart
from tavrin_native.formatting import SIGNS
from tavrin_native.wheel import ASPECT_COLOURS, BODY_GLYPHS, SIGN_GLYPHS, spread
from tavrin_native.zodiac import ALL_BODIES

SVG = "{http://www.w3.org/2000/svg}"
CHART = dict(moment="2024-03-20T14:30Z", latitude=48.8567, longitude=2.3508, bodies=ALL_BODIES, minor_aspects=True)


@pytest.fixture(scope="module")
def chart():
    return calculate_chart(**CHART)


def marked(root, attribute):
    return [element.get(attribute) for element in root.iter() if element.get(attribute) is not None]


def test_the_svg_holds_each_sign_cusp_and_body_once(chart):
    text = chart.to_svg()
    root = ET.fromstring(text.encode())
    assert root.tag == f"{SVG}svg" and root.get("viewBox") == "0 0 640 640" and root.get("width") == "600"
    assert sorted(marked(root, "data-sign")) == sorted(SIGNS)
    assert sorted(marked(root, "data-cusp"), key=int) == [str(k) for k in range(1, 13)]
    assert sorted(marked(root, "data-body")) == sorted(ALL_BODIES)
    assert marked(root, "data-aspect") == [a.aspect for a in chart.aspects]
    assert sorted(marked(root, "data-angle")) == ["AC", "DC", "IC", "MC"]
    # Every glyph is asked for in its text presentation, never as an emoji.
    glyphs = {g[0] for g in SIGN_GLYPHS} | set(BODY_GLYPHS.values())
    for position, character in enumerate(text):
        if character in glyphs:
            assert text[position + 1] == "\ufe0e", text[position - 20:position + 20]


def test_the_ascendant_is_on_the_left(chart):
    root = ET.fromstring(chart.to_svg().encode())
    (ascendant,) = [g for g in root.iter(f"{SVG}g") if g.get("data-angle") == "AC"]
    line = ascendant.find(f"{SVG}line")
    assert float(line.get("x2")) < 40.0 and abs(float(line.get("y2")) - 320.0) < 1e-6


@pytest.mark.parametrize("longitudes, expected", [
    ([100.0], [100.0]),
    ([100.0, 102.0], [97.0, 105.0]),  # fanned out about their mean
    ([359.0, 1.0], [356.0, 4.0]),  # across 0 Aries
    ([10.0, 30.0, 11.0], [6.5, 30.0, 14.5]),
    ([50.0, 52.0, 58.0], [45.0 + 1.0 / 3.0, 53.0 + 1.0 / 3.0, 61.0 + 1.0 / 3.0]),  # a crowd takes in its neighbour
])
def test_glyphs_spread_apart_keep_their_order(longitudes, expected):
    assert spread(longitudes) == pytest.approx(expected)


def test_a_full_circle_of_glyphs_shares_the_wheel():
    shown = spread([7.0] * 60)
    steps = sorted(shown)
    assert np.allclose(np.diff(steps), 6.0)


def test_chart_svg_file_is_written_whole(tmp_path, capsys, chart):
    target = tmp_path / "wheel.svg"
    target.write_text("old")
    assert cli.main(["chart", "--date", CHART["moment"], "--lat", "48.8567", "--lon", "2.3508", "--with-points",
                     "--minor-aspects", "--svg", str(target)]) == 0
    assert target.read_text(encoding="utf-8") == chart.to_svg()
    assert os.listdir(tmp_path) == ["wheel.svg"]
    assert capsys.readouterr().out.startswith("Chart for ")


@pytest.mark.parametrize("where, message", [
    ("folder", "it is a folder"),
    ("missing/wheel.svg", "no folder"),
])
def test_an_unwritable_svg_target_is_refused_first(tmp_path, capsys, where, message):
    (tmp_path / "folder").mkdir()
    target = tmp_path / where
    assert cli.main(["chart", "--date", "2024-01-01", "--lat", "0", "--lon", "0", "--svg", str(target)]) == 1
    captured = capsys.readouterr()
    assert captured.out == "" and captured.err.count("\n") == 1 and message in captured.err
    assert os.listdir(tmp_path) == ["folder"] and os.listdir(tmp_path / "folder") == []


def read_png(path):
    """RGB(A) pixels of an 8-bit PNG as an array (height, width, channels)."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    position, idat = 8, b""
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            idat += body
        position += 12 + length
    assert depth == 8 and colour in (2, 6)
    channels = 3 if colour == 2 else 4
    raw = np.frombuffer(zlib.decompress(idat), np.uint8).reshape(height, 1 + width * channels)
    stride = width * channels
    out = np.zeros((height, stride), np.int32)
    for y in range(height):
        kind, row = raw[y, 0], raw[y, 1:].astype(np.int32)
        up = out[y - 1] if y else np.zeros(stride, np.int32)
        if kind in (0, 2):
            out[y] = (row + (up if kind == 2 else 0)) % 256
            continue
        line = np.zeros(stride, np.int32)
        for x in range(stride):
            left = line[x - channels] if x >= channels else 0
            corner = up[x - channels] if x >= channels else 0
            if kind == 1:
                predictor = left
            elif kind == 3:
                predictor = (left + up[x]) // 2
            else:
                p = left + up[x] - corner
                pa, pb, pc = abs(p - left), abs(p - up[x]), abs(p - corner)
                predictor = left if pa <= pb and pa <= pc else up[x] if pb <= pc else corner
            line[x] = (row[x] + predictor) % 256
        out[y] = line
    return out.reshape(height, width, channels)[:, :, :3]


@pytest.fixture(scope="module")
def chromium():
    path = os.environ.get("TAVRIN_CHROMIUM") or shutil.which("chromium-headless-shell")
    if not path or not os.access(path, os.X_OK):
        pytest.skip("no headless Chromium: install Debian's chromium-headless-shell or set TAVRIN_CHROMIUM")
    return path


def test_a_browser_draws_the_wheel(tmp_path, chromium, chart):
    page, picture = tmp_path / "wheel.svg", tmp_path / "wheel.png"
    page.write_text(chart.to_svg(), encoding="utf-8")
    subprocess.run([chromium, "--no-sandbox", "--disable-gpu", "--hide-scrollbars", "--window-size=600,600",
                    f"--screenshot={picture}", page.as_uri()], check=True, capture_output=True, timeout=120,
                   cwd=tmp_path)
    pixels = read_png(picture)
    assert pixels.shape == (600, 600, 3)
    colours = np.unique(pixels.reshape(-1, 3), axis=0)
    assert len(colours) > 200  # tinted signs, anti-aliased glyphs and lines
    assert 0.05 < np.mean(np.any(pixels < 235, axis=2)) < 0.6
    for name in {a.aspect for a in chart.aspects}:
        colour = np.array([int(ASPECT_COLOURS[name][k:k + 2], 16) for k in (1, 3, 5)])
        assert np.min(np.abs(pixels - colour).sum(axis=2)) < 60, name
