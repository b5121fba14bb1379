// Opens an arbitrary file as an SPK kernel handle and uses it as a caller
// would: every segment of the catalogue is loaded (twice, so the second is a
// cache hit), evaluated at its coverage ends and middle, evicted again by a
// cache of two entries, and asked for after close. The same segments are
// also loaded straight from the path, without a handle.
//
// The handle opens a path, so the input is written to an in-memory file
// (memfd) and opened through /proc/self/fd.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "fuzz_support.hpp"
#include "kernels/spk_kernel_handle.hpp"
#include "kernels/spk_segment_loading.hpp"

using namespace tavrin::native;

namespace {

constexpr std::size_t kMaxSegments = 24;

void evaluate(const SpkSegmentEvaluator& evaluator) {
    const double start = evaluator.coverage_start();
    const double end = evaluator.coverage_end();
    for (const double jd : {start, end, start + (end - start) / 2}) {
        try {
            Vec3 p;
            Vec3 v;
            evaluator.position_and_velocity(jd, 0.0, p, v);
        } catch (const std::invalid_argument&) {
        }
    }
}

bool expected_failure(const std::exception& error) {
    return dynamic_cast<const std::runtime_error*>(&error) != nullptr ||
           dynamic_cast<const std::invalid_argument*>(&error) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("TAVRIN_NATIVE_SEGMENT_CACHE_MAX", "2", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static tavrin::fuzz::MemoryFile file{"tavrin-fuzz-kernel"};
    const std::string& path = file.write(data, size);
    tavrin::fuzz::AllocationGuard guard(size);

    std::shared_ptr<NativeSpkKernelHandle> handle;
    try {
        handle = NativeSpkKernelHandle::open(path);
    } catch (const std::runtime_error&) {
        return 0;
    }
    const DafCatalog& catalog = handle->catalog();
    std::size_t used = 0;
    for (const DafSummary& summary : catalog.summaries) {
        if (used++ == kMaxSegments) {
            break;
        }
        const SegmentKey key{summary.spk.start_i, summary.spk.end_i, summary.spk.data_type};
        for (int pass = 0; pass < 2; ++pass) {
            try {
                const auto evaluator = handle->load_segment_evaluator(key);
                evaluate(*evaluator);
            } catch (const std::exception& error) {
                if (!expected_failure(error)) {
                    throw;
                }
            }
        }
        if (handle->segment_cache_size() > 2) {
            tavrin::fuzz::invariant_failed("segment cache above its limit");
        }
        try {
            evaluate(*load_spk_segment_evaluator(path, key.start_i, key.end_i, catalog.little_endian, key.data_type));
        } catch (const std::exception& error) {
            if (!expected_failure(error)) {
                throw;
            }
        }
    }
    handle->close();
    if (handle->segment_cache_size() != 0) {
        tavrin::fuzz::invariant_failed("cache not empty after close");
    }
    if (!catalog.summaries.empty()) {
        const DafSummary& first = catalog.summaries.front();
        try {
            handle->load_segment_evaluator({first.spk.start_i, first.spk.end_i, first.spk.data_type});
            tavrin::fuzz::invariant_failed("a closed handle served a segment");
        } catch (const std::runtime_error&) {
        }
    }
    return 0;
}
