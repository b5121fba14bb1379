#pragma once

#include "eclipses/penumbral_cone.hpp"

namespace tavrin::native {

// The azimuths whose generators cross the ellipsoid: [start, end] around the
// azimuth of the longest chord, full = 1.0 (end = start + 2 pi) when every
// generator crosses it, else 0.0 with start and end at the limb. An invalid
// row is refused with std::invalid_argument; failures of the computation are
// std::runtime_error.
struct LawfulAzimuthInterval {
    double start = 0.0;
    double end = 0.0;
    double full = 0.0;
};

LawfulAzimuthInterval lawful_azimuth_interval(const ShadowConeRow& row);

}  // namespace tavrin::native
