#pragma once

// Ayanamsas: the longitude (degrees) of the tropical equinox of date east of
// the origin of a sidereal zodiac, so that a sidereal longitude is the
// tropical longitude of date minus the ayanamsa of date. Every ayanamsa here
// is a true one: it is measured from the true equinox of date (it includes
// the nutation in longitude), matching the package's positions in the true
// ecliptic and equinox of date. (Mean ayanamsa = true ayanamsa - dpsi.)
//
// Fixed-epoch ayanamsas: a value A0 at a reference epoch t0 (TT), referred to
// the mean equinox and ecliptic of t0, carried to the date by the long-term
// precession of Vondrak, Capitaine and Wallace (2011): the equinox of date,
// expressed in the mean equator and ecliptic of t0, has longitude lambda
// there (negative after t0), and the mean ayanamsa is A0 - lambda. Then the
// nutation in longitude of date (IAU 2000A as registered) is added.
//   lahiri          t0 1956 March 21 0h (JD 2435553.5): 23 deg 15' 00.658"
//                   with nutation, the value of the Indian Calendar Reform
//                   Committee (N. C. Lahiri, 1955) as the Indian
//                   Astronomical Ephemeris gives it, less that day's
//                   nutation in longitude (16.777"): A0 = 23.250182778 -
//                   0.004660222 degrees;
//   fagan_bradley   t0 1950.0 (B1950, JD 2433282.42346), A0 24 deg 02'
//                   31.36" (C. Fagan and D. Bradley's synetic vernal point
//                   at 335 deg 57' 28.64");
//   raman           t0 1900 January 0.5 (JD 2415020.0), A0 21.01444 degrees
//                   (B. V. Raman's value);
//   krishnamurti    t0 1900 January 0.5, A0 22.363889 degrees (22 deg 21'
//                   50", K. S. Krishnamurti's value);
//   yukteshwar      t0 1900 January 0.5, A0 21.082222 degrees (21 deg 04'
//                   56", the value drawn from Sri Yukteswar's The Holy
//                   Science).
// Star-based ayanamsas place a reference body at a fixed sidereal longitude;
// the caller gives that body's apparent longitude in the true ecliptic and
// equinox of date (with annual aberration), and the ayanamsa is that
// longitude minus the fixed one, reduced into [-180, 180):
//   true_chitra          Spica (alpha Virginis) at 180 degrees;
//   galactic_center_0sag the Galactic Centre, Sgr A* (ICRS 17h45m40.0409s
//                        -29 deg 00' 28.118", proper motion -3.151 and
//                        -5.547 mas/yr in RA cos dec and Dec, Reid and
//                        Brunthaler 2004, ApJ 616, 872), at 240 degrees
//                        (0 Sagittarius).
// Agreement with Swiss Ephemeris' get_ayanamsa_ex (pyswisseph, the matching
// SIDM_* mode, default flags: true ayanamsa), 1600-2600: yukteshwar 1e-7",
// lahiri 0.14", fagan_bradley 0.41", raman and krishnamurti 0.83" (offsets
// constant in time within 0.01": that ephemeris' own adjustment of these
// definitions, not a difference of precession); the star-based ones to the
// caller's star position (0.02" for Spica and 0.3" for Sgr A* with pyerfa's
// apparent places).

#include <string>
#include <string_view>

namespace tavrin::native {

enum class AyanamsaKind {
    lahiri,
    fagan_bradley,
    raman,
    krishnamurti,
    yukteshwar,
    true_chitra,
    galactic_center_0sag,
};

// The ayanamsa of a name (exactly one of the names above, lower case);
// std::invalid_argument for any other.
AyanamsaKind ayanamsa_kind(std::string_view name);

// True for the ayanamsas that need the reference body's longitude.
bool ayanamsa_needs_reference(AyanamsaKind kind);

// The true ayanamsa (degrees) at a TT Julian day. `reference_longitude`
// (degrees, apparent, true ecliptic and equinox of date) is used by the
// star-based ayanamsas only and must then be finite. Needs the registered
// nutation tables for the fixed-epoch ones (std::runtime_error before).
// std::invalid_argument for a non-finite day or a missing reference.
double ayanamsa_of_date(AyanamsaKind kind, double jd_tt, double reference_longitude);

}  // namespace tavrin::native
