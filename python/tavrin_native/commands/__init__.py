"""The subcommands of ``tavrin-native``: one module each, with
``add_command(subparsers)`` registering its parser and handler. Each is a
thin shell over a public function of the package.

The modules are named here and imported only when needed: a run imports the
module of its own command alone, so that it does not pay for the imports of
the others."""

import importlib

# In the order `--help` lists them.
COMMANDS = ("positions", "chart", "events", "eclipses", "heliacal", "riseset", "catalog")


def command_module(name: str):
    """The module of a subcommand."""
    return importlib.import_module(f"{__name__}.{name}")
