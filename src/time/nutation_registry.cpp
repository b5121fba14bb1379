#include "time/nutation_registry.hpp"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>

namespace tavrin::native {

namespace {

// The published series, exchanged as a whole under a mutex held only for the
// pointer copy. (libstdc++'s std::atomic<std::shared_ptr> releases its
// internal lock with relaxed ordering after a load, which leaves that load's
// read of the pointer unordered with the next store: a data race by the
// memory model, reported by ThreadSanitizer, that weakly ordered processors
// can turn into a pointer paired with the wrong reference count.)
class PublishedSeries {
public:
    std::shared_ptr<const NutationSeries> load() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return series_;
    }

    void store(std::shared_ptr<const NutationSeries> series) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            series_.swap(series);
        }
        // The replaced series, if no evaluation holds it, is freed here,
        // outside the lock.
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const NutationSeries> series_;
};

PublishedSeries g_series;
std::atomic<std::uint64_t> g_generation{0};

// The per-thread memo: eight slots keyed by exact epoch and generation,
// replaced round-robin. Zero-initialised; generation 0 (no registration yet)
// is never looked up, so the zeroed slots never answer.
struct NutationThreadCache {
    struct Slot {
        double jd_tt;
        std::uint64_t generation;
        double dpsi;
        double deps;
    };
    std::array<Slot, 8> slots;
    std::size_t next;
};

thread_local NutationThreadCache t_cache{};

std::optional<NutationAngles> find_in_memo(double jd_tt, std::uint64_t generation) {
    if (generation == 0) {
        return std::nullopt;
    }
    for (const auto& slot : t_cache.slots) {
        if (slot.jd_tt == jd_tt && slot.generation == generation) {
            return NutationAngles{slot.dpsi, slot.deps};
        }
    }
    return std::nullopt;
}

}  // namespace

void set_nutation_2000a_tables(std::vector<NutationTerm> longitude_terms, std::vector<NutationTerm> obliquity_terms,
                               std::uint64_t longitude_j0_count, std::uint64_t obliquity_j0_count) {
    auto series = std::make_shared<const NutationSeries>(std::move(longitude_terms), std::move(obliquity_terms),
                                                         longitude_j0_count, obliquity_j0_count);
    g_series.store(std::move(series));
    g_generation.fetch_add(1);
}

bool nutation_2000r06_series_ready() { return g_series.load() != nullptr; }

std::shared_ptr<const NutationSeries> current_nutation_series() { return g_series.load(); }

std::optional<NutationAngles> memoised_nutation(double jd_tt) { return find_in_memo(jd_tt, g_generation.load()); }

NutationAngles nutation_iers2000(double jd_tt) {
    // The generation is read before the series: a memo hit then costs no
    // shared-pointer traffic, and the series loaded below is at least as new
    // as the generation its result is stored under (the pointer is published
    // before the counter advances), so a slot never pairs a new generation
    // with an old series.
    const std::uint64_t generation = g_generation.load();
    if (const auto memoised = find_in_memo(jd_tt, generation)) {
        return *memoised;
    }
    const std::shared_ptr<const NutationSeries> series = g_series.load();
    if (!series) {
        throw std::runtime_error("Native IERS 2000_R06 nutation tables are not registered");
    }
    const NutationAngles angles = evaluate_nutation_series(*series, jd_tt);
    NutationThreadCache& cache = t_cache;
    cache.slots[cache.next] = {jd_tt, generation, angles.dpsi, angles.deps};
    cache.next = (cache.next + 1) % cache.slots.size();
    return angles;
}

}  // namespace tavrin::native
