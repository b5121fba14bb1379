#pragma once

#include <cstdint>

namespace tavrin::native {

inline constexpr std::uint64_t kDefaultSegmentCacheLimit = 16;

// The segment-cache limit of a new SPK kernel handle from the text of
// TAVRIN_NATIVE_SEGMENT_CACHE_MAX: an unsigned base-10 number as the standard
// conversion reads it (leading blanks and a sign accepted, so "-1" wraps to
// the largest value; an out-of-range value saturates to it). A null or empty
// text, one without digits or one with anything left over gives the default.
std::uint64_t parse_segment_cache_limit(const char* text);

// The limit from the environment, read anew at every call.
std::uint64_t segment_cache_limit_from_environment();

}  // namespace tavrin::native
