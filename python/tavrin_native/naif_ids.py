"""Names of the NAIF integer codes that planetary ephemerides use."""

NAIF_BODY_NAMES = {
    0: "SOLAR SYSTEM BARYCENTER",
    1: "MERCURY BARYCENTER",
    2: "VENUS BARYCENTER",
    3: "EARTH BARYCENTER",
    4: "MARS BARYCENTER",
    5: "JUPITER BARYCENTER",
    6: "SATURN BARYCENTER",
    7: "URANUS BARYCENTER",
    8: "NEPTUNE BARYCENTER",
    9: "PLUTO BARYCENTER",
    10: "SUN",
    199: "MERCURY",
    299: "VENUS",
    301: "MOON",
    399: "EARTH",
    499: "MARS",
    599: "JUPITER",
    699: "SATURN",
    799: "URANUS",
    899: "NEPTUNE",
    999: "PLUTO",
}

NAIF_FRAME_NAMES = {
    1: "J2000",
    17: "ECLIPJ2000",
}


def body_name(code: int) -> str:
    return NAIF_BODY_NAMES.get(code, str(code))


def frame_name(code: int) -> str:
    return NAIF_FRAME_NAMES.get(code, str(code))
