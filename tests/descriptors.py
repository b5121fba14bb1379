"""Counts of this process's open file descriptors, read from /proc/self/fd."""

import os


def open_descriptors():
    """Every descriptor the process has open."""
    return len(os.listdir("/proc/self/fd"))


def descriptors_on(path):
    """Descriptors open on `path`."""
    target = os.path.realpath(path)
    count = 0
    for fd in os.listdir("/proc/self/fd"):
        try:
            count += os.readlink(f"/proc/self/fd/{fd}") == target
        except OSError:
            pass
    return count
