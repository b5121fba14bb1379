#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "time/nutation_evaluation.hpp"
#include "time/nutation_series.hpp"

namespace tavrin::native {

// Publishes a new process-wide nutation series (validated and compiled by the
// NutationSeries constructor, which throws std::invalid_argument on bad tables
// and leaves the previous registration in force), then advances the
// generation, which invalidates every thread's memo at once.
void set_nutation_2000a_tables(std::vector<NutationTerm> longitude_terms, std::vector<NutationTerm> obliquity_terms,
                               std::uint64_t longitude_j0_count, std::uint64_t obliquity_j0_count);

// True once a series has been registered.
bool nutation_2000r06_series_ready();

// The registered series, or null before the first registration. Evaluations
// that hold it keep it alive across a re-registration.
std::shared_ptr<const NutationSeries> current_nutation_series();

// Nutation (dpsi, deps) in radians at a TT Julian day from the registered
// series, through the calling thread's memo of the eight most recently
// computed epochs. Throws std::runtime_error before any registration.
NutationAngles nutation_iers2000(double jd_tt);

// The calling thread's memoised nutation for exactly this epoch under the
// current registration, if any; nothing before the first registration.
std::optional<NutationAngles> memoised_nutation(double jd_tt);

}  // namespace tavrin::native
