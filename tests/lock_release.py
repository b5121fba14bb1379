"""Detects whether a call releases the interpreter lock."""

import sys
import threading
import time


def other_thread_runs_during(call, repeat=3):
    """True when another Python thread makes progress while `call()` runs.

    Forced switching is turned off, and the other thread hands the lock back
    after each step (time.sleep(0) releases it), so the calling thread loses
    the lock only if the native code releases it."""
    steps = [0]
    stop = threading.Event()
    started = threading.Event()

    def spin():
        started.set()
        while not stop.is_set():
            steps[0] += 1
            time.sleep(0)

    previous = sys.getswitchinterval()
    thread = threading.Thread(target=spin)
    thread.start()
    started.wait()
    sys.setswitchinterval(1000.0)
    # A wait for the lock that began under the old interval could still force
    # a hand-over; sleeping lets the other thread start its next wait under
    # the new one.
    time.sleep(0.05)
    try:
        progressed = False
        for _ in range(repeat):
            before = steps[0]
            call()
            progressed = progressed or steps[0] != before
    finally:
        sys.setswitchinterval(previous)
        stop.set()
        thread.join()
    return progressed
