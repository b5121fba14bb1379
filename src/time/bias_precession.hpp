#pragma once

#include "core/mat3.hpp"

namespace tavrin::native {

// Bias-precession matrix PB from the ICRS to the mean equator and equinox of
// date at a TT Julian day. Within fifty centuries of J2000 (|T| <= 50) it is
// built from the IAU 2006 Fukushima-Williams angles; beyond, from the
// long-term precession model with the frame bias applied to first order.
Mat3 bias_precession_matrix(double jd_tt);

}  // namespace tavrin::native
