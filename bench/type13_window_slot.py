"""Type-13 kernels written by the NAIF toolkit, read by this module and by the
toolkit itself.

The toolkit's spkw13 stores (degree - 1) / 2 in the window slot, one less than
the (degree + 1) / 2 nodes it interpolates over; it centres an odd node count
on the nearest epoch; and it works in the file's TDB seconds. The script
writes type-13 kernels of a low Earth orbit (period about 97 minutes, states
about every ten minutes at uneven spacing, in 2026) and prints the largest
differences from the toolkit's state (spkgeo) over random epochs, node epochs
and midpoints, for three readings:

- "slot as nodes": spk_type13_record over the whole segment with the slot
  value as its node count (how segments were read before);
- "JD nodes": the same with the right node count, i.e. Julian-date node epochs
  and the first-epoch-not-before window placement of spk_type13_record;
- "segment": the evaluator that load_spk_segment_evaluator makes from the
  file, called with two-part epochs.

Run with the project's environment: .venv/bin/python bench/type13_window_slot.py"""

import math
import sys
import tempfile
from pathlib import Path

import numpy as np
import spiceypy

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests"))

import spk_writers  # noqa: E402
import _tavrin_native as native  # noqa: E402

J2000 = 2451545.0
DAY = 86400.0
GM_EARTH = 398600.4418


def low_orbit(rng, count=60):
    epochs = 8.3e8 + np.concatenate([[0.0], np.cumsum(rng.uniform(480.0, 720.0, size=count - 1))])
    states = np.array([spk_writers.kepler_state(t - epochs[0], a=7000.0, e=0.001, gm=GM_EARTH) for t in epochs])
    return epochs, states


def worst(errors):
    return "refused" if errors is None else f"{errors[0]:10.2e} {errors[1]:9.2e}"


def main(samples=400):
    rng = np.random.default_rng(13)
    print(f"{'degree':>6s} {'slot':>5s} {'nodes':>6s} | {'slot as nodes: km, rel v':>20s} | "
          f"{'JD nodes: km, rel v':>20s} | {'segment: km, rel v':>20s}")
    with tempfile.TemporaryDirectory() as tmp:
        for degree in range(1, 16, 2):
            epochs, states = low_orbit(rng)
            path = str(spk_writers.write_type13(Path(tmp) / f"d{degree}.bsp", epochs, states, degree, body=-1000,
                                                center=399))
            (summary,) = native.read_daf_catalog(path)["summaries"]
            start_i, end_i = summary["descriptor"][6:8]
            payload = native.read_spk_type13_segment_payload(path, start_i, end_i, True)
            epochs_jd, rows, nodes = list(payload["epochs_jd"]), payload["states"], payload["window_size"]
            segment = native.load_spk_segment_evaluator(path, start_i, end_i, True, 13)
            requests = np.concatenate([epochs, (epochs[1:] + epochs[:-1]) / 2,
                                       rng.uniform(epochs[0], epochs[-1], size=samples)])
            readings = {"slot": np.zeros(2) if nodes > 1 else None, "jd": np.zeros(2), "segment": np.zeros(2)}
            spiceypy.furnsh(path)
            try:
                for et in requests:
                    expected, _ = spiceypy.spkgeo(-1000, float(et), "J2000", 399)
                    days = math.floor(et / DAY)
                    jd, jd2 = J2000 + days, (et - days * DAY) / DAY
                    states_now = {"jd": native.spk_type13_record(epochs_jd, rows, nodes, jd + jd2),
                                  "segment": sum(segment.position_and_velocity(jd, jd2), [])}
                    if readings["slot"] is not None:
                        states_now["slot"] = native.spk_type13_record(epochs_jd, rows, nodes - 1, jd + jd2)
                    for name, state in states_now.items():
                        km = np.linalg.norm(np.array(state[:3]) - expected[:3])
                        rel = np.linalg.norm(np.array(state[3:]) / DAY - expected[3:]) / np.linalg.norm(expected[3:])
                        readings[name] = np.maximum(readings[name], (km, rel))
            finally:
                spiceypy.unload(path)
            print(f"{degree:6d} {nodes - 1:5d} {nodes:6d} | {worst(readings['slot']):>20s} | "
                  f"{worst(readings['jd']):>20s} | {worst(readings['segment']):>20s}")


if __name__ == "__main__":
    main()
