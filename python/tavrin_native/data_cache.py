"""Tables built from installed data files, kept in the user's cache.

Reading the ΔT and nutation tables out of skyfield's NumPy archives costs a
command more than the rest of its start-up. The first run writes each table
to ``$XDG_CACHE_HOME/tavrin-native`` (default ``~/.cache/tavrin-native``) in
`marshal` form, the format of Python's own bytecode caches, with the path,
size and modification time of every source file; later runs load it unless a
source file changed. Floats round-trip exactly, so a table loaded from the
cache is the table built from the sources. A cache that cannot be read or
written is ignored: the table is then built from the sources."""

import marshal
import os

# Changes whenever the layout of any cached table changes.
_FORMAT = 2


def cache_dir() -> str:
    base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(base, "tavrin-native")


def _stamp(sources) -> tuple:
    stamps = []
    for path in sources:
        status = os.stat(path)
        stamps.append((os.fspath(path), status.st_size, status.st_mtime_ns))
    return (_FORMAT, tuple(stamps))


def cached(name: str, sources, build):
    """The table `build()` makes from the files `sources`, from the cache
    when it holds one made from those very files."""
    stamp = _stamp(sources)
    path = os.path.join(cache_dir(), f"{name}.marshal")
    try:
        # Read whole: marshal.load on a file reads it object by object.
        with open(path, "rb") as stream:
            kept_stamp, table = marshal.loads(stream.read())
        if kept_stamp == stamp:
            return table
    except (OSError, EOFError, ValueError, TypeError):
        pass
    table = build()
    # Written beside its final name and renamed, so that a reader never sees
    # half a file.
    partial = f"{path}.{os.getpid()}.tmp"
    try:
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(partial, "wb") as stream:
            stream.write(marshal.dumps((stamp, table)))
        os.replace(partial, path)
    except (OSError, ValueError):
        try:
            os.remove(partial)
        except OSError:
            pass
    return table
