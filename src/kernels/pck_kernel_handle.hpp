#pragma once

#include <array>
#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/mat3.hpp"
#include "evaluators/spk_segment_evaluator.hpp"
#include "kernels/pck_segment.hpp"

namespace tavrin::native {

// The body-fixed frame every frame argument defaults to.
inline constexpr std::int64_t kDefaultPckFrameClassId = 31008;

// The header values of a PCK file kept by its handle.
struct PckCatalogHeader {
    std::string locidw;
    std::string locfmt;
    std::uint32_t nd = 0;
    std::uint32_t ni = 0;
    bool little_endian = true;
};

// An open binary PCK kernel of type-2 segments: three Euler angles (radians)
// per body-fixed frame, each a Chebyshev series in TDB.
//
// The segment list is validated and fixed at open time. Segment evaluators are
// built on first use from the open stream and kept, one per address pair, in
// a cache without limit. The mutex guards the stream, the closed flag and the
// cache; evaluation runs outside it, and an evaluator handed out keeps working
// after close. The file closes at close() or when the handle is destroyed.
class NativePckKernelHandle {
public:
    // Opens a binary PCK kernel and validates its catalogue and every
    // segment; the file is closed again on any failure.
    static std::shared_ptr<NativePckKernelHandle> open(const std::string& path);

    NativePckKernelHandle(const NativePckKernelHandle&) = delete;
    NativePckKernelHandle& operator=(const NativePckKernelHandle&) = delete;

    const std::string& path() const { return path_; }
    const PckCatalogHeader& catalog() const { return catalog_; }
    const std::vector<PckSegment>& segments() const { return segments_; }

    // Earliest start and latest end (TDB Julian dates) over the segments of
    // the frame; std::invalid_argument when no segment has that class ID.
    // Reads only the fixed segment list, so it answers after close.
    std::pair<double, double> coverage(std::int64_t frame_class_id) const;

    // The three angles at a TDB Julian date, from the last segment in file
    // order whose frame and coverage match.
    std::array<double, 3> euler_angles(double jd_tdb, std::int64_t frame_class_id);

    // rot_z(a3) * rot_x(a2) * rot_z(a1) of the Euler angles (a1, a2, a3).
    Mat3 rotation_matrix(double jd_tdb, std::int64_t frame_class_id);

    // Empties the cache and closes the file; a repeated call does nothing.
    void close();

    std::size_t segment_cache_size() const;

private:
    NativePckKernelHandle(std::string path, std::ifstream stream, PckCatalogHeader catalog,
                          std::vector<PckSegment> segments);

    std::shared_ptr<SpkSegmentEvaluator> segment_evaluator(const PckSegment& segment);

    std::string path_;
    std::ifstream stream_;
    PckCatalogHeader catalog_;
    std::vector<PckSegment> segments_;
    mutable std::mutex mutex_;
    bool closed_ = false;
    // Keyed by the segment's (start_i, end_i), packed into one integer.
    std::unordered_map<std::uint64_t, std::shared_ptr<SpkSegmentEvaluator>> cache_;
};

}  // namespace tavrin::native
