#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace tavrin::native {

// Names one SPK segment of a kernel by its descriptor's array addresses and
// data type, compared exactly.
struct SegmentKey {
    std::int64_t start_i = 0;
    std::int64_t end_i = 0;
    std::int64_t data_type = 0;

    friend bool operator==(const SegmentKey&, const SegmentKey&) = default;
};

struct SegmentKeyHash {
    std::size_t operator()(const SegmentKey& key) const noexcept {
        std::size_t h = std::hash<std::int64_t>{}(key.start_i);
        h ^= std::hash<std::int64_t>{}(key.end_i) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        h ^= std::hash<std::int64_t>{}(key.data_type) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        return h;
    }
};

}  // namespace tavrin::native
