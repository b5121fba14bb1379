#include "time/nutation_registry.hpp"

#include <array>
#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <utility>

namespace tavrin::native {

namespace {

std::atomic<std::shared_ptr<const NutationSeries>> g_series;
std::atomic<std::uint64_t> g_generation{0};

// The per-thread memo: eight slots keyed by exact epoch and generation,
// replaced round-robin. Zero-initialised; generation 0 never answers because
// a lookup only happens once a registration has advanced the counter.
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

NutationAngles nutation_iers2000(double jd_tt) {
    // The generation is read first so that a memo hit costs no shared-pointer
    // traffic. A non-zero generation implies a published series: the pointer
    // is stored before the counter advances.
    const std::uint64_t generation = g_generation.load();
    NutationThreadCache& cache = t_cache;
    if (generation != 0) {
        for (const auto& slot : cache.slots) {
            if (slot.jd_tt == jd_tt && slot.generation == generation) {
                return NutationAngles{slot.dpsi, slot.deps};
            }
        }
    }
    const std::shared_ptr<const NutationSeries> series = g_series.load();
    if (!series) {
        throw std::runtime_error("Native IERS 2000_R06 nutation tables are not registered");
    }
    const NutationAngles angles = evaluate_nutation_series(*series, jd_tt);
    cache.slots[cache.next] = {jd_tt, generation, angles.dpsi, angles.deps};
    cache.next = (cache.next + 1) % cache.slots.size();
    return angles;
}

}  // namespace tavrin::native
