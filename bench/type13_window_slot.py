"""Effect of the type-13 window slot reading against the NAIF toolkit.

The toolkit's spkw13 stores (degree - 1) / 2 in the window slot, one less than
the (degree + 1) / 2 nodes it interpolates over. spk_type13_record with the
slot value as its window therefore uses one node fewer than the toolkit. This
script writes type-13 kernels of an eccentric heliocentric orbit (a = 1.5e8 km,
e = 0.2, unequal steps of 1 to 6 days) and prints the largest differences from
the toolkit's state over random epochs: with the slot as the window, and with
the toolkit's node count and nodes (rounding only).

Run with the project's environment: .venv/bin/python bench/type13_window_slot.py"""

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


def toolkit_first_node(epochs_jd, jd, count):
    """The toolkit centres an odd node count on the nearest epoch and brackets
    the request between the middle two nodes of an even count."""
    if count % 2:
        first = int(np.argmin(np.abs(np.asarray(epochs_jd) - jd))) - (count - 1) // 2
    else:
        first = int(np.searchsorted(epochs_jd, jd, side="right")) - count // 2
    return min(max(first, 0), len(epochs_jd) - count)


def main(samples=2000):
    rng = np.random.default_rng(13)
    days = 100.0 + np.concatenate([[0.0], np.cumsum(rng.integers(8, 48, size=79) / 8.0)])
    epochs = days * DAY
    states = np.array([spk_writers.kepler_state(t) for t in epochs])
    print(f"{'degree':>6s} {'slot':>5s} {'nodes':>6s} | {'slot as window: km':>19s} {'km/s':>10s} | "
          f"{'toolkit nodes: km':>18s} {'km/s':>10s}")
    with tempfile.TemporaryDirectory() as tmp:
        for degree in (3, 5, 7, 9, 11, 15):
            path = str(spk_writers.write_type13(Path(tmp) / f"d{degree}.bsp", epochs, states, degree))
            (summary,) = native.read_daf_catalog(path)["summaries"]
            payload = native.read_spk_type13_segment_payload(path, *summary["descriptor"][6:8], True)
            epochs_jd, rows = list(payload["epochs_jd"]), payload["states"]
            slot, count = payload["window_size"], (degree + 1) // 2
            worst = np.zeros(4)
            spiceypy.furnsh(path)
            try:
                for jd in J2000 + rng.uniform(days[0], days[-1], size=samples):
                    expected, _ = spiceypy.spkez(1000, (jd - J2000) * DAY, "J2000", "NONE", 10)
                    first = toolkit_first_node(epochs_jd, jd, count)
                    nodes = slice(first, first + count)
                    for column, state in enumerate((
                            native.spk_type13_record(epochs_jd, rows, slot, jd),
                            native.spk_type13_record(epochs_jd[nodes], [r[nodes] for r in rows], count, jd))):
                        worst[2 * column] = max(worst[2 * column], np.linalg.norm(np.array(state[:3]) - expected[:3]))
                        worst[2 * column + 1] = max(worst[2 * column + 1],
                                                    np.linalg.norm(np.array(state[3:]) / DAY - expected[3:]))
            finally:
                spiceypy.unload(path)
            print(f"{degree:6d} {slot:5d} {count:6d} | {worst[0]:19.3e} {worst[1]:10.3e} | "
                  f"{worst[2]:18.3e} {worst[3]:10.3e}")


if __name__ == "__main__":
    main()
