/*
 * Opens a binary PCK kernel and checks that it holds only type-2 segments against frame 1. It
 * answers coverage, angle and rotation queries by frame class ID. Segment descriptors are read
 * once, at open. Chebyshev payloads are read from the kept stream on first use, under the mutex,
 * and cached as evaluators keyed by address range. After close(), coverage still answers, but
 * angle queries throw.
 */
#include "kernels/pck_kernel_handle.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "kernels/binary_file.hpp"
#include "kernels/daf_catalog.hpp"

namespace tavrin::native {

namespace {

constexpr double kJ2000 = 2451545.0;
constexpr double kSecondsPerDay = 86400.0;

// Converts TDB seconds past J2000 to a Julian date, so 86400 seconds gives 2451546.0.
double et_to_jd(double seconds) { return seconds / kSecondsPerDay + kJ2000; }

std::uint64_t address_key(const PckSegment& segment) {
    // start_i fills the high 32 bits and end_i the low 32, so (1025, 2048) becomes 1025 * 2^32 +
    // 2048. The uint32 casts stop a negative value from sign-extending into the other half.
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(segment.start_i)) << 32) |
           static_cast<std::uint32_t>(segment.end_i);
}

}  // namespace

std::shared_ptr<NativePckKernelHandle> NativePckKernelHandle::open(const std::string& path) {
    // A throw anywhere below destroys this local stream, which closes the file.
    std::ifstream stream = open_binary_file(path, "unable to open DAF file");
    const DafCatalog catalog = read_daf_catalog(stream);
    if (catalog.locidw != "DAF/PCK" || catalog.nd != 2 || catalog.ni != 5) {
        throw std::runtime_error("PCK catalog requires a DAF/PCK ND=2 NI=5 kernel");
    }
    std::vector<PckSegment> segments;
    segments.reserve(catalog.summaries.size());
    for (const DafSummary& summary : catalog.summaries) {
        segments.push_back(pck_segment_from_summary(summary));
    }
    if (segments.empty()) {
        throw std::runtime_error("PCK kernel contains no segments");
    }
    for (const PckSegment& segment : segments) {
        if (segment.data_type != 2) {
            throw std::runtime_error("only PCK type 2 segments are supported");
        }
        if (segment.frame != 1) {
            throw std::runtime_error("PCK segment inertial frame must be J2000 (frame 1)");
        }
    }
    PckCatalogHeader header{catalog.locidw, catalog.locfmt, catalog.nd, catalog.ni, catalog.little_endian};
    return std::shared_ptr<NativePckKernelHandle>(
        new NativePckKernelHandle(path, std::move(stream), std::move(header), std::move(segments)));
}

NativePckKernelHandle::NativePckKernelHandle(std::string path, std::ifstream stream, PckCatalogHeader catalog,
                                             std::vector<PckSegment> segments)
    : path_(std::move(path)),
      stream_(std::move(stream)),
      catalog_(std::move(catalog)),
      segments_(std::move(segments)) {}

std::pair<double, double> NativePckKernelHandle::coverage(std::int64_t frame_class_id) const {
    bool found = false;
    double start = 0.0;
    double end = 0.0;
    for (const PckSegment& segment : segments_) {
        if (segment.frame_class_id != frame_class_id) {
            continue;
        }
        // The first match seeds both bounds. Segments of [0, 100] and [50, 200] seconds give JD
        // 2451545.0 and 2451545.0 + 200 / 86400.
        start = found ? std::min(start, segment.start_et) : segment.start_et;
        end = found ? std::max(end, segment.end_et) : segment.end_et;
        found = true;
    }
    if (!found) {
        throw std::invalid_argument("PCK frame class ID is not present in the kernel");
    }
    return {et_to_jd(start), et_to_jd(end)};
}

std::shared_ptr<SpkSegmentEvaluator> NativePckKernelHandle::segment_evaluator(const PckSegment& segment) {
    // The lock also covers the payload read, because stream_ has a single file position that
    // concurrent reads would move.
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) {
        throw std::runtime_error("native PCK kernel handle is closed");
    }
    const std::uint64_t key = address_key(segment);
    // Segments with the same address pair share one evaluator.
    if (const auto hit = cache_.find(key); hit != cache_.end()) {
        return hit->second;
    }
    // PCK type 2 shares the SPK type-2 record layout: three series per record.
    SpkChebyshevPayload payload = read_spk_chebyshev_payload(stream_, segment.start_i, segment.end_i,
                                                             catalog_.little_endian, 2, CoefficientOrder::ascending);
    auto evaluator = SpkSegmentEvaluator::from_chebyshev(2, et_to_jd(segment.start_et), et_to_jd(segment.end_et),
                                                         std::move(payload), CoefficientOrder::ascending);
    cache_.emplace(key, evaluator);
    return evaluator;
}

std::array<double, 3> NativePckKernelHandle::euler_angles(double jd_tdb, std::int64_t frame_class_id) {
    if (!std::isfinite(jd_tdb)) {
        throw std::invalid_argument("PCK evaluation epoch must be finite JD TDB");
    }
    const double t = (jd_tdb - kJ2000) * kSecondsPerDay;
    // Later segments take precedence over earlier ones.
    const auto match = std::find_if(segments_.rbegin(), segments_.rend(), [&](const PckSegment& segment) {
        return segment.frame_class_id == frame_class_id && segment.start_et <= t && t <= segment.end_et;
    });
    if (match == segments_.rend()) {
        throw std::out_of_range("PCK epoch is outside descriptor coverage");
    }
    const std::shared_ptr<SpkSegmentEvaluator> evaluator = segment_evaluator(*match);
    // The three components the evaluator returns are read as a1, a2, a3.
    const Vec3 angles = evaluator->position(jd_tdb, 0.0);
    if (!std::isfinite(angles.x) || !std::isfinite(angles.y) || !std::isfinite(angles.z)) {
        throw std::runtime_error("PCK type 2 evaluation produced non-finite Euler angles");
    }
    return {angles.x, angles.y, angles.z};
}

Mat3 NativePckKernelHandle::rotation_matrix(double jd_tdb, std::int64_t frame_class_id) {
    const auto [a1, a2, a3] = euler_angles(jd_tdb, frame_class_id);
    return Mat3::rot_z(a3) * Mat3::rot_x(a2) * Mat3::rot_z(a1);
}

void NativePckKernelHandle::close() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) {
        return;
    }
    // Evaluators already handed out stay alive through their shared_ptr. After close,
    // segment_evaluator throws even for segments that were cached.
    cache_.clear();
    stream_.close();
    closed_ = true;
}

std::size_t NativePckKernelHandle::segment_cache_size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return cache_.size();
}

}  // namespace tavrin::native
