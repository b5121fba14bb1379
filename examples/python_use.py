"""The main entry points of the native module from Python: time scales, a
kernel handle, segment and composite evaluators (one epoch and a batch from a
numpy array), and apparent positions of the planets.

Run with the project's environment: .venv/bin/python examples/python_use.py"""

import datetime as dt

import numpy as np

import _tavrin_native as native
from tavrin_native import PlanetaryPositions, default_kernel_path, leap_seconds_kernel_path

J2000 = 2451545.0
SECONDS_PER_DAY = 86400.0


def tdb_julian_day(moment: dt.datetime) -> float:
    """TDB Julian day of a UTC moment, through the leap-second table."""
    hours = moment.hour + moment.minute / 60.0 + moment.second / 3600.0
    jd_utc = native.julian_day(moment.year, moment.month, moment.day, hours)
    return J2000 + native.jd_utc_to_et_seconds_past_j2000(jd_utc) / SECONDS_PER_DAY


def geocentric_moon(kernel: native.NativeSpkKernelHandle) -> native.IEvaluator:
    """The Moon about the Earth: both DE421 segments about the Earth-Moon
    barycentre, one relative to the other (ICRF km, km/day, TDB)."""
    segments = {(d[2], d[3]): d for d in (s["descriptor"] for s in kernel.catalog()["summaries"])}
    moon, earth = segments[(301, 3)], segments[(399, 3)]
    return native.RelativeEvaluator(kernel.load_segment_evaluator(moon[6], moon[7], moon[5]),
                                    kernel.load_segment_evaluator(earth[6], earth[7], earth[5]))


def main() -> None:
    native.load_naif_lsk(str(leap_seconds_kernel_path()))
    moment = dt.datetime(2026, 3, 20, 12, 0, tzinfo=dt.timezone.utc)
    jd_tdb = tdb_julian_day(moment)
    print(f"{moment:%Y-%m-%d %H:%M} UTC = TDB Julian day {jd_tdb:.6f}")

    kernel = native.open_spk_kernel(str(default_kernel_path()))
    moon = geocentric_moon(kernel)
    state = moon.evaluate(jd_tdb)
    distance = float(np.linalg.norm(state[:3]))
    print(f"geocentric Moon: {distance:,.0f} km, {np.linalg.norm(state[3:]) / SECONDS_PER_DAY:.4f} km/s")

    epochs = jd_tdb + np.arange(0.0, 28.0, 7.0)
    for epoch, row in zip(epochs, moon.evaluate_batch(epochs)):
        print(f"  TDB {epoch:.1f}: {np.linalg.norm(row[:3]):,.0f} km")

    positions = PlanetaryPositions()
    for p in positions.at(moment)[:3]:
        motion = "retrograde" if p.retrograde else "direct"
        print(f"{p.body:8s} longitude {p.longitude:9.4f} deg  latitude {p.latitude:+8.4f} deg  "
              f"speed {p.speed:+8.4f} deg/day ({motion})")
    positions.close()
    kernel.close()


if __name__ == "__main__":
    main()
