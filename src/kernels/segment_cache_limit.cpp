/*
 * Reads the SPK segment-cache limit from the environment, checking that the whole text was
 * consumed as a number.
 */
#include "kernels/segment_cache_limit.hpp"

#include <cstdlib>

namespace tavrin::native {

std::uint64_t parse_segment_cache_limit(const char* text) {
    if (text == nullptr || *text == '\0') {
        return kDefaultSegmentCacheLimit;
    }
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    // end == text means no digits were read; a non-NUL *end means trailing text, as in "12abc" or
    // "12 ".
    if (end == text || *end != '\0') {
        return kDefaultSegmentCacheLimit;
    }
    return static_cast<std::uint64_t>(value);
}

std::uint64_t segment_cache_limit_from_environment() {
    return parse_segment_cache_limit(std::getenv("TAVRIN_NATIVE_SEGMENT_CACHE_MAX"));
}

}  // namespace tavrin::native
