// Opens an arbitrary file as a binary PCK kernel handle and uses it as a
// caller would: the coverage of every frame in it, Euler angles and rotation
// matrices at the coverage ends and middle of every segment (so each segment
// evaluator is built and then served from the cache), and the same after
// close.
//
// The handle opens a path, so the input is written to an in-memory file
// (memfd) and opened through /proc/self/fd.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "fuzz_support.hpp"
#include "kernels/pck_kernel_handle.hpp"

using namespace tavrin::native;

namespace {

constexpr std::size_t kMaxSegments = 24;

// The documented failures of an evaluation: a non-finite epoch, an epoch
// outside every segment, payload and evaluator errors, the closed handle.
template <class Call>
void tolerate_documented(Call call) {
    try {
        call();
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
    } catch (const std::runtime_error&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static tavrin::fuzz::MemoryFile file{"tavrin-fuzz-pck"};
    const std::string& path = file.write(data, size);
    tavrin::fuzz::AllocationGuard guard(size);

    std::shared_ptr<NativePckKernelHandle> handle;
    try {
        handle = NativePckKernelHandle::open(path);
    } catch (const std::runtime_error&) {
        return 0;
    }
    if (handle->segments().empty()) {
        tavrin::fuzz::invariant_failed("PCK handle opened without segments");
    }
    for (int pass = 0; pass < 2; ++pass) {
        std::size_t used = 0;
        for (const PckSegment& segment : handle->segments()) {
            if (used++ == kMaxSegments) {
                break;
            }
            if (segment.data_type != 2 || segment.frame != 1 || !(segment.start_et <= segment.end_et)) {
                tavrin::fuzz::invariant_failed("PCK handle kept a segment it should have refused at open");
            }
            tolerate_documented([&] { (void)handle->coverage(segment.frame_class_id); });
            const double start = segment.start_et / 86400.0 + 2451545.0;
            const double end = segment.end_et / 86400.0 + 2451545.0;
            for (const double jd : {start, end, start + (end - start) / 2}) {
                tolerate_documented([&] { (void)handle->euler_angles(jd, segment.frame_class_id); });
                tolerate_documented([&] { (void)handle->rotation_matrix(jd, segment.frame_class_id); });
            }
        }
        if (pass == 0) {
            handle->close();
            if (handle->segment_cache_size() != 0) {
                tavrin::fuzz::invariant_failed("PCK cache not empty after close");
            }
        }
    }
    return 0;
}
