"""Start-up of the command-line program: `positions --json` as a fresh
process, side by side in one run with a bare interpreter (`python -c pass`)
and a script that imports pyswisseph and prints the same ten positions as
JSON (Moshier, with speeds). Wall time, processor time (user and system,
less sensitive to other load on the machine) and peak resident memory,
medians over interleaved repetitions.

Bytecode is written and used as in an installed package (pip compiles it at
install): the children run without PYTHONDONTWRITEBYTECODE and one warm-up
round precedes the timed ones.

Run with the project's environment: ``.venv/bin/python bench/bench_startup.py``."""

import os
import statistics
import subprocess
import sys
import time

REPEATS = 21
DATE = "2024-03-20T12:00"

PEER_SCRIPT = """
import json
import swisseph as swe
jd = swe.julday(2024, 3, 20, 12.0)
names = ("Sun", "Moon", "Mercury", "Venus", "Mars", "Jupiter", "Saturn", "Uranus", "Neptune", "Pluto")
ids = (swe.SUN, swe.MOON, swe.MERCURY, swe.VENUS, swe.MARS, swe.JUPITER, swe.SATURN, swe.URANUS, swe.NEPTUNE,
       swe.PLUTO)
rows = []
for name, body in zip(names, ids):
    (lon, lat, dist, speed, _, _), _ = swe.calc_ut(jd, body, swe.FLG_MOSEPH | swe.FLG_SPEED)
    rows.append({"body": name, "longitude": lon, "latitude": lat, "distance_km": dist * 149597870.7,
                 "speed": speed, "retrograde": speed < 0})
print(json.dumps({"positions": rows}, indent=2))
"""

CASES = {
    "python -c pass": [sys.executable, "-c", "pass"],
    "tavrin-native positions --json": [sys.executable, "-m", "tavrin_native", "positions", "--date", DATE,
                                       "--json"],
    "pyswisseph script": [sys.executable, "-c", PEER_SCRIPT],
}


def run_once(argv, env):
    """(wall seconds, processor seconds, peak RSS in MB) of one process."""
    start = time.perf_counter()
    child = subprocess.Popen(argv, stdout=subprocess.DEVNULL, env=env)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    if status != 0:
        raise RuntimeError(f"{' '.join(argv)} failed")
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0


def main():
    env = {key: value for key, value in os.environ.items() if key != "PYTHONDONTWRITEBYTECODE"}
    for argv in CASES.values():
        run_once(argv, env)
    runs = {name: [] for name in CASES}
    for _ in range(REPEATS):
        for name, argv in CASES.items():
            runs[name].append(run_once(argv, env))
    medians = {name: tuple(statistics.median(r[k] for r in rs) for k in range(3)) for name, rs in runs.items()}
    bare = medians["python -c pass"][0]
    print(f"{'process':<32} {'wall (ms)':>10} {'minus bare (ms)':>16} {'CPU (ms)':>9} {'peak RSS (MB)':>14}")
    for name, (wall, cpu, rss) in medians.items():
        print(f"{name:<32} {wall * 1e3:10.1f} {(wall - bare) * 1e3:16.1f} {cpu * 1e3:9.1f} {rss:14.1f}")
    ours, peer = medians["tavrin-native positions --json"][0], medians["pyswisseph script"][0]
    print(f"tavrin-native / pyswisseph script: {ours / peer:.2f}x wall")


if __name__ == "__main__":
    main()
