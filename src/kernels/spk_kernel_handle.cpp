/*
 * Implements the cached SPK handle. open checks the catalogue, load_segment_evaluator serves
 * evaluators from a map keyed by SegmentKey, and build_evaluator creates one on a miss. Beside the
 * map runs a recency list, and each map entry keeps an iterator into it. A hit can therefore move
 * its key to the front in constant time, and eviction takes keys from the back.
 */
#include "kernels/spk_kernel_handle.hpp"

#include <stdexcept>
#include <utility>

#include "kernels/chebyshev_record_cache.hpp"
#include "kernels/kernel_file_stream.hpp"
#include "kernels/segment_cache_limit.hpp"
#include "kernels/spk_segment_loading.hpp"
#include "kernels/spk_type13_payload.hpp"

namespace tavrin::native {

std::shared_ptr<NativeSpkKernelHandle> NativeSpkKernelHandle::open(const std::string& path) {
    return open(path, segment_cache_limit_from_environment());
}

std::shared_ptr<NativeSpkKernelHandle> NativeSpkKernelHandle::open(const std::string& path,
                                                                   std::uint64_t cache_limit) {
    // Uses new because the constructor is private, which std::make_shared cannot reach.
    std::shared_ptr<NativeSpkKernelHandle> handle(new NativeSpkKernelHandle());
    handle->path_ = path;
    handle->file_ = KernelFile::open(path, "unable to open DAF file");
    handle->cache_limit_ = cache_limit;
    KernelFileStream in(handle->file_);
    handle->catalog_ = read_daf_catalog(in);
    const DafCatalog& c = handle->catalog_;
    if ((c.locidw != "DAF/SPK" && c.locidw != "NAIF/DAF") || c.nd != 2 || c.ni != 6) {
        throw std::runtime_error("native SPK handle requires a DAF/SPK ND=2 NI=6 kernel");
    }
    return handle;
}

std::shared_ptr<SpkSegmentEvaluator> NativeSpkKernelHandle::build_evaluator(const SegmentKey& key) {
    const SegmentCoverage coverage = find_segment_coverage(catalog_, key);
    // Type-13 evaluators take coverage in TDB seconds and read their payload now; Chebyshev ones
    // take Julian dates and a record cache over the shared file.
    if (key.data_type == 13) {
        KernelFileStream in(file_);
        return SpkSegmentEvaluator::from_type13(
            coverage.start_et, coverage.end_et,
            read_spk_type13_payload(in, key.start_i, key.end_i, catalog_.little_endian));
    }
    auto records =
        std::make_unique<ChebyshevRecordCache>(file_, key.start_i, key.end_i, catalog_.little_endian, key.data_type);
    return SpkSegmentEvaluator::from_chebyshev_records(static_cast<std::int32_t>(key.data_type), coverage.start,
                                                       coverage.end, std::move(records));
}

std::shared_ptr<SpkSegmentEvaluator> NativeSpkKernelHandle::load_segment_evaluator(const SegmentKey& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) {
        throw std::runtime_error("native SPK kernel handle is closed");
    }
    if (const auto hit = cache_.find(key); hit != cache_.end()) {
        recency_.splice(recency_.begin(), recency_, hit->second.recency);
        return hit->second.evaluator;
    }
    // Built while the mutex is held, so concurrent misses on one key build it once and later
    // callers hit.
    std::shared_ptr<SpkSegmentEvaluator> evaluator = build_evaluator(key);
    // A limit of 0 turns caching off: every call builds a fresh evaluator.
    if (cache_limit_ == 0) {
        return evaluator;
    }
    recency_.push_front(key);
    // The key is listed first so the entry can store its iterator; if insertion throws, the list
    // entry is removed so list and map stay in step.
    try {
        cache_.emplace(key, CacheEntry{evaluator, recency_.begin()});
    } catch (...) {
        recency_.pop_front();
        throw;
    }
    // Evicts from the least recently used end: with limit 2, A and B cached and C new, the list is
    // C, B, A and A is erased.
    while (cache_.size() > cache_limit_ && !recency_.empty()) {
        cache_.erase(recency_.back());
        recency_.pop_back();
    }
    return evaluator;
}

void NativeSpkKernelHandle::close() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) {
        return;
    }
    cache_.clear();
    recency_.clear();
    // Evaluators still holding the file keep it open.
    file_.reset();
    closed_ = true;
}

std::size_t NativeSpkKernelHandle::segment_cache_size() {
    std::lock_guard<std::mutex> lock(mutex_);
    return cache_.size();
}

}  // namespace tavrin::native
