"""find_roots on a native closure against the same scan through Python callables.

Scans sin over [0, 1000] with step 0.001 (about one million samples plus the
refinement of 318 brackets) and reports function evaluations per second:

- native closure: the scan template instantiated on a C++ lambda (test-only
  module), as the event, eclipse and visibility searches call it;
- native closure, type-erased: the same lambda behind std::function;
- native function passed to find_roots: a stateless C++ function registered
  with the signature float -> float, which find_roots calls directly;
- math.sin and a Python lambda passed to find_roots: called back through the
  interpreter, taking the lock per call.

Needs the test-only module: run ./scripts/test once, then
    .venv/bin/python bench/bench_root_scan.py [--repeat N]
"""

import argparse
import math

import _tavrin_native as native
import _tavrin_native_testing as testing
from timing import median_run

A, B, DT = 0.0, 1000.0, 0.001


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repeat", type=int, default=5)
    args = parser.parse_args()

    count = [0]

    def counted(x):
        count[0] += 1
        return math.sin(x)

    reference = native.find_roots(counted, A, B, DT)
    evaluations = count[0]
    assert testing.find_roots_native_sine(A, B, DT) == (reference, evaluations)

    cases = [
        ("native closure (template)", lambda: testing.find_roots_native_sine(A, B, DT)[0]),
        ("native closure (type-erased)", lambda: testing.find_roots_native_sine(A, B, DT, type_erased=True)[0]),
        ("native function as callable", lambda: native.find_roots(testing.native_sine, A, B, DT)),
        ("math.sin as callable", lambda: native.find_roots(math.sin, A, B, DT)),
        ("Python lambda as callable", lambda: native.find_roots(lambda x: math.sin(x), A, B, DT)),
    ]
    native_rate = None
    print(f"find_roots(sin, {A}, {B}, {DT}): {evaluations} evaluations, {len(reference)} roots; "
          f"median of {args.repeat}")
    print(f"{'callable':32} {'seconds':>9} {'evaluations/s':>15} {'vs native':>10}")
    for name, call in cases:
        seconds, roots = median_run(call, args.repeat)
        assert roots == reference, name
        rate = evaluations / seconds
        native_rate = native_rate or rate
        print(f"{name:32} {seconds:9.4f} {rate:15.3e} {native_rate / rate:9.1f}x")


if __name__ == "__main__":
    main()
