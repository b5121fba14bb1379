#pragma once

namespace tavrin::native {

// Earth rotation angle (IAU 2000) at a UT1 Julian day, degrees in [0, 360).
double earth_rotation_angle(double jd_ut);

// Greenwich mean sidereal time (IAU 2006 polynomial on the rotation angle),
// degrees in [0, 360). The polynomial takes its centuries from the same UT
// epoch; no TT is involved.
double greenwich_mean_sidereal_time(double jd_ut);

// Greenwich apparent sidereal time, degrees in [0, 360): the mean sidereal
// time plus the equation of the equinoxes, from the nutation in longitude and
// the obliquity (both degrees) and the largest complementary terms.
double apparent_sidereal_time(double jd_ut, double nutation_longitude_deg, double obliquity_deg);

}  // namespace tavrin::native
