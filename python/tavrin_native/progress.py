"""Progress of long computations, shown on a terminal only.

Written to standard error and only when it is a terminal, so that piped
output and ``--json`` stay clean."""

import sys


class Progress:
    """A one-line fraction-done indicator: ``update(fraction)`` redraws it,
    ``close()`` erases it. Does nothing unless standard error is a terminal."""

    def __init__(self, label: str, stream=None):
        self._stream = stream if stream is not None else sys.stderr
        self._label = label
        self._shown = -1
        self._active = bool(getattr(self._stream, "isatty", lambda: False)())

    def update(self, fraction: float) -> None:
        if not self._active:
            return
        percent = max(0, min(100, int(fraction * 100.0)))
        if percent != self._shown:
            self._shown = percent
            self._stream.write(f"\r{self._label}: {percent:3d}%")
            self._stream.flush()

    def close(self) -> None:
        if self._active and self._shown >= 0:
            self._stream.write("\r" + " " * (len(self._label) + 6) + "\r")
            self._stream.flush()
        self._active = False

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False
