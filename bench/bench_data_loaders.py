"""Start-up cost of the data loaders: building the nutation tables from
skyfield's series, registering them, and loading the leap-seconds kernel, each
measured in fresh interpreters (medians over runs, milliseconds).

Run with the project's environment: ``.venv/bin/python bench/bench_data_loaders.py``."""

import json
import statistics
import subprocess
import sys

RUNS = 9

PROBE = """
import json, time
t0 = time.perf_counter()
import _tavrin_native
import tavrin_native
t1 = time.perf_counter()
tables = tavrin_native.nutation_2000a_tables()
t2 = time.perf_counter()
tavrin_native.nutation_2000a_tables()
t3 = time.perf_counter()
_tavrin_native.set_nutation_2000a_tables(*tables)
t4 = time.perf_counter()
tavrin_native.load_leap_seconds()
t5 = time.perf_counter()
print(json.dumps({
    "import _tavrin_native and tavrin_native": t1 - t0,
    "build the nutation tables (first call)": t2 - t1,
    "nutation tables again (cached)": t3 - t2,
    "set_nutation_2000a_tables": t4 - t3,
    "load_leap_seconds": t5 - t4,
    "all of the above": t5 - t0,
}))
"""


def main():
    runs = [json.loads(subprocess.run([sys.executable, "-c", PROBE], capture_output=True, text=True,
                                      check=True).stdout) for _ in range(RUNS)]
    for name in runs[0]:
        print(f"{name:42s} {statistics.median(r[name] for r in runs) * 1e3:8.2f} ms")


if __name__ == "__main__":
    main()
