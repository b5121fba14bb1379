/*
 * Projects a cloud's points onto a sky plane given by an orthonormal basis and corrects each
 * sky-plane radius for a finite observer distance. Both public entry points validate the basis and
 * distance first. They then walk the cloud once, taking east and north by dot product, the radius
 * by hypot and the depth along observer_dir for perspective_equivalent_radius.
 * project_to_sky_plane keeps every point, index-aligned. project_max_radius_per_pa_bin keeps only
 * the point of largest radius per position-angle bin of an unwrapped interval, in a hash map that
 * is then emitted in ascending bin order.
 */
#include "lola/sky_plane_projection.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "lola/position_angle.hpp"

namespace tavrin::native::lola {

namespace {

// Message prefixes, passed down so the shared validators report which entry point failed.
constexpr const char* kProjectName = "project_to_sky_plane";
constexpr const char* kBinMaximaName = "project_max_radius_per_pa_bin";

[[noreturn]] void fail(const char* name, const char* suffix) {
    throw std::invalid_argument(std::string(name) + suffix);
}

[[noreturn]] void fail_domain(const char* name, const char* suffix) {
    throw std::domain_error(std::string(name) + suffix);
}

// Unit length and pairwise orthogonality are both held to 1e-12; each lengths[i] is tested
// together with one pairwise dot product in the same pass.
void validate_sky_basis(const SkyBasis& b, const char* name) {
    if (!finite(b.observer_dir) || !finite(b.sky_east) || !finite(b.sky_north)) {
        fail(name, ": sky-basis vectors must be finite");
    }
    const double lengths[3] = {norm(b.observer_dir), norm(b.sky_east), norm(b.sky_north)};
    if (lengths[0] == 0.0 || lengths[1] == 0.0 || lengths[2] == 0.0) {
        fail(name, ": sky-basis vectors must be nonzero");
    }
    const double dots[3] = {dot(b.observer_dir, b.sky_east), dot(b.observer_dir, b.sky_north),
                            dot(b.sky_east, b.sky_north)};
    for (int i = 0; i < 3; ++i) {
        if (!(std::fabs(lengths[i] - 1.0) <= 1e-12) || !(std::fabs(dots[i]) <= 1e-12)) {
            fail(name, ": sky-basis vectors must be orthonormal");
        }
    }
}

// +infinity stands for an observer at infinite distance.
void validate_observer_distance(double d, const char* name) {
    // The negated form also rejects NaN, while +infinity passes as an observer at infinite
    // distance.
    if (!(d > 0.0)) {
        fail(name, ": observer distance must be positive or infinity");
    }
}

void validate_inputs(const SkyBasis& basis, double observer_distance_km, const char* name) {
    validate_sky_basis(basis, name);
    validate_observer_distance(observer_distance_km, name);
}

// The number of bins of the request, checked as a double before it becomes an
// integer, so that no bin count beyond the limit is ever allocated for.
std::int64_t validated_bin_count(const PaBinRequest& r) {
    const double lower = r.pa_lower_unwrapped_deg;
    const double upper = r.pa_upper_unwrapped_deg;
    const double width = r.bin_width_deg;
    if (!std::isfinite(lower) || !std::isfinite(upper) || !std::isfinite(width)) {
        fail(kBinMaximaName, ": PA bounds and bin width must be finite");
    }
    const double span = upper - lower;
    if (!(span > 0.0 && span <= 360.0)) {
        fail(kBinMaximaName, ": unwrapped PA interval must have width in (0, 360]");
    }
    if (!(width > 0.0 && width <= span)) {
        fail(kBinMaximaName, ": bin width must be positive and no wider than the PA interval");
    }
    // Worked: the interval [-30, 30) with width 2.5 gives q = 24, so 24 bins; width 7 gives q of
    // about 8.571, more than 1e-10 from 8, so it is refused.
    const double q = span / width;
    const double n = std::round(q);
    // The limit is checked on the double, so the cast below is always in range and no oversized
    // count reaches the reserve in the caller.
    if (!std::isfinite(q) || n < 1.0 || std::fabs(q - n) > 1e-10 || n > static_cast<double>(kMaxPaBinCount)) {
        fail(kBinMaximaName, ": PA interval must contain an integer number of bins no greater than 262144");
    }
    return static_cast<std::int64_t>(n);
}

void validate_raw_shell(const PaBinRequest& r) {
    // The bounds must come as a pair; when both are absent, no shell test is made.
    if (r.raw_radius_min_km.has_value() != r.raw_radius_max_km.has_value()) {
        fail(kBinMaximaName, ": raw radial shell requires both minimum and maximum bounds");
    }
    if (!r.raw_radius_min_km) {
        return;
    }
    const double lo = *r.raw_radius_min_km;
    const double hi = *r.raw_radius_max_km;
    if (!std::isfinite(lo) || !std::isfinite(hi) || !(lo >= 0.0) || !(lo <= hi)) {
        fail(kBinMaximaName, ": raw radial shell must be finite, nonnegative, and ordered");
    }
}

// Current best point of a bin: its perspective radius and its index in the source cloud.
struct BinBest {
    double radius_km;
    std::int64_t point_index;
};

}  // namespace

// Returns D r / hypot(D - z, r). With D = 1000, z = 0 and r = 10 this gives 10000 / 1000.05, about
// 9.9995. An infinite D short-circuits to r, the limit of the formula.
double perspective_equivalent_radius(double r, double z, double observer_distance_km, const char* name) {
    if (!std::isfinite(r) || r < 0.0 || !std::isfinite(z)) {
        fail(name, ": projected point coordinates must be finite");
    }
    const double big_d = observer_distance_km;
    if (std::isinf(big_d)) {
        return r;
    }
    // The point must lie strictly in front of the observer, otherwise D - z would be zero or
    // negative.
    if (z >= big_d) {
        fail(name, ": point reaches or passes the observer");
    }
    const double d = big_d - z;
    const double h = std::hypot(d, r);
    const double dr = big_d * r;
    double result;
    // Each intermediate can overflow even when the ratio itself is representable, for example D r
    // when both are near the double maximum.
    if (std::isfinite(d) && std::isfinite(h) && std::isfinite(dr)) {
        result = dr / h;
    } else {
        // Near the top of the double range: the same ratio on terms scaled
        // by the largest of them.
        const double s = std::max({big_d, std::fabs(z), r});
        // When z >= 0, d is already finite and only needs scaling. When z < 0, d itself may have
        // overflowed, so D and -z are scaled separately before they are added.
        const double g = std::hypot(z < 0.0 ? big_d / s - z / s : d / s, r / s);
        result = big_d * ((r / s) / g);
    }
    // A result that is still non-finite is reported as std::domain_error, unlike the input checks
    // above.
    if (!std::isfinite(result)) {
        fail_domain(name, ": perspective-equivalent radius is non-finite");
    }
    return result;
}

SkyPlaneProjection project_to_sky_plane(const LolaPointCloud& cloud, const SkyBasis& basis,
                                        double observer_distance_km) {
    // Validation runs before any allocation. A non-finite point or one at the observer then throws
    // midway, from perspective_equivalent_radius, and the partly filled output is discarded.
    validate_inputs(basis, observer_distance_km, kProjectName);
    const std::size_t n = cloud.size();
    SkyPlaneProjection out;
    out.east_km.resize(n);
    out.north_km.resize(n);
    out.radius_km.resize(n);
    out.pa_deg.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3 p = cloud.point(i);
        const double east = dot(p, basis.sky_east);
        const double north = dot(p, basis.sky_north);
        out.east_km[i] = east;
        out.north_km[i] = north;
        // hypot avoids the overflow that squaring large coordinates would cause.
        const double r = std::hypot(east, north);
        const double z = dot(p, basis.observer_dir);
        out.radius_km[i] = perspective_equivalent_radius(r, z, observer_distance_km, kProjectName);
        // The angle comes from the raw east and north values, so the observer distance does not
        // affect it.
        out.pa_deg[i] = position_angle_deg(east, north);
    }
    return out;
}

SkyPlanePaBinMaxima project_max_radius_per_pa_bin(const LolaPointCloud& cloud, const SkyBasis& basis,
                                                  const PaBinRequest& request) {
    // Checks run as basis and distance, then bin count, then shell, so a request with several
    // faults reports the first in that order.
    validate_inputs(basis, request.observer_distance_km, kBinMaximaName);
    const std::int64_t bin_count = validated_bin_count(request);
    validate_raw_shell(request);

    const double lower = request.pa_lower_unwrapped_deg;
    const double upper = request.pa_upper_unwrapped_deg;
    const double width = request.bin_width_deg;
    const double lower_wrapped = wrap_degrees_360(lower);
    const bool shell = request.raw_radius_min_km.has_value();
    const double shell_min = shell ? *request.raw_radius_min_km : 0.0;
    const double shell_max = shell ? *request.raw_radius_max_km : 0.0;

    SkyPlanePaBinMaxima out;
    out.bin_count = bin_count;
    std::unordered_map<std::int64_t, BinBest> best;
    // There is at most one entry per occupied bin and per point, so the smaller of the two bounds
    // the map size.
    best.reserve(std::min(static_cast<std::size_t>(bin_count), cloud.size()));

    for (std::size_t i = 0; i < cloud.size(); ++i) {
        const Vec3 p = cloud.point(i);
        if (!finite(p)) {
            fail(kBinMaximaName, ": point coordinates must be finite");
        }
        if (shell) {
            // Nested hypot gives the distance from the origin without overflow from squaring. A
            // point outside the shell fails the whole call rather than being skipped.
            const double rho = std::hypot(std::hypot(p.x, p.y), p.z);
            if (!(rho >= shell_min && rho <= shell_max)) {
                fail_domain(kBinMaximaName, ": point lies outside the admitted raw radial shell");
            }
        }
        const double east = dot(p, basis.sky_east);
        const double north = dot(p, basis.sky_north);
        const double r = std::hypot(east, north);
        // Points exactly on the line of sight have no position angle; they are skipped and not
        // counted as admitted.
        if (r == 0.0) {
            continue;
        }
        // Puts the [0, 360) angle on the interval's own scale. Worked: with lower -30 the wrapped
        // lower is 330. Pa 10 gives offset -320, then 40, so unwrapped 10; pa 340 gives offset 10,
        // so unwrapped -20.
        double offset = position_angle_deg(east, north) - lower_wrapped;
        if (offset < 0.0) {
            offset += 360.0;
        }
        const double unwrapped = offset + lower;
        // When the span is below 360, angles past the interval's end fall here and are skipped
        // rather than treated as errors.
        if (!(lower <= unwrapped && unwrapped < upper)) {
            continue;
        }
        const double k_real = std::floor((unwrapped - lower) / width);
        // span / width may exceed bin_count by up to 1e-10, so floor can reach bin_count for an
        // angle just below upper.
        if (!(k_real < static_cast<double>(bin_count))) {
            continue;
        }
        const auto k = static_cast<std::int64_t>(k_real);
        const double radius =
            perspective_equivalent_radius(r, dot(p, basis.observer_dir), request.observer_distance_km, kBinMaximaName);
        // Counted only after the perspective radius succeeds, so it includes every point that
        // entered a bin, not only the winners.
        ++out.admitted_source_point_count;
        const auto [slot, inserted] = best.try_emplace(k, BinBest{radius, static_cast<std::int64_t>(i)});
        // The strict > keeps the earlier point on equal radii.
        if (!inserted && radius > slot->second.radius_km) {
            slot->second = BinBest{radius, static_cast<std::int64_t>(i)};
        }
    }

    out.bin_indices.reserve(best.size());
    for (const auto& entry : best) {
        out.bin_indices.push_back(entry.first);
    }
    // Iteration order of the unordered map is unspecified, so the keys are sorted to give
    // ascending bins.
    std::sort(out.bin_indices.begin(), out.bin_indices.end());
    out.bin_centers_unwrapped_deg.reserve(best.size());
    out.radii_km.reserve(best.size());
    out.point_indices.reserve(best.size());
    for (const std::int64_t k : out.bin_indices) {
        const BinBest& b = best.at(k);
        // Centre of bin k: with lower -30 and width 2.5, bin 0 is centred at -28.75.
        out.bin_centers_unwrapped_deg.push_back((static_cast<double>(k) + 0.5) * width + lower);
        out.radii_km.push_back(b.radius_km);
        out.point_indices.push_back(b.point_index);
    }
    return out;
}

}  // namespace tavrin::native::lola
