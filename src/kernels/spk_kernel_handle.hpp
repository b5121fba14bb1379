#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "evaluators/spk_segment_evaluator.hpp"
#include "kernels/daf_catalog.hpp"
#include "kernels/kernel_file.hpp"
#include "kernels/segment_key.hpp"

namespace tavrin::native {

// An SPK file kept open with its catalogue, serving segment evaluators from
// a bounded least-recently-used cache. Opening reads the catalogue only;
// type-2 and type-3 evaluators read their records from the file as their
// evaluations need them, and type-13 evaluators read their payload when they
// are built. The file is shared: evaluators handed out hold it, so they keep
// working after eviction, close and the handle's end, and the file is closed
// when the last of them and the handle are gone. The mutex guards the file
// reference, the closed flag and the cache; evaluation never holds it.
class NativeSpkKernelHandle {
public:
    // Opens the file and reads its catalogue, and requires a DAF/SPK (or
    // legacy NAIF/DAF) file with ND = 2 and NI = 6. The file is closed on
    // failure. The cache limit comes from the environment unless given; a
    // caller that runs beside Python threads reads it while it holds the
    // interpreter lock, since os.environ may change the environment meanwhile.
    static std::shared_ptr<NativeSpkKernelHandle> open(const std::string& path);
    static std::shared_ptr<NativeSpkKernelHandle> open(const std::string& path, std::uint64_t cache_limit);

    NativeSpkKernelHandle(const NativeSpkKernelHandle&) = delete;
    NativeSpkKernelHandle& operator=(const NativeSpkKernelHandle&) = delete;

    const std::string& path() const { return path_; }
    const DafCatalog& catalog() const { return catalog_; }
    std::uint64_t segment_cache_limit() const { return cache_limit_; }

    // The cached evaluator for a segment, built on a miss. A failed build
    // leaves the cache as it was.
    std::shared_ptr<SpkSegmentEvaluator> load_segment_evaluator(const SegmentKey& key);

    // Empties the cache and lets go of the file, which closes unless
    // evaluators handed out still hold it; a second call does nothing.
    void close();
    std::size_t segment_cache_size();

private:
    struct CacheEntry {
        std::shared_ptr<SpkSegmentEvaluator> evaluator;
        std::list<SegmentKey>::iterator recency;
    };

    NativeSpkKernelHandle() = default;
    std::shared_ptr<SpkSegmentEvaluator> build_evaluator(const SegmentKey& key);

    std::string path_;
    std::shared_ptr<const KernelFile> file_;
    DafCatalog catalog_;
    std::mutex mutex_;
    bool closed_ = false;
    std::uint64_t cache_limit_ = 0;
    std::list<SegmentKey> recency_;  // most recently used first
    std::unordered_map<SegmentKey, CacheEntry, SegmentKeyHash> cache_;
};

}  // namespace tavrin::native
