#pragma once

// The Earth's orientation at an instant, for places seen from its surface.
//
// `earth_orientation_at` computes, at a TT and a UT1 Julian day, the rotation
// from the ICRS to the true equator and equinox of date (frame bias, IAU 2006
// precession, IAU 2000A nutation as registered with the module), the true
// obliquity and the Greenwich apparent sidereal time (IAU 2006 mean sidereal
// time from the Earth rotation angle of UT1, plus the equation of the
// equinoxes with its complementary terms). Polar motion is not applied.
//
// `EarthOrientationTable` serves the same quantities over a span from nodes
// a fixed step apart in TT (ΔT, TDB − TT, the matrix, the obliquity and the
// sidereal time less the rotation angle), interpolated with four-point
// Lagrange cubics; the rotation angle itself is computed at every epoch.
// With nodes a day apart the interpolation error stays below 1 mas in the
// matrix (0.3 mas from the nutation terms of 9.1 and 13.7 days; the faster
// ones are far smaller) and below 1 µs in ΔT for the smooth daily ΔT values
// of the time layer. The nodes are computed in parallel (OpenMP).
//
// References: IERS Conventions (2010), chapter 5; SOFA routines gst06 and
// pnm06a for the quantities themselves.

#include <vector>

#include "core/mat3.hpp"

namespace tavrin::native {

struct EarthOrientation {
    Mat3 npb;                     // ICRS to the true equator and equinox of date
    double true_obliquity = 0.0;  // radians
    double sidereal_time = 0.0;   // Greenwich apparent sidereal time, radians
};

// Exact orientation at a TT and a UT1 Julian day. Needs the nutation tables
// registered (throws std::runtime_error otherwise).
EarthOrientation earth_orientation_at(double jd_tt, double jd_ut1);

// One epoch of a table: its TT, UT1 and TDB Julian days and the orientation.
struct OrientedEpoch {
    double jd_tt = 0.0;
    double jd_ut1 = 0.0;
    double jd_tdb = 0.0;
    EarthOrientation orientation;
};

class EarthOrientationTable {
public:
    // Nodes at first_tt + i * step_days for the ΔT values given (seconds,
    // TT − UT1, one per node). Throws std::invalid_argument unless there are
    // at least four nodes, the step is positive and every value is finite.
    EarthOrientationTable(double first_tt, double step_days, std::vector<double> delta_t_seconds);

    // The epoch `jd_tt`; beyond the nodes the end cubics are extended.
    OrientedEpoch at(double jd_tt) const;

    double first_tt() const { return first_; }
    double last_tt() const { return first_ + step_ * static_cast<double>(delta_t_.size() - 1); }

private:
    double first_;
    double step_;
    std::vector<double> delta_t_;       // days
    std::vector<double> tdb_minus_tt_;  // days
    std::vector<Mat3> npb_;
    std::vector<double> obliquity_;
    std::vector<double> sidereal_minus_era_;  // radians, in (-pi, pi]
};

}  // namespace tavrin::native
