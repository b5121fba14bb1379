#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include "core/bulk_vector_operations.hpp"
#include "core/vec3.hpp"

namespace tavrin::native::lola {

// True when every coordinate of v is finite.
inline bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Longitude in (-180, 180], latitude (degrees) and distance from the origin
// (km) of every point of a cloud, index-aligned with it.
struct SphericalCoords {
    std::vector<double> lon_deg;
    std::vector<double> lat_deg;
    std::vector<double> radius_km;
};

// Surface points of a body (km) as three parallel, contiguous arrays that never
// change after construction, so their addresses can be handed out for
// zero-copy reads. Every filter returns a new cloud with the kept points in
// their original order.
//
// Filters are selections: a point with a non-finite coordinate is never kept,
// whatever the test would say of it. Conversions that answer for every point
// (to_spherical and the sky-plane projections) refuse such points instead.
class LolaPointCloud {
public:
    LolaPointCloud() = default;
    // Throws std::invalid_argument unless the three arrays have the same length.
    LolaPointCloud(std::vector<double> x, std::vector<double> y, std::vector<double> z);

    std::size_t size() const { return columns_.x.size(); }
    const std::vector<double>& x() const { return columns_.x; }
    const std::vector<double>& y() const { return columns_.y; }
    const std::vector<double>& z() const { return columns_.z; }
    Vec3 point(std::size_t i) const { return {columns_.x[i], columns_.y[i], columns_.z[i]}; }

    // Points on the observer's side: p . observer > 0.
    LolaPointCloud filter_by_visibility(const Vec3& observer) const;
    // Points whose position angle lies within `tolerance_deg` of the target,
    // measured across north where shorter.
    LolaPointCloud filter_by_position_angle(const Vec3& east, const Vec3& north, double target_pa_deg,
                                            double tolerance_deg) const;
    // Points at sky-plane radius >= min_radius_km.
    LolaPointCloud filter_by_radius(const Vec3& east, const Vec3& north, double min_radius_km) const;
    // The three filters at once; points at the sky-plane centre are dropped.
    LolaPointCloud filter_combined(const Vec3& observer, const Vec3& east, const Vec3& north, double target_pa_deg,
                                   double tolerance_deg, double min_radius_km) const;

    // Throws std::invalid_argument for a point with a non-finite coordinate.
    SphericalCoords to_spherical() const;

private:
    template <typename Keep>
    LolaPointCloud select(Keep keep) const;

    Columns columns_;
};

}  // namespace tavrin::native::lola
