#pragma once

namespace tavrin::native {

// IAU 2006 (P03) mean obliquity of the ecliptic, arcseconds, at T Julian
// centuries of TT from J2000.
double mean_obliquity_p03_arcsec(double t);

// The same in degrees at a TT Julian day.
double mean_obliquity_p03(double jd_tt);

}  // namespace tavrin::native
