#pragma once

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
// one SPK kernel: iterated light time, deflection by the Sun, Jupiter and
// Saturn, annual aberration, the caller's rotation to the equator and
// equinox of date and the caller's obliquity. The caller names the segments
// of every body; the object keeps the kernel and a never-evicted cache of the
// segment evaluators it has used.
class NativePlanetaryEvaluator {
public:
    // The 14 route specs, by role: Sun; Earth-Moon first leg; Earth's and the
    // Moon's second legs; Mercury's two legs; Venus's two legs; Mars,
    // Jupiter, Saturn, Uranus, Neptune, Pluto.
    using RouteSpecs = std::vector<SegmentKey>;
    // Segments whose positions sum to a body's barycentric position, per
    // body, in the caller's order.
    using BodySpecs = std::vector<std::pair<std::string, std::vector<SegmentKey>>>;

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

    std::shared_ptr<SpkSegmentEvaluator> segment(const SegmentKey& key);
    void prefetch(const RouteSpecs& routes, const BodySpecs& body_specs);
    std::vector<Apparent> apparent(const std::vector<std::string>& bodies, const RouteSpecs& routes,
                                   const BodySpecs& body_specs, const Frame& frame, bool longitude_only);

    std::shared_ptr<NativeSpkKernelHandle> kernel_;
    std::mutex mutex_;
    std::unordered_map<SegmentKey, std::shared_ptr<SpkSegmentEvaluator>, SegmentKeyHash> cache_;
};

}  // namespace tavrin::native
