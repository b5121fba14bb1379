#pragma once

#include <cstddef>

namespace tavrin::native {

// Hermite interpolation of SPK type-13 states at Julian date `epoch_jd`.
// `epochs_jd` holds N increasing Julian dates (TDB); `states` holds 6N doubles,
// component-major (element k*N + j is component k of state j: x, y, z in km,
// vx, vy, vz in km/s). The W states around the epoch are the nodes: positions
// are interpolated with the stored velocities as derivative constraints.
// Writes x, y, z (km) and their rates vx, vy, vz (km/day) to `out`. Fails
// (std::invalid_argument) when N = 0, W = 0, W > N or the epoch is not finite.
// Outside the epoch range the window sits at the nearest end and extrapolates.
void hermite_type13(const double* epochs_jd, const double* states, std::size_t state_count, std::size_t window,
                    double epoch_jd, double out[6]);

}  // namespace tavrin::native
