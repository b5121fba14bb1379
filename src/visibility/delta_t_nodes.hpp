#pragma once

// ΔT = TT − UT1 in seconds as a function of the UT1 Julian day, linear
// between nodes that the caller samples from its own time scale (ascending
// UT1 Julian days, at least one node), held at the end values beyond the
// first and last node.
//
// Accuracy: that of the caller's nodes plus the linear interpolation; with
// nodes a month apart the interpolation error stays far below a
// millisecond for the smooth modern ΔT, which moves a solar position by
// under 1e-5 arcsecond.

#include <vector>

namespace tavrin::native {

class DeltaTNodes {
public:
    // Throws std::invalid_argument unless both vectors have the same nonzero
    // length, every value is finite and the Julian days strictly increase.
    DeltaTNodes(std::vector<double> jd_ut, std::vector<double> seconds);

    // ΔT (seconds) at the UT1 Julian day `jd_ut`.
    double at(double jd_ut) const;

private:
    std::vector<double> jd_ut_;
    std::vector<double> seconds_;
};

}  // namespace tavrin::native
