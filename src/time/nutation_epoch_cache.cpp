/*
 * Memoises nutation_iers2000 results by exact TT epoch in a mutex-guarded map that only grows.
 * lookup checks the map, computes outside the lock on a miss, then inserts.
 */
#include "time/nutation_epoch_cache.hpp"

#include <cmath>

#include "time/nutation_registry.hpp"

namespace tavrin::native {

NutationAngles NutationEpochCache::lookup(double jd_tt) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        const auto found = entries_.find(jd_tt);
        if (found != entries_.end()) {
            return found->second;
        }
    }
    // If nutation_iers2000 throws because no tables are registered, the exception propagates and
    // nothing is stored.
    const NutationAngles computed = nutation_iers2000(jd_tt);
    if (std::isnan(jd_tt)) {
        return computed;
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    return entries_.try_emplace(jd_tt, computed).first->second;
}

std::size_t NutationEpochCache::size() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return entries_.size();
}

}  // namespace tavrin::native
