#pragma once

#include <cstddef>

namespace tavrin::native {

// Hermite interpolation of SPK type-13 states. `states` holds 6N doubles,
// component-major (element k*N + j is component k of state j: x, y, z in km,
// vx, vy, vz in km/s). The W states around the epoch are the nodes: positions
// are interpolated with the stored velocities as derivative constraints.
// Both functions write x, y, z (km) and their rates vx, vy, vz (km/day) to
// `out`, and fail (std::invalid_argument) when N = 0, W = 0, W > N or the
// epoch is not finite. Outside the epoch range the window sits at the nearest
// end and extrapolates.

// Epochs as N increasing Julian dates (TDB). The window starts W/2 nodes
// before the first epoch not earlier than `epoch_jd`.
void hermite_type13(const double* epochs_jd, const double* states, std::size_t state_count, std::size_t window,
                    double epoch_jd, double out[6]);

// Epochs as N increasing TDB seconds past J2000, as SPK files store them,
// with the request in the same seconds, and the windows the NAIF toolkit
// uses: an odd window is centred on the nearest epoch (the later one on a
// tie), an even window has the request between its middle two nodes.
void hermite_type13_seconds(const double* epochs_seconds, const double* states, std::size_t state_count,
                            std::size_t window, double seconds, double out[6]);

}  // namespace tavrin::native
