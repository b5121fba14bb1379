#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/mat3.hpp"
#include "evaluators/spk_segment_evaluator.hpp"
#include "kernels/segment_key.hpp"
#include "kernels/spk_kernel_handle.hpp"

namespace tavrin::native {

// Apparent geocentric ecliptic positions of the Sun, Moon and planets from
// one or several SPK kernels (DE441 in two files, an asteroid kernel beside
// DE440): iterated light time, deflection by the Sun, Jupiter and Saturn,
// annual aberration, the caller's rotation to the equator and equinox of
// date and the caller's obliquity. The caller names the segment of every
// route and body, and the kernel it comes from, for the epoch it asks about;
// the object keeps the kernels and a never-evicted cache of the segment
// evaluators it has used.
class NativePlanetaryEvaluator {
public:
    // One segment of one of the evaluator's kernels (0 is the first).
    struct Spec {
        SegmentKey segment;
        std::int64_t kernel = 0;

        friend bool operator==(const Spec&, const Spec&) = default;
    };
    struct SpecHash {
        std::size_t operator()(const Spec& spec) const noexcept {
            const std::size_t h = SegmentKeyHash{}(spec.segment);
            return h ^ (std::hash<std::int64_t>{}(spec.kernel) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
        }
    };

    // The 14 route specs, by role: Sun; Earth-Moon first leg; Earth's and the
    // Moon's second legs; Mercury's two legs; Venus's two legs; Mars,
    // Jupiter, Saturn, Uranus, Neptune, Pluto.
    using RouteSpecs = std::vector<Spec>;
    // Segments whose positions sum to a body's barycentric position, per
    // body, in the caller's order.
    using BodySpecs = std::vector<std::pair<std::string, std::vector<Spec>>>;

    struct Frame {
        double epoch_tdb = 0.0;  // TDB Julian day
        double obliquity_deg = 0.0;
        Mat3 rotation;  // kernel frame to the equator and equinox of date
    };

    struct BodyRecord {
        std::string name;
        double longitude = 0.0;  // degrees in [0, 360)
        double latitude = 0.0;   // degrees
        double distance = 0.0;   // km
        double speed = 0.0;      // longitude speed, degrees per day
        bool retrograde = false;
    };

    // Throws std::runtime_error for a missing handle.
    explicit NativePlanetaryEvaluator(std::shared_ptr<NativeSpkKernelHandle> kernel);
    // Several kernels, indexed by the specs in this order. Throws
    // std::runtime_error for an empty list or a missing handle in it.
    explicit NativePlanetaryEvaluator(std::vector<std::shared_ptr<NativeSpkKernelHandle>> kernels);

    // Both evaluations refuse a spec whose kernel index is not one of the
    // evaluator's kernels with std::invalid_argument naming the index, after
    // the route count check and before any segment is loaded.

    // Longitude speed from the geometric geocentric velocity.
    std::vector<BodyRecord> evaluate_geocentric_ecliptic(const std::vector<std::string>& bodies,
                                                         const RouteSpecs& routes, const BodySpecs& body_specs,
                                                         const Frame& frame);

    // Longitude speed by a central difference of apparent longitudes at the
    // two rate frames, divided by twice `rate_step_days`.
    std::vector<BodyRecord> evaluate_with_speed(const std::vector<std::string>& bodies, const RouteSpecs& routes,
                                                const BodySpecs& body_specs, const Frame& frame,
                                                double rate_step_days, const Frame& rate_minus,
                                                const Frame& rate_plus);

private:
    struct Apparent {
        double longitude = 0.0;
        double latitude = 0.0;
        double distance = 0.0;
        double speed = 0.0;  // geometric, from the geocentric velocity
    };

    std::shared_ptr<SpkSegmentEvaluator> segment(const Spec& spec);
    void check_kernel_indices(const RouteSpecs& routes, const BodySpecs& body_specs) const;
    void prefetch(const RouteSpecs& routes, const BodySpecs& body_specs);
    std::vector<Apparent> apparent(const std::vector<std::string>& bodies, const RouteSpecs& routes,
                                   const BodySpecs& body_specs, const Frame& frame, bool longitude_only);

    std::vector<std::shared_ptr<NativeSpkKernelHandle>> kernels_;
    std::mutex mutex_;
    std::unordered_map<Spec, std::shared_ptr<SpkSegmentEvaluator>, SpecHash> cache_;
};

}  // namespace tavrin::native
