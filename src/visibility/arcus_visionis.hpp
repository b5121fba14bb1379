#pragma once

namespace tavrin::native {

// The depression of the Sun below the horizon (degrees) needed to see a star
// of magnitude `mag`: a base value by magnitude band, raised for a brighter
// sky limit (lower `limiting_mag`) and for a more turbid atmosphere (higher
// `extinction_k`), never below 3 degrees. A NaN result gives 3 degrees.
double arcus_visionis(double mag, double limiting_mag, double extinction_k);

}  // namespace tavrin::native
