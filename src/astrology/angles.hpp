#pragma once

namespace tavrin::native {

// Ecliptic longitudes (degrees, true ecliptic of the given obliquity) of the
// angles at a local sidereal time `armc`; all arguments in degrees.
double mc_from_armc(double armc, double obliquity);
double asc_from_armc(double armc, double obliquity, double lat);
// 0.0 on the equator, where the prime vertical meets the ecliptic nowhere in
// particular (|sin lat| < 1e-9).
double vertex_from_armc(double armc, double obliquity, double lat);
// The ecliptic longitude of the equator point rising due east.
double east_point_from_armc(double armc, double obliquity);

// The local sidereal angles of one moment and place.
struct LocalAngles {
    double armc = 0.0;
    double obliquity = 0.0;  // true obliquity of date
    double nutation_longitude = 0.0;
    double mc = 0.0;
    double asc = 0.0;
    double vertex = 0.0;
    double east_point = 0.0;
};

// From a UT1 and a TT Julian day and a site (east longitude positive, degrees):
// nutation and mean obliquity at jd_tt, apparent sidereal time at jd_ut.
// Needs the registered nutation tables.
LocalAngles reduce_local_angles(double jd_ut, double jd_tt, double lat, double lon);

}  // namespace tavrin::native
