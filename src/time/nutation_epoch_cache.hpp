#pragma once

#include <cstddef>
#include <mutex>
#include <unordered_map>

#include "time/nutation_evaluation.hpp"

namespace tavrin::native {

// A memo of nutation by exact TT epoch, shared by the threads of one search.
// Entries are never evicted and survive a re-registration of the tables.
class NutationEpochCache {
public:
    // (dpsi, deps) in radians. The map is locked only around the look-up and
    // the insertion; the evaluation runs unlocked, so two threads may compute
    // the same new epoch, and both return the value inserted first. A NaN
    // epoch can never be found again, so its result is returned unstored.
    NutationAngles lookup(double jd_tt);

    std::size_t size() const;

private:
    mutable std::mutex mutex_;
    std::unordered_map<double, NutationAngles> entries_;
};

}  // namespace tavrin::native
