"""Batch evaluation of a composite evaluator chain against a Python loop over
the same chain, with jplephem's vectorised evaluation of the same DE421
segments as a peer.

The chain is the geocentric Moon taken in TT: TtToTdbEvaluator over a
RelativeEvaluator of the Moon and the Earth about their barycentre. jplephem
evaluates both segments over a numpy array of TDB epochs and subtracts.

Run with the project's environment and the bench extras installed:
``.venv/bin/python bench/bench_evaluators.py``.
Each figure is the median over repetitions of the time per epoch."""

import numpy as np
from jplephem.spk import SPK

import _tavrin_native as native
from tavrin_native import default_kernel_path
from timing import median_us_per_item

EPOCHS = 20000
REPEATS = 11


def per_epoch_us(loop, items):
    return median_us_per_item(loop, items, REPEATS)


def main():
    path = str(default_kernel_path())
    segments = {tuple(s["descriptor"][2:4]): s["descriptor"][6:8] for s in native.read_daf_catalog(path)["summaries"]}

    def segment(target, center):
        return native.load_spk_segment_evaluator(path, *segments[(target, center)], True, 2)

    chain = native.TtToTdbEvaluator(native.RelativeEvaluator(segment(301, 3), segment(399, 3)))
    # Distinct epochs, so the one-entry caches never answer.
    epochs = np.sort(np.random.default_rng(3).uniform(2440000.0, 2470000.0, EPOCHS))
    as_list = epochs.tolist()
    tdb = np.array([native.TtToTdbEvaluator.convert(jd) for jd in as_list])

    kernel = SPK.open(path)
    moon, earth = kernel[3, 301], kernel[3, 399]

    def jplephem_states(t):
        (pm, vm), (pe, ve) = moon.compute_and_differentiate(t), earth.compute_and_differentiate(t)
        return pm - pe, vm - ve

    rows = [
        ("IEvaluator.evaluate_batch (chain)", per_epoch_us(chain.evaluate_batch, as_list)),
        ("IEvaluator.evaluate in a Python loop (chain)", per_epoch_us(lambda e: [chain.evaluate(jd) for jd in e],
                                                                       as_list)),
        ("jplephem compute_and_differentiate, vectorised", per_epoch_us(jplephem_states, tdb)),
    ]
    kernel.close()

    base = rows[0][1]
    print(f"{EPOCHS} epochs, median of {REPEATS}")
    print(f"{'call':<48} {'us/epoch':>9} {'x batch':>9}")
    for name, us in rows:
        print(f"{name:<48} {us:9.3f} {us / base:9.2f}")


if __name__ == "__main__":
    main()
