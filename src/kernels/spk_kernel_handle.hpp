#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "evaluators/spk_segment_evaluator.hpp"
#include "kernels/daf_catalog.hpp"
#include "kernels/segment_key.hpp"

namespace tavrin::native {

// An SPK file kept open with its catalogue, serving segment evaluators from
// a bounded least-recently-used cache. The mutex guards the stream, the
// closed flag and the cache; evaluation never holds it. Evaluators handed out
// own their payloads and outlive eviction, close and the handle itself.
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

    // Empties the cache and closes the file; a second call does nothing.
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
    std::ifstream stream_;
    DafCatalog catalog_;
    std::mutex mutex_;
    bool closed_ = false;
    std::uint64_t cache_limit_ = 0;
    std::list<SegmentKey> recency_;  // most recently used first
    std::unordered_map<SegmentKey, CacheEntry, SegmentKeyHash> cache_;
};

}  // namespace tavrin::native
