"""The subcommands of ``tavrin-native``: one module each, with
``add_command(subparsers)`` registering its parser and handler. Each is a
thin shell over a public function of the package."""

from . import catalog, eclipses, heliacal, positions

# In the order `--help` lists them; the first is the default command.
COMMANDS = (positions, eclipses, heliacal, catalog)
