"""Options shared by the commands that give positions: which bodies and
points, and which zodiac."""

import argparse

from ..zodiac import ALL_BODIES, AYANAMSAS, POINTS, check_zodiac, select_bodies


def add_body_options(parser: argparse.ArgumentParser, default: str = "the ten bodies") -> None:
    parser.add_argument("--body", action="append", metavar="NAME",
                        help=f"a body or point to give ({', '.join(ALL_BODIES)}; any case; repeatable; replaces "
                             f"the default list, {default})")
    parser.add_argument("--with-points", action="store_true",
                        help=f"add the Moon's nodes and apogees: {', '.join(POINTS)}")


def add_zodiac_options(parser: argparse.ArgumentParser) -> None:
    parser.add_argument("--zodiac", choices=("tropical", "sidereal"), default="tropical",
                        help="tropical (longitudes from the true equinox of date; the default) or sidereal "
                             "(tropical longitudes of date less the ayanamsa of date)")
    parser.add_argument("--ayanamsa", metavar="NAME",
                        help=f"ayanamsa of the sidereal zodiac: {', '.join(AYANAMSAS)} (default: lahiri)")


def chosen_bodies(args) -> tuple[str, ...]:
    """The bodies of the --body and --with-points options, checked."""
    return select_bodies(args.body, args.with_points)


def chosen_ayanamsa(args) -> str | None:
    """The ayanamsa name of the --zodiac and --ayanamsa options (None for the
    tropical zodiac), checked."""
    return check_zodiac(args.zodiac, args.ayanamsa)


def zodiac_keys(ayanamsa) -> dict:
    """The JSON keys of the zodiac of a result: "zodiac" and "ayanamsa"
    (name and degrees, null in the tropical zodiac)."""
    if ayanamsa is None:
        return {"zodiac": "tropical", "ayanamsa": None}
    return {"zodiac": "sidereal", "ayanamsa": {"name": ayanamsa.name, "degrees": ayanamsa.degrees}}


def zodiac_title(ayanamsa) -> str:
    """The zodiac of a result for titles."""
    if ayanamsa is None:
        return "true ecliptic and equinox of date"
    seconds = round(abs(ayanamsa.degrees) * 3600.0)
    sign = "-" if ayanamsa.degrees < 0.0 and seconds else ""
    return (f"sidereal zodiac, ayanamsa {ayanamsa.name} {sign}{seconds // 3600}\u00b0{seconds // 60 % 60:02d}'"
            f"{seconds % 60:02d}\" (true ecliptic of date)")
