#pragma once

#include "core/mat3.hpp"
#include "core/vec3.hpp"

namespace tavrin::native {

// The long-term precession model of Vondrak, Capitaine and Wallace (2011,
// with the 2012 corrigendum), valid for several hundred thousand years. T is
// in Julian centuries of TT from J2000.

// Unit vector of the mean ecliptic pole, in the J2000 mean equator frame.
Vec3 long_term_ecliptic_pole(double t);

// Unit vector of the mean equator pole, in the J2000 mean equator frame.
Vec3 long_term_equator_pole(double t);

// Precession matrix from the J2000 mean equator and equinox to the mean
// equator and equinox of date: rows are the equinox, equator pole x equinox
// and the equator pole.
Mat3 long_term_precession_matrix(double t);

}  // namespace tavrin::native
