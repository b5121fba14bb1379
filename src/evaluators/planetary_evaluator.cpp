/*
 * Computes apparent geocentric ecliptic longitude, latitude, distance and longitude speed for
 * named bodies from caller-chosen SPK segments. Each evaluation checks the route count and kernel
 * indices, then loads every named segment into a mutex-guarded cache kept across calls, then runs
 * apparent. apparent builds geometric geocentric states from the routes, iterates light time over
 * the body segments, then deflects, aberrates, rotates by the frame and tilts by the obliquity.
 * evaluate_with_speed runs apparent three times and differences the longitudes of the two rate
 * frames.
 */
#include "evaluators/planetary_evaluator.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "time/aberration.hpp"

namespace tavrin::native {

namespace {

constexpr std::size_t kRouteCount = 14;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr int kMaxLightTimePasses = 3;
constexpr double kLightTimeTolerance = 1e-14;  // days

// A name's position here is the body index used for the barycentric, geocentric and deflector
// arrays, so this order must match the sums built in apparent.
constexpr std::array<const char*, 10> kBodies = {"Sun",     "Moon",   "Mercury", "Venus",   "Mars",
                                                 "Jupiter", "Saturn", "Uranus",  "Neptune", "Pluto"};
enum BodyIndex : std::size_t { kSun = 0, kMoon = 1, kJupiter = 5, kSaturn = 6 };

struct Deflector {
    std::size_t body;
    double schwarzschild_radius_km;
};
// Applied in this order to every body except the Sun and the Moon; a deflector is skipped for the
// body that is itself.
constexpr std::array<Deflector, 3> kDeflectors = {{{kSun, 2.95325008}, {kJupiter, 0.00282}, {kSaturn, 0.000838}}};

struct State {
    Vec3 position;
    Vec3 velocity;
};

State operator+(const State& a, const State& b) { return {a.position + b.position, a.velocity + b.velocity}; }

std::size_t body_index(const std::string& name) {
    for (std::size_t i = 0; i < kBodies.size(); ++i) {
        if (name == kBodies[i]) {
            return i;
        }
    }
    throw std::runtime_error("admitted evaluator received unsupported body: " + name);
}

// Returns the first entry with that name, so a later duplicate entry is never read.
const std::vector<NativePlanetaryEvaluator::Spec>& specs_of(const NativePlanetaryEvaluator::BodySpecs& body_specs,
                                                            const std::string& name) {
    for (const auto& [body, specs] : body_specs) {
        if (body == name) {
            return specs;
        }
    }
    throw std::runtime_error("missing admitted route specs for body: " + name);
}

void check_route_count(const NativePlanetaryEvaluator::RouteSpecs& routes) {
    if (routes.size() != kRouteCount) {
        throw std::runtime_error("admitted planetary evaluator requires 14 public route specs");
    }
}

// Bends the direction u of a body at distance d (km) by the gravity of a
// deflector at geocentric position q.
Vec3 deflect(const Vec3& u, double d, const Vec3& q, double radius) {
    const double q_norm = norm(q);
    const Vec3 body_from_deflector = d * u - q;
    const double separation = norm(body_from_deflector);
    // A deflector at the geocentre, or one that coincides with the body, leaves the direction
    // unchanged rather than dividing by a near-zero length.
    if (q_norm < 1e-10 || separation < 1e-10) {
        return u;
    }
    const Vec3 e = -q / q_norm;
    const Vec3 b = body_from_deflector / separation;
    // The denominator is floored at 1e-8. A body almost straight behind the deflector, where 1 +
    // b·e approaches zero, then cannot make the factor blow up.
    const double f = radius / (std::max(1e-8, 1.0 + dot(b, e)) * q_norm);
    const Vec3 bent = u + f * cross(u, cross(e, b));
    return bent / norm(bent);
}

double reduce_degrees(double degrees) {
    // Rounding can leave exactly 360: degrees = -1e-20 gives -1e-20 + 360, which rounds to 360.0.
    // That case, and any negative remainder, is mapped to 0.
    const double reduced = degrees - 360.0 * std::floor(degrees / 360.0);
    return (reduced >= 360.0 || reduced < 0.0) ? 0.0 : reduced;
}

}  // namespace

NativePlanetaryEvaluator::NativePlanetaryEvaluator(std::shared_ptr<NativeSpkKernelHandle> kernel)
    : NativePlanetaryEvaluator(std::vector<std::shared_ptr<NativeSpkKernelHandle>>{std::move(kernel)}) {}

NativePlanetaryEvaluator::NativePlanetaryEvaluator(std::vector<std::shared_ptr<NativeSpkKernelHandle>> kernels)
    : kernels_(std::move(kernels)) {
    if (kernels_.empty()) {
        throw std::runtime_error("NativePlanetaryEvaluator requires at least one NativeSpkKernelHandle");
    }
    for (const auto& kernel : kernels_) {
        if (!kernel) {
            throw std::runtime_error("NativePlanetaryEvaluator requires a live NativeSpkKernelHandle");
        }
    }
}

std::shared_ptr<SpkSegmentEvaluator> NativePlanetaryEvaluator::segment(const Spec& spec) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (const auto hit = cache_.find(spec); hit != cache_.end()) {
            return hit->second;
        }
    }
    // Loading takes the kernel's own mutex; this one is not held meanwhile.
    std::shared_ptr<SpkSegmentEvaluator> loaded =
        kernels_[static_cast<std::size_t>(spec.kernel)]->load_segment_evaluator(spec.segment);
    std::lock_guard<std::mutex> lock(mutex_);
    // If another thread stored the same spec meanwhile, try_emplace keeps the stored entry and
    // drops this load, so every caller gets one evaluator per spec.
    return cache_.try_emplace(spec, std::move(loaded)).first->second;
}

void NativePlanetaryEvaluator::check_kernel_indices(const RouteSpecs& routes, const BodySpecs& body_specs) const {
    const auto check = [this](const Spec& spec) {
        // The signed index is tested for negativity before the unsigned comparison, so kernel -1
        // is refused rather than wrapping to a huge value.
        if (spec.kernel < 0 || static_cast<std::uint64_t>(spec.kernel) >= kernels_.size()) {
            throw std::invalid_argument("segment spec kernel index " + std::to_string(spec.kernel) +
                                        " is out of range: the evaluator has " + std::to_string(kernels_.size()) +
                                        (kernels_.size() == 1 ? " kernel" : " kernels"));
        }
    };
    for (const Spec& spec : routes) {
        check(spec);
    }
    for (const auto& entry : body_specs) {
        for (const Spec& spec : entry.second) {
            check(spec);
        }
    }
}

// Loading every segment before apparent runs makes load failures surface before any computation.
// The three apparent calls of evaluate_with_speed then only hit the cache.
void NativePlanetaryEvaluator::prefetch(const RouteSpecs& routes, const BodySpecs& body_specs) {
    for (const Spec& spec : routes) {
        segment(spec);
    }
    for (const auto& entry : body_specs) {
        for (const Spec& spec : entry.second) {
            segment(spec);
        }
    }
}

std::vector<NativePlanetaryEvaluator::Apparent> NativePlanetaryEvaluator::apparent(
    const std::vector<std::string>& bodies, const RouteSpecs& routes, const BodySpecs& body_specs,
    const Frame& frame, bool longitude_only) {
    const double epoch = frame.epoch_tdb;

    std::array<State, kRouteCount> route;
    for (std::size_t i = 0; i < kRouteCount; ++i) {
        // Every route is read at the frame epoch with a zero second part. These geometric states
        // feed Earth, the first light-time guesses, the deflector positions and the speed.
        segment(routes[i])->position_and_velocity(epoch, 0.0, route[i].position, route[i].velocity);
    }
    const State earth = route[1] + route[2];
    // Entries follow kBodies. The Moon shares the first leg with Earth, Mercury and Venus each sum
    // their two legs, and the other bodies use one route each.
    const std::array<State, 10> barycentric = {route[0],  route[1] + route[3], route[4] + route[5],
                                               route[6] + route[7], route[8], route[9], route[10], route[11],
                                               route[12], route[13]};
    std::array<State, 10> geocentric;
    for (std::size_t i = 0; i < geocentric.size(); ++i) {
        geocentric[i] = {barycentric[i].position - earth.position, barycentric[i].velocity - earth.velocity};
    }

    const std::size_t n = bodies.size();
    std::vector<std::size_t> index(n);
    std::vector<double> light_time(n);
    for (std::size_t k = 0; k < n; ++k) {
        index[k] = body_index(bodies[k]);
        light_time[k] = norm(geocentric[index[k]].position) / kSpeedOfLightKmPerDay;
    }

    // The body is seen where it was one light time earlier. The retarded
    // epoch is handed over as two parts so the light time keeps its precision
    // next to the Julian day.
    std::vector<Vec3> astrometric(n);
    for (int pass = 0; pass < kMaxLightTimePasses; ++pass) {
        bool converged = true;
        for (std::size_t k = 0; k < n; ++k) {
            Vec3 position;
            // The body's segments are summed at the epoch minus the light time, while Earth's
            // position stays at the epoch of observation.
            for (const Spec& spec : specs_of(body_specs, bodies[k])) {
                position = position + segment(spec)->position(epoch, -light_time[k]);
            }
            astrometric[k] = position - earth.position;
            const double updated = norm(astrometric[k]) / kSpeedOfLightKmPerDay;
            // Any body whose light time still changes by the tolerance or more keeps the loop
            // going. After kMaxLightTimePasses passes, the last estimate is used whether or not it
            // converged.
            if (std::abs(updated - light_time[k]) >= kLightTimeTolerance) {
                converged = false;
            }
            light_time[k] = updated;
        }
        if (converged) {
            break;
        }
    }

    const double cos_e = std::cos(frame.obliquity_deg * kRadiansPerDegree);
    const double sin_e = std::sin(frame.obliquity_deg * kRadiansPerDegree);
    std::vector<Apparent> out(n);
    for (std::size_t k = 0; k < n; ++k) {
        Vec3 a = astrometric[k];
        const double d = norm(a);
        // The Sun and the Moon skip deflection. So does a body at effectively zero distance, where
        // no direction can be formed.
        if (index[k] != kSun && index[k] != kMoon && d >= 1e-10) {
            Vec3 u = a / d;
            for (const Deflector& deflector : kDeflectors) {
                if (deflector.body != index[k]) {
                    u = deflect(u, d, geocentric[deflector.body].position, deflector.schwarzschild_radius_km);
                }
            }
            a = d * u;
        }
        a = apply_aberration_velocity(a, earth.velocity);
        const Vec3 r = frame.rotation * a;
        const double x = r.x;
        const double y = cos_e * r.y + sin_e * r.z;
        const double z = cos_e * r.z - sin_e * r.y;
        out[k].longitude = reduce_degrees(std::atan2(y, x) * kDegreesPerRadian);
        if (longitude_only) {
            continue;
        }
        const double distance = std::sqrt(x * x + y * y + z * z);
        if (distance == 0.0) {
            throw std::runtime_error("native planetary evaluator received a zero-magnitude equatorial vector");
        }
        out[k].distance = distance;
        // The clamp stops rounding from pushing the ratio just past ±1, where asin would return
        // NaN.
        out[k].latitude = std::asin(std::clamp(z / distance, -1.0, 1.0)) * kDegreesPerRadian;

        // Speed uses the geometric geocentric state at the epoch, tilted by the obliquity only.
        // Only the x and y parts in the ecliptic plane are needed.
        const State& g = geocentric[index[k]];
        const double gx = g.position.x;
        const double gy = cos_e * g.position.y + sin_e * g.position.z;
        const double vx = g.velocity.x;
        const double vy = cos_e * g.velocity.y + sin_e * g.velocity.z;
        const double rho2 = gx * gx + gy * gy;
        // (x·vy − y·vx) / rho² is the rate of atan2(y, x) in radians per day. A body within 1e-9
        // km of the ecliptic polar axis gets 0 instead of a division by a vanishing rho².
        out[k].speed = rho2 <= 1e-18 ? 0.0 : (gx * vy - gy * vx) / rho2 * kDegreesPerRadian;
    }
    return out;
}

std::vector<NativePlanetaryEvaluator::BodyRecord> NativePlanetaryEvaluator::evaluate_geocentric_ecliptic(
    const std::vector<std::string>& bodies, const RouteSpecs& routes, const BodySpecs& body_specs,
    const Frame& frame) {
    // Order matters: route count, then kernel indices, then loading, so an invalid spec throws
    // before any segment is read.
    check_route_count(routes);
    check_kernel_indices(routes, body_specs);
    prefetch(routes, body_specs);
    const std::vector<Apparent> at = apparent(bodies, routes, body_specs, frame, false);
    std::vector<BodyRecord> out(bodies.size());
    for (std::size_t k = 0; k < bodies.size(); ++k) {
        out[k] = {bodies[k], at[k].longitude, at[k].latitude, at[k].distance, at[k].speed, at[k].speed < 0.0};
    }
    return out;
}

std::vector<NativePlanetaryEvaluator::BodyRecord> NativePlanetaryEvaluator::evaluate_with_speed(
    const std::vector<std::string>& bodies, const RouteSpecs& routes, const BodySpecs& body_specs,
    const Frame& frame, double rate_step_days, const Frame& rate_minus, const Frame& rate_plus) {
    check_route_count(routes);
    check_kernel_indices(routes, body_specs);
    prefetch(routes, body_specs);
    const std::vector<Apparent> at = apparent(bodies, routes, body_specs, frame, false);
    const std::vector<Apparent> minus = apparent(bodies, routes, body_specs, rate_minus, true);
    const std::vector<Apparent> plus = apparent(bodies, routes, body_specs, rate_plus, true);
    std::vector<BodyRecord> out(bodies.size());
    for (std::size_t k = 0; k < bodies.size(); ++k) {
        // The longitude change folded into [-180, 180), so a crossing of 0
        // is a small step, not a jump of a full turn.
        double delta = std::fmod(plus[k].longitude - minus[k].longitude + 540.0, 360.0);
        if (delta < 0.0) {
            delta += 360.0;
        }
        // Plus 1 and minus 359 give 1 − 359 + 540 = 182, less 180 is +2. Plus 359 and minus 1 give
        // 898 mod 360 = 178, less 180 is −2.
        delta -= 180.0;
        // Dividing by twice rate_step_days treats the rate frames as one step either side of the
        // epoch; a delta of 2 degrees with a step of 0.5 days gives 2 degrees per day.
        const double speed = delta / (2.0 * rate_step_days);
        out[k] = {bodies[k], at[k].longitude, at[k].latitude, at[k].distance, speed, speed < 0.0};
    }
    return out;
}

}  // namespace tavrin::native
