#pragma once

namespace tavrin::native {

// TT Julian day to TDB Julian day: fixed-point iteration of the periodic
// TDB - TT term with fixed constants (no leap-second kernel needed). Throws
// std::invalid_argument for a non-finite epoch and std::runtime_error when
// eight passes do not settle.
double tt_to_tdb(double jd_tt);

}  // namespace tavrin::native
