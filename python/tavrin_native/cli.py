"""Command-line program: ``tavrin-native`` / ``python -m tavrin_native``."""

import argparse
import os
import sys

from .commands import COMMANDS
from .commands.common import join_negative_dates


class _Parser(argparse.ArgumentParser):
    """Reports a command-line mistake as one line, like every other error."""

    def error(self, message):
        self.exit(1, f"{self.prog}: error: {message} (see {self.prog} --help)\n")


def build_parser() -> argparse.ArgumentParser:
    parser = _Parser(
        prog="tavrin-native", description="Tavrin native backend tools",
        epilog="Dates are UTC from 1972 on; before 1972 a given time is Universal Time (UT1). Dates before "
               "1582-10-15 are in the Julian calendar unless --calendar says otherwise. The default ephemeris "
               "is JPL DE440 (1549-12-31 to 2650-01-25).")
    subparsers = parser.add_subparsers(dest="command")
    for command in COMMANDS:
        command.add_command(subparsers)
    return parser


DEFAULT_COMMAND = "positions"


def main(argv=None) -> int:
    parser = build_parser()
    argv = list(sys.argv[1:] if argv is None else argv)
    # Options given without a command name belong to the default command.
    if not argv or (argv[0].startswith("-") and argv[0] not in ("-h", "--help", "--version")):
        argv.insert(0, DEFAULT_COMMAND)
    args = parser.parse_args(join_negative_dates(argv))
    try:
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
