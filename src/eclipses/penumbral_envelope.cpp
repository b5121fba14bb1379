/*
 * Finds Earth points where two sampled penumbral cones, one before and one after, reach equally
 * deep. It searches the azimuths of a third cone's generators for roots of the difference in
 * clearance. penumbral_envelope_candidates validates the three rows and takes the lawful azimuth
 * interval of the cone row. It then hands a memoised objective to the root solver, thins the
 * roots, and turns each root back into the generator's first Earth crossing beyond the Moon. The
 * objective's memo and counts last for a single call, and it holds references to the caller's
 * rows.
 */
#include "eclipses/penumbral_envelope.hpp"

#include <cmath>
#include <map>
#include <optional>
#include <stdexcept>

#include "eclipses/azimuth_root_solver.hpp"
#include "eclipses/lawful_azimuth_interval.hpp"

namespace tavrin::native {

namespace {

// Clearance against the before row minus clearance against the after row at
// the Earth point of the generator at an azimuth. The solver revisits many
// azimuths (cell midpoints, golden sections, probes), so values are memoised
// by the azimuth rounded to 1e-15 rad.
class EnvelopeObjective {
public:
    EnvelopeObjective(const ShadowConeRow& row, const ShadowRow& before, const ShadowRow& after)
        : row_(row), before_(before), after_(after) {}

    double operator()(double azimuth) {
        ++counts_.requests;
        // Azimuths that differ only in their last bits share one memo entry: 1.0000000000000002
        // times 1e15 is about 1e15 + 0.2, which rounds to key 1.0.
        const double key = std::nearbyint(azimuth * 1e15) / 1e15;
        const auto found = memo_.find(key);
        if (found != memo_.end()) {
            ++counts_.memo_hits;
            return found->second;
        }
        const Generator g = cone_generator(row_, azimuth);
        std::optional<EarthPoint> point = generator_earth_point(row_, g, ChordPoint::first_beyond_moon);
        // When there is no first crossing beyond the Moon, the chord's middle is used instead, so
        // the objective stays defined across the probed interval. Only the final candidates insist
        // on the first crossing.
        if (!point) {
            point = generator_earth_point(row_, g, ChordPoint::center);
        }
        // A generator with neither point ends the search with an error rather than returning an
        // invented value.
        if (!point) {
            throw std::runtime_error("penumbral envelope root escaped its cone arc");
        }
        // Positive when the point is deeper in the before cone than in the after cone, so a root
        // marks equal depth.
        const double value = penumbral_clearance(before_, point->xyz) - penumbral_clearance(after_, point->xyz);
        if (!std::isfinite(value)) {
            throw std::runtime_error("azimuth root objective must remain finite");
        }
        // Only finite values reach the memo, so a failing azimuth is never answered from it.
        memo_.emplace(key, value);
        return value;
    }

    const EnvelopeObjectiveCounts& counts() const { return counts_; }

private:
    // These are references to the caller's rows, which outlive the objective because it exists
    // only inside penumbral_envelope_candidates.
    const ShadowConeRow& row_;
    const ShadowRow& before_;
    const ShadowRow& after_;
    std::map<double, double> memo_;
    EnvelopeObjectiveCounts counts_;
};

}  // namespace

std::vector<PenumbralEnvelopeCandidate> penumbral_envelope_candidates(const ShadowConeRow& shadow_row,
                                                                      const ShadowRow& before_shadow_row,
                                                                      const ShadowRow& after_shadow_row,
                                                                      EnvelopeObjectiveCounts* counts) {
    validate_shadow_cone_row(shadow_row);
    validate_shadow_row(before_shadow_row);
    validate_shadow_row(after_shadow_row);
    const LawfulAzimuthInterval lawful = lawful_azimuth_interval(shadow_row);

    EnvelopeObjective objective(shadow_row, before_shadow_row, after_shadow_row);
    std::vector<double> roots =
        solve_azimuth_roots([&objective](double azimuth) { return objective(azimuth); }, lawful.start, lawful.end);
    // Copied right after solving, so the counts cover the solver's requests only. The lookups in
    // the loop below go around the objective and are not counted.
    if (counts) {
        *counts = objective.counts();
    }
    // Thinned with a tolerance of 1e-9 rad before any Earth point is computed from the roots.
    roots = thin_azimuth_roots(std::move(roots), 1e-9);

    std::vector<PenumbralEnvelopeCandidate> candidates;
    for (const double azimuth : roots) {
        const std::optional<EarthPoint> point =
            generator_earth_point(shadow_row, cone_generator(shadow_row, azimuth), ChordPoint::first_beyond_moon);
        // A root whose generator has no first crossing beyond the Moon is dropped, even if the
        // objective used the chord's middle there.
        if (!point) {
            continue;
        }
        // Candidates keep the order of the thinned roots.
        candidates.push_back({azimuth,
                              {point->xyz.x, point->xyz.y, point->xyz.z},
                              point->latitude_deg,
                              point->longitude_deg,
                              point->signed_half_chord_sq_km2});
    }
    return candidates;
}

}  // namespace tavrin::native
