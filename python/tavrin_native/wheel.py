"""The chart wheel: a `Chart` drawn as a standalone SVG picture.

The ascendant lies on the left and longitudes increase counter-clockwise, as
chart wheels are drawn. From the outside in: the zodiac ring with the twelve
signs (tinted by element) and a degree scale; the bodies' glyphs with their
degrees and minutes within the sign, moved apart where they crowd, each with
a tick at its true longitude and a leader to its glyph; the house cusps and
their numbers; the aspect lines between the bodies' true longitudes,
coloured by aspect (minor aspects dashed). The four angles cross the wheel
and are labelled outside it.

Glyphs are Unicode characters followed by the text-presentation selector
U+FE0E so that browsers do not draw them as emoji; the fonts are those every
system has (DejaVu Sans, Segoe UI Symbol, Apple Symbols, Noto Sans Symbols,
then the generic sans-serif). The drawing spans a 640-unit viewBox shown at
600 pixels and scales cleanly to any size. Each sign, cusp, body and aspect
carries a data-* attribute naming it, and a title that browsers show as a
tooltip."""

import math
import os
from pathlib import Path
from xml.sax.saxutils import escape

from .aspects import MINOR_ASPECTS
from .chart import HOUSE_SYSTEMS
from .formatting import SIGNS, TimeFormat, site

TEXT = "\ufe0e"
SIGN_GLYPHS = tuple(chr(0x2648 + k) + TEXT for k in range(12))
BODY_GLYPHS = {"Sun": "\u2609", "Moon": "\u263d", "Mercury": "\u263f", "Venus": "\u2640", "Mars": "\u2642",
               "Jupiter": "\u2643", "Saturn": "\u2644", "Uranus": "\u2645", "Neptune": "\u2646", "Pluto": "\u2647",
               "Mean Node": "\u260a", "True Node": "\u260a", "Mean Apogee": "\u26b8", "Osculating Apogee": "\u26b8"}
# A small letter after the glyph tells two definitions of one point apart.
POINT_MARKS = {"Mean Node": "m", "True Node": "t", "Mean Apogee": "m", "Osculating Apogee": "o"}
RETROGRADE = "\u211e"

ASPECT_COLOURS = {"conjunction": "#7b3fa0", "opposition": "#d62728", "square": "#e8710a", "trine": "#1f6fc0",
                  "sextile": "#2a9d3a", "semi-sextile": "#17a2b8", "quincunx": "#8c564b", "semi-square": "#d4479c",
                  "sesquiquadrate": "#a6a21c", "quintile": "#6c757d", "bi-quintile": "#6c757d"}
# Fire, earth, air, water: band fill and glyph colour.
ELEMENTS = (("#fde3dc", "#c0392b"), ("#e6f0dc", "#4f7a23"), ("#fdf5d0", "#a8860b"), ("#dcebf8", "#22679b"))

FONTS = "'DejaVu Sans', 'Segoe UI Symbol', 'Apple Symbols', 'Noto Sans Symbols', sans-serif"
SIZE = 640.0
CENTRE = SIZE / 2.0
R_ZODIAC_OUT, R_ZODIAC_IN = 280.0, 244.0
R_SIGN_GLYPH = 262.0
R_GLYPH, R_DEGREES, R_MINUTES, R_RETRO = 224.0, 203.0, 190.0, 178.0
R_HOUSES_OUT, R_HOUSES_IN = 168.0, 146.0
R_ANGLE_LABEL = 296.0
# Least angle between two glyphs (degrees of the wheel): about 31 units at
# the glyph radius, past the width of a glyph or of "29°".
MIN_GAP = 8.0


def _f(x: float) -> str:
    return f"{x:.2f}".rstrip("0").rstrip(".")


class _Wheel:
    def __init__(self, asc: float) -> None:
        self.asc = asc

    def xy(self, longitude: float, radius: float) -> tuple[str, str]:
        theta = math.radians(180.0 + longitude - self.asc)
        return _f(CENTRE + radius * math.cos(theta)), _f(CENTRE - radius * math.sin(theta))

    def line(self, longitude: float, r1: float, r2: float, extra: str = "", longitude2: float | None = None) -> str:
        x1, y1 = self.xy(longitude, r1)
        x2, y2 = self.xy(longitude if longitude2 is None else longitude2, r2)
        return f'<line x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}"{extra}/>'

    def text(self, longitude: float, radius: float, content: str, extra: str = "") -> str:
        x, y = self.xy(longitude, radius)
        return f'<text x="{x}" y="{y}"{extra}>{content}</text>'

    def sector(self, start: float, end: float, r_out: float, r_in: float) -> str:
        """Path of an annular sector from one longitude forward to another."""
        large = 1 if (end - start) % 360.0 > 180.0 else 0
        (ax, ay), (bx, by) = self.xy(start, r_out), self.xy(end, r_out)
        (cx, cy), (dx, dy) = self.xy(end, r_in), self.xy(start, r_in)
        return (f"M{ax} {ay}A{_f(r_out)} {_f(r_out)} 0 {large} 0 {bx} {by}L{cx} {cy}"
                f"A{_f(r_in)} {_f(r_in)} 0 {large} 1 {dx} {dy}Z")


def spread(longitudes: list[float], min_gap: float = MIN_GAP) -> list[float]:
    """Display longitudes for glyphs at `longitudes`: neighbours closer than
    `min_gap` degrees are fanned out evenly about the mean of their true
    longitudes, group by group, keeping their order around the wheel."""
    n = len(longitudes)
    if n < 2:
        return list(longitudes)
    gap = min(min_gap, 360.0 / n)
    order = sorted(range(n), key=lambda i: longitudes[i] % 360.0)
    values = [longitudes[i] % 360.0 for i in order]
    gaps = [(values[(k + 1) % n] - values[k]) % 360.0 for k in range(n)]
    first = (max(range(n), key=gaps.__getitem__) + 1) % n  # start after the widest gap
    run = [values[(first + k) % n] for k in range(n)]
    for k in range(1, n):
        while run[k] < run[k - 1]:
            run[k] += 360.0
    groups: list[list[float]] = []  # [sum of true longitudes, count, start]
    for value in run:
        groups.append([value, 1, value])
        while len(groups) > 1:
            total, count, _ = groups[-2]
            total2, count2, start2 = groups[-1]
            prev_end = groups[-2][2] + (count - 1) * gap
            if start2 - prev_end >= gap:
                break
            merged_total, merged_count = total + total2, count + count2
            groups[-2:] = [[merged_total, merged_count, merged_total / merged_count - (merged_count - 1) * gap / 2.0]]
    shown = [start + k * gap for _, count, start in groups for k in range(int(count))]
    out = [0.0] * n
    for k, value in enumerate(shown):
        out[order[(first + k) % n]] = value % 360.0
    return out


def _within_sign(longitude: float) -> tuple[int, int, int]:
    """(sign index, degrees, minutes) rounded to the minute."""
    minutes = round((longitude % 360.0) * 60.0) % (360 * 60)
    return minutes // 1800, (minutes % 1800) // 60, minutes % 60


def _label(longitude: float) -> str:
    sign, degrees, minutes = _within_sign(longitude)
    return f"{degrees}\u00b0{minutes:02d}' {SIGNS[sign]}"


def chart_svg(chart) -> str:
    """The SVG document of a `Chart`."""
    wheel = _Wheel(chart.angles.asc)
    out = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 {_f(SIZE)} {_f(SIZE)}" width="600" height="600" '
        f'font-family="{FONTS}" text-anchor="middle" dominant-baseline="central" role="img">',
    ]
    fmt = TimeFormat()
    zodiac = ("tropical zodiac" if chart.ayanamsa is None else
              f"sidereal zodiac, {chart.ayanamsa.name} ayanamsa {_degrees_minutes(chart.ayanamsa.degrees)}")
    title = (f"Chart for {fmt.label(chart.utc)} at {site(chart.latitude, chart.longitude)}, "
             f"{HOUSE_SYSTEMS[chart.house_system]} houses, {zodiac}")
    out.append(f"<title>{escape(title)}</title>")
    out.append(f'<rect width="{_f(SIZE)}" height="{_f(SIZE)}" fill="#ffffff"/>')
    out += _zodiac_ring(wheel)
    out += _houses(wheel, chart.cusps)
    out += _aspects(wheel, chart)
    out += _bodies(wheel, chart.bodies)
    out += _angles(wheel, chart.angles)
    out += _captions(chart, fmt, zodiac)
    out.append("</svg>")
    return "\n".join(out) + "\n"


def _degrees_minutes(value: float) -> str:
    minutes = round(abs(value) * 60.0)
    return f"{'-' if value < 0 and minutes else ''}{minutes // 60}\u00b0{minutes % 60:02d}'"


def _zodiac_ring(wheel: _Wheel) -> list[str]:
    out = ['<g id="zodiac" stroke="#555555" stroke-width="0.8">']
    for k, name in enumerate(SIGNS):
        fill, ink = ELEMENTS[k % 4]
        out.append(f'<g data-sign="{name}"><title>{name}</title>'
                   f'<path d="{wheel.sector(30.0 * k, 30.0 * k + 30.0, R_ZODIAC_OUT, R_ZODIAC_IN)}" fill="{fill}"/>'
                   + wheel.text(30.0 * k + 15.0, R_SIGN_GLYPH, SIGN_GLYPHS[k],
                                f' font-size="22" fill="{ink}" stroke="none"') + "</g>")
    ticks = []
    for degree in range(360):
        if degree % 30:
            length = 7.0 if degree % 10 == 0 else 5.0 if degree % 5 == 0 else 3.0
            (x1, y1), (x2, y2) = wheel.xy(degree, R_ZODIAC_IN), wheel.xy(degree, R_ZODIAC_IN + length)
            ticks.append(f"M{x1} {y1}L{x2} {y2}")
    out.append(f'<path d="{"".join(ticks)}" stroke-width="0.6"/>')
    out.append("</g>")
    return out


def _houses(wheel: _Wheel, cusps) -> list[str]:
    out = ['<g id="houses">',
           f'<circle cx="{_f(CENTRE)}" cy="{_f(CENTRE)}" r="{_f(R_HOUSES_OUT)}" fill="#fafafa" stroke="#888888" '
           'stroke-width="0.8"/>',
           f'<circle cx="{_f(CENTRE)}" cy="{_f(CENTRE)}" r="{_f(R_HOUSES_IN)}" fill="#ffffff" stroke="#888888" '
           'stroke-width="0.8"/>']
    for k, cusp in enumerate(cusps):
        following = cusps[(k + 1) % 12]
        middle = cusp + ((following - cusp) % 360.0) / 2.0
        out.append(f'<g data-cusp="{k + 1}"><title>cusp {k + 1}: {_label(cusp)}</title>'
                   + wheel.line(cusp, R_HOUSES_IN, R_ZODIAC_IN, ' stroke="#9a9a9a" stroke-width="0.8"')
                   + wheel.text(middle, (R_HOUSES_IN + R_HOUSES_OUT) / 2.0, str(k + 1),
                                ' font-size="11" fill="#555555"') + "</g>")
    out.append("</g>")
    return out


def _aspects(wheel: _Wheel, chart) -> list[str]:
    where = {b.body: b.longitude for b in chart.bodies}
    out = ['<g id="aspects" stroke-width="1.3" stroke-linecap="round">']
    for a in chart.aspects:
        dash = ' stroke-dasharray="4 3"' if a.aspect in MINOR_ASPECTS else ""
        state = "applying" if a.applying else "separating"
        out.append(f'<g data-aspect="{a.aspect}" data-a="{a.a}" data-b="{a.b}">'
                   f"<title>{a.a} {a.aspect} {a.b}, orb {_degrees_minutes(a.orb)} {state}</title>"
                   + wheel.line(where[a.a], R_HOUSES_IN - 2.0, R_HOUSES_IN - 2.0,
                                f' stroke="{ASPECT_COLOURS[a.aspect]}"{dash}', where[a.b]) + "</g>")
    out.append("</g>")
    return out


def _bodies(wheel: _Wheel, bodies) -> list[str]:
    shown = spread([b.longitude for b in bodies])
    out = ['<g id="bodies" fill="#1d1d1d">']
    for body, at in zip(bodies, shown):
        _, degrees, minutes = _within_sign(body.longitude)
        glyph = BODY_GLYPHS[body.body] + TEXT
        mark = POINT_MARKS.get(body.body)
        if mark is not None:
            glyph += f'<tspan font-size="9" dx="1" dy="5">{mark}</tspan>'
        title = f"{body.body} {_label(body.longitude)}" + (" retrograde" if body.retrograde else "")
        parts = [f'<g data-body="{body.body}"><title>{title}</title>',
                 wheel.line(body.longitude, R_ZODIAC_IN, R_ZODIAC_IN - 7.0, ' stroke="#1d1d1d" stroke-width="1.4"'),
                 wheel.line(body.longitude, R_ZODIAC_IN - 7.0, R_GLYPH + 12.0, ' stroke="#9a9a9a" stroke-width="0.6"',
                            at),
                 wheel.line(body.longitude, R_HOUSES_IN, R_HOUSES_IN - 4.0, ' stroke="#1d1d1d" stroke-width="1.2"'),
                 wheel.text(at, R_GLYPH, glyph, ' font-size="19"'),
                 wheel.text(at, R_DEGREES, f"{degrees}\u00b0", ' font-size="11"'),
                 wheel.text(at, R_MINUTES, f"{minutes:02d}'", ' font-size="9" fill="#555555"')]
        if body.retrograde:
            parts.append(wheel.text(at, R_RETRO, RETROGRADE + TEXT, ' font-size="10" fill="#b03030"'))
        out.append("".join(parts) + "</g>")
    out.append("</g>")
    return out


def _angles(wheel: _Wheel, angles) -> list[str]:
    out = ['<g id="angles" stroke="#1d1d1d" stroke-width="1.6" font-size="12" font-weight="bold">']
    for name, longitude in (("AC", angles.asc), ("DC", angles.asc + 180.0), ("MC", angles.mc),
                            ("IC", angles.mc + 180.0)):
        out.append(f'<g data-angle="{name}"><title>{name} {_label(longitude)}</title>'
                   + wheel.line(longitude, R_HOUSES_OUT, R_ZODIAC_OUT + 6.0)
                   + wheel.text(longitude, R_ANGLE_LABEL + 10.0, name, ' stroke="none" fill="#1d1d1d"') + "</g>")
    out.append("</g>")
    return out


def _captions(chart, fmt: TimeFormat, zodiac: str) -> list[str]:
    left = [fmt.label(chart.utc), site(chart.latitude, chart.longitude)]
    right = [f"{HOUSE_SYSTEMS[chart.house_system]} houses", zodiac]
    out = ['<g id="captions" font-size="11" fill="#333333">']
    for k, line in enumerate(left):
        out.append(f'<text x="8" y="{14 + 15 * k}" text-anchor="start">{escape(line)}</text>')
    for k, line in enumerate(right):
        out.append(f'<text x="{_f(SIZE - 8)}" y="{14 + 15 * k}" text-anchor="end">{escape(line)}</text>')
    present = [name for name in ASPECT_COLOURS if any(a.aspect == name for a in chart.aspects)]
    for k, name in enumerate(present):
        y = SIZE - 10 - 14 * (len(present) - 1 - k)
        dash = ' stroke-dasharray="4 3"' if name in MINOR_ASPECTS else ""
        out.append(f'<line x1="8" y1="{_f(y)}" x2="30" y2="{_f(y)}" stroke="{ASPECT_COLOURS[name]}" '
                   f'stroke-width="1.6"{dash}/><text x="36" y="{_f(y)}" text-anchor="start">{name}</text>')
    out.append("</g>")
    return out


def check_writable(path) -> None:
    """Raises OSError, in one line, unless a file can be written at `path`."""
    target = Path(path)
    folder = target.parent
    if target.is_dir():
        raise OSError(f"cannot write the wheel to {path}: it is a folder")
    if not folder.is_dir():
        raise OSError(f"cannot write the wheel to {path}: no folder {folder}")
    if not os.access(folder, os.W_OK):
        raise OSError(f"cannot write the wheel to {path}: the folder {folder} is not writable")


def write_svg(chart, path) -> Path:
    """Writes the wheel of a chart to a file atomically: a temporary file in
    the same folder, renamed over the target once complete."""
    target = Path(path)
    text = chart_svg(chart)
    temporary = target.with_name(f".{target.name}.{os.getpid()}.tmp")
    try:
        with open(temporary, "w", encoding="utf-8") as stream:
            stream.write(text)
        os.replace(temporary, target)
    except BaseException:
        temporary.unlink(missing_ok=True)
        raise
    return target

