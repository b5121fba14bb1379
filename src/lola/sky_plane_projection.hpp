#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/vec3.hpp"
#include "lola/point_cloud.hpp"

namespace tavrin::native::lola {

// The sky plane seen from an observer: a unit vector from the body centre
// toward the observer and two unit vectors spanning the plane perpendicular to
// it (east, north), all in the frame of the cloud.
struct SkyBasis {
    Vec3 observer_dir;
    Vec3 sky_east;
    Vec3 sky_north;
};

// Per point of a cloud, index-aligned: sky-plane coordinates (km), the radius
// (perspective-equivalent for a finite observer distance) and the position
// angle in [0, 360).
struct SkyPlaneProjection {
    std::vector<double> east_km;
    std::vector<double> north_km;
    std::vector<double> radius_km;
    std::vector<double> pa_deg;
};

// The farthest point of every occupied position-angle bin, bins ascending.
struct SkyPlanePaBinMaxima {
    std::vector<std::int64_t> bin_indices;
    std::vector<double> bin_centers_unwrapped_deg;
    std::vector<double> radii_km;
    std::vector<std::int64_t> point_indices;
    std::int64_t bin_count = 0;
    std::int64_t admitted_source_point_count = 0;
};

// Bins of width bin_width_deg over the unwrapped position-angle interval
// [pa_lower_unwrapped_deg, pa_upper_unwrapped_deg). With both raw radius
// bounds, every point of the cloud must lie at a distance from the origin
// within them.
struct PaBinRequest {
    double pa_lower_unwrapped_deg = 0.0;
    double pa_upper_unwrapped_deg = 0.0;
    double bin_width_deg = 0.0;
    double observer_distance_km = 0.0;  // +infinity for an observer at infinite distance
    std::optional<double> raw_radius_min_km;
    std::optional<double> raw_radius_max_km;
};

// The largest number of bins an interval may hold.
constexpr std::int64_t kMaxPaBinCount = 262144;

// Radius at which a point at sky-plane radius r and depth z (toward the
// observer) appears to an observer at distance D, scaled to the body's
// distance: D r / hypot(D - z, r). Failure messages begin with `name`.
double perspective_equivalent_radius(double r, double z, double observer_distance_km, const char* name);

// Projects every point. Throws std::invalid_argument (messages prefixed
// "project_to_sky_plane") for an invalid basis or distance, a non-finite
// projection or a point at or behind the observer; std::domain_error for a
// non-finite perspective radius.
SkyPlaneProjection project_to_sky_plane(const LolaPointCloud& cloud, const SkyBasis& basis,
                                        double observer_distance_km);

// One pass over the cloud keeping, per bin, the point of largest radius (the
// earlier point on ties). Messages are prefixed "project_max_radius_per_pa_bin".
SkyPlanePaBinMaxima project_max_radius_per_pa_bin(const LolaPointCloud& cloud, const SkyBasis& basis,
                                                  const PaBinRequest& request);

}  // namespace tavrin::native::lola
