#pragma once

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
//   P Placidus, K Koch, R Regiomontanus, C Campanus - from armc, obliquity, lat
//     (asc and mc are recomputed from them);
//   O Porphyry - from the asc and mc arguments, returned unreduced as cusps 1, 10;
//   E Equal from the ascendant, W Whole sign - from asc.
// Throws std::invalid_argument for an unknown code or a non-finite input the
// system uses, std::domain_error where Placidus is undefined (polar
// latitudes), std::runtime_error when a house circle coincides with the
// ecliptic.
HouseCusps calculate_houses_cusps(double armc, double obliquity, double lat, double asc, double mc,
                                  const SelectionCode& system);

}  // namespace tavrin::native
