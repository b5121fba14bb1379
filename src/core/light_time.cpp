/*
 * Holds the one std::function instantiation that the header's extern declaration defers here.
 */
#include "core/light_time.hpp"

namespace tavrin::native {

template double solve_light_time<EphemerisFunction>(EphemerisFunction, const Vec3&, double, double, double, int);

}  // namespace tavrin::native
