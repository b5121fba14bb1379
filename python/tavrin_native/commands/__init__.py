"""The subcommands of ``tavrin-native``: one module each, with
``add_command(subparsers)`` registering its parser and handler. Each is a
thin shell over a public function of the package."""

from . import catalog, chart, eclipses, events, heliacal, positions, riseset

# In the order `--help` lists them.
COMMANDS = (positions, chart, events, eclipses, heliacal, riseset, catalog)
