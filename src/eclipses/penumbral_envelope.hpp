#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "eclipses/penumbral_cone.hpp"
#include "eclipses/penumbral_shadow_row.hpp"

namespace tavrin::native {

// An Earth point on a generator of the cone where the cone sampled before
// and the cone sampled after reach equally deep: a point of the envelope of
// the penumbral edge.
struct PenumbralEnvelopeCandidate {
    double azimuth_rad = 0.0;
    std::array<double, 3> xyz_itrf_km{};
    double latitude_deg = 0.0;
    double longitude_deg = 0.0;
    double signed_half_chord_sq_km2 = 0.0;
};

// How often the root solver asked for the objective, and how many of those
// requests the per-call memo answered.
struct EnvelopeObjectiveCounts {
    std::size_t requests = 0;
    std::size_t memo_hits = 0;
};

// Candidates in ascending azimuth over the lawful interval of `shadow_row`.
// Invalid rows are refused with std::invalid_argument (the 15-number row,
// then before, then after); failures of the computation are
// std::runtime_error. `counts`, when given, receives the objective counts.
std::vector<PenumbralEnvelopeCandidate> penumbral_envelope_candidates(const ShadowConeRow& shadow_row,
                                                                      const ShadowRow& before_shadow_row,
                                                                      const ShadowRow& after_shadow_row,
                                                                      EnvelopeObjectiveCounts* counts = nullptr);

}  // namespace tavrin::native
