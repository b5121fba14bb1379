#pragma once

// House cusps: the twelve ecliptic longitudes (degrees, true ecliptic of the
// given obliquity) dividing the sky of one moment and place under fourteen
// house systems, from the ARMC (degrees), the obliquity (degrees), the
// geographic latitude (degrees, north positive) and the ascendant and MC
// (degrees) where a system takes them as given.

#include <array>
#include <string_view>

#include "astrology/selection_code.hpp"

namespace tavrin::native {

using HouseCusps = std::array<double, 12>;  // cusp 1 (ascendant) first

// The house system code of `system`. An empty string is refused
// (std::invalid_argument); the code itself is checked by
// calculate_houses_cusps.
SelectionCode house_system_code(std::string_view system);

// The twelve cusps (degrees) of one house system:
//   P Placidus, K Koch, R Regiomontanus, C Campanus, B Alcabitius,
//     T Polich-Page (topocentric) - from armc, obliquity, lat (asc and mc are
//     recomputed from them);
//   M Morinus, X Meridian (axial rotation) - from armc and obliquity;
//   O Porphyry - from the asc and mc arguments, returned unreduced as cusps 1, 10;
//   S Sripati (each cusp midway between two Porphyry cusps) - from asc and mc;
//   E Equal from the ascendant, W Whole sign, V Vehlow equal (the ascendant
//     in the middle of house 1) - from asc;
//   D Equal from the MC - from mc (cusp 10).
// Beyond the polar circles Placidus is undefined (std::domain_error); the
// other thirteen are defined at every latitude. Alcabitius divides the
// ascendant's semi-arc, which exists wherever the ascendant does (it lies on
// the horizon). Polich-Page takes each intermediate cusp as the ascendant of
// its own horizon, the end of that line nearer in longitude to its oblique
// ascension; beyond the polar circles another convention may take the
// opposite end (cusp + 180).
// Agreement with Swiss Ephemeris' houses_armc (through pyswisseph): the
// quadrant constructions and the divisions to rounding (<= 1e-9 degrees),
// Placidus to its iteration tolerance (1e-6 degrees).
// Throws std::invalid_argument for an unknown code or a non-finite input the
// system uses, std::domain_error where Placidus is undefined (polar
// latitudes), std::runtime_error when a house circle coincides with the
// ecliptic.
HouseCusps calculate_houses_cusps(double armc, double obliquity, double lat, double asc, double mc,
                                  const SelectionCode& system);

}  // namespace tavrin::native
