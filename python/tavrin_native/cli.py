"""Command-line program: ``tavrin-native`` / ``python -m tavrin_native``."""

import argparse
import os
import sys

from .commands import COMMANDS, command_module


class _Formatter(argparse.HelpFormatter):
    """argparse's help layout, with the terminal width read through `os`:
    argparse's own lookup imports `shutil` (and with it the compression
    modules), which costs every run, help or not."""

    def __init__(self, prog, indent_increment=2, max_help_position=24, width=None):
        if width is None:
            try:
                width = int(os.environ["COLUMNS"])
            except (KeyError, ValueError):
                try:
                    width = os.get_terminal_size(sys.__stdout__.fileno()).columns or 80
                except (AttributeError, ValueError, OSError):
                    width = 80
            width -= 2
        super().__init__(prog, indent_increment, max_help_position, width)


class _Parser(argparse.ArgumentParser):
    """Reports a command-line mistake as one line, like every other error.
    Subcommand parsers are of this class too (argparse makes them with the
    class of their parent)."""

    def __init__(self, *args, formatter_class=_Formatter, **kwargs):
        super().__init__(*args, formatter_class=formatter_class, **kwargs)

    def error(self, message):
        self.exit(1, f"{self.prog}: error: {message} (see {self.prog} --help)\n")


class _Version(argparse.Action):
    """--version: the version is looked up only when asked for."""

    def __init__(self, option_strings, dest=argparse.SUPPRESS, default=argparse.SUPPRESS,
                 help="print the program's version and exit"):
        super().__init__(option_strings, dest=dest, default=default, nargs=0, help=help)

    def __call__(self, parser, namespace, values, option_string=None):
        from . import __version__

        print(f"{parser.prog} {__version__}")
        parser.exit(0)


def build_parser(command: str | None = None) -> argparse.ArgumentParser:
    """The program's parser: with every subcommand, or with only `command`
    when it names one (a run imports no other command's module)."""
    parser = _Parser(
        prog="tavrin-native", description="Tavrin native backend tools",
        epilog="Dates are UTC from 1972 on; before 1972 a given time is Universal Time (UT1). Dates before "
               "1582-10-15 are in the Julian calendar unless --calendar says otherwise. The default ephemeris "
               "is JPL DE440 (1549-12-31 to 2650-01-25).")
    parser.add_argument("--version", action=_Version)
    subparsers = parser.add_subparsers(dest="command")
    for name in (command,) if command in COMMANDS else COMMANDS:
        command_module(name).add_command(subparsers)
    return parser


DEFAULT_COMMAND = "positions"


def main(argv=None) -> int:
    argv = list(sys.argv[1:] if argv is None else argv)
    # Options given without a command name belong to the default command.
    if not argv or (argv[0].startswith("-") and argv[0] not in ("-h", "--help", "--version")):
        argv.insert(0, DEFAULT_COMMAND)
    parser = build_parser(argv[0])
    from .commands.common import join_negative_dates

    try:
        # Options out of their range raise ValueError while being read.
        args = parser.parse_args(join_negative_dates(argv))
        return args.handler(args)
    except BrokenPipeError:
        # The reader of the output went away (as with `| head`); silence the
        # flush at exit instead of reporting an error.
        os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
        return 0
    except KeyboardInterrupt:
        print("tavrin-native: interrupted", file=sys.stderr)
        return 130
    except (OSError, RuntimeError, ValueError, ArithmeticError) as exc:
        print(f"tavrin-native: error: {exc}", file=sys.stderr)
        return 1
