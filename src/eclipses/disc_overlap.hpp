#pragma once

// How much of the Sun's disc the Moon's disc covers, from their apparent
// radii and the separation of their centres (any one angular unit).
//
// Magnitude: the fraction of the Sun's diameter covered along the line of
// centres, (r_sun + r_moon − d) / (2 r_sun); above 1 when the Moon's disc
// passes beyond the Sun's far limb (IMCCE's definition of a local solar
// magnitude). 0 or below means no overlap.
//
// Obscuration: the fraction of the Sun's disc area covered, from the area of
// the lens two circles share on a plane (the discs are taken as flat, which
// errs by the square of their radii in radians, below 1e-4 of the result):
// 1 when the Moon covers the Sun, (r_moon / r_sun)^2 during annularity, 0
// without overlap.

namespace tavrin::native {

double solar_magnitude(double sun_radius, double moon_radius, double separation);

double solar_obscuration(double sun_radius, double moon_radius, double separation);

}  // namespace tavrin::native
