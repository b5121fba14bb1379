/*
 * Builds column-stored point clouds that never change and derives filtered copies from them. Every
 * filter goes through the private select template. It walks the points in order and drops any
 * point with a non-finite coordinate before the filter's test is called. It then builds a fresh
 * cloud from the points that pass, so the source is never altered. The sky-plane tests project
 * each point onto the caller's east and north vectors with dot products. to_spherical instead
 * checks every point first and then hands the three columns to the bulk conversion.
 */
#include "lola/point_cloud.hpp"

#include <cmath>
#include <stdexcept>
#include <utility>

#include "lola/position_angle.hpp"

namespace tavrin::native::lola {

namespace {

// Distance from the sky-plane centre of a point with sky coordinates (e, n).
double sky_radius(double e, double n) { return std::sqrt(n * n + e * e); }

}  // namespace

// The length check must hold because point(i) indexes all three arrays with the same i; a mismatch
// throws before columns_ is filled.
LolaPointCloud::LolaPointCloud(std::vector<double> x, std::vector<double> y, std::vector<double> z) {
    if (x.size() != y.size() || x.size() != z.size()) {
        throw std::invalid_argument("LolaPointCloud: coordinate vectors must have the same size");
    }
    columns_.x = std::move(x);
    columns_.y = std::move(y);
    columns_.z = std::move(z);
}

template <typename Keep>
LolaPointCloud LolaPointCloud::select(Keep keep) const {
    std::vector<double> x, y, z;
    x.reserve(size());
    y.reserve(size());
    z.reserve(size());
    for (std::size_t i = 0; i < size(); ++i) {
        const Vec3 p = point(i);
        // finite(p) is tested first and && short-circuits, so no filter's test ever sees a
        // non-finite point.
        if (finite(p) && keep(p)) {
            x.push_back(p.x);
            y.push_back(p.y);
            z.push_back(p.z);
        }
    }
    // A filter that keeps a few points of a large cloud should not keep the
    // source's capacity alive in the result.
    x.shrink_to_fit();
    y.shrink_to_fit();
    z.shrink_to_fit();
    return LolaPointCloud(std::move(x), std::move(y), std::move(z));
}

LolaPointCloud LolaPointCloud::filter_by_visibility(const Vec3& observer) const {
    return select([&](const Vec3& p) { return dot(p, observer) > 0.0; });
}

LolaPointCloud LolaPointCloud::filter_by_position_angle(const Vec3& east, const Vec3& north, double target_pa_deg,
                                                        double tolerance_deg) const {
    // Worked: target 350 and tolerance 20 keep a point at position angle 5, because the distance
    // is taken the short way across north (15 degrees).
    return select([&](const Vec3& p) {
        const double e = dot(p, east);
        const double n = dot(p, north);
        // A point on the line of sight projects to about the sky-plane centre, where atan2 would
        // give angle 0 (north) without any real direction; 1e-15 km is the cut-off.
        if (std::fabs(e) < 1e-15 && std::fabs(n) < 1e-15) {
            return false;
        }
        return position_angle_distance_deg(position_angle_deg(e, n), target_pa_deg) <= tolerance_deg;
    });
}

LolaPointCloud LolaPointCloud::filter_by_radius(const Vec3& east, const Vec3& north, double min_radius_km) const {
    return select([&](const Vec3& p) { return sky_radius(dot(p, east), dot(p, north)) >= min_radius_km; });
}

LolaPointCloud LolaPointCloud::filter_combined(const Vec3& observer, const Vec3& east, const Vec3& north,
                                               double target_pa_deg, double tolerance_deg,
                                               double min_radius_km) const {
    return select([&](const Vec3& p) {
        // The negated comparison also drops the point when the dot product is NaN, as it is with a
        // non-finite observer vector.
        if (!(dot(p, observer) > 0.0)) {
            return false;
        }
        const double e = dot(p, east);
        const double n = dot(p, north);
        const double t = sky_radius(e, n);
        // Same NaN-rejecting form; the 1e-15 floor drops centre points even when min_radius_km is
        // zero or negative.
        if (!(t >= min_radius_km && t >= 1e-15)) {
            return false;
        }
        return position_angle_distance_deg(position_angle_deg(e, n), target_pa_deg) <= tolerance_deg;
    });
}

SphericalCoords LolaPointCloud::to_spherical() const {
    // Every point is checked before any conversion, so one bad point fails the whole call with no
    // partial result.
    for (std::size_t i = 0; i < size(); ++i) {
        if (!finite(point(i))) {
            throw std::invalid_argument("to_spherical: point coordinates must be finite");
        }
    }
    // The returned Columns carry longitude, latitude and radius in their x, y and z fields, which
    // are moved into the named fields in that order.
    Columns c = cartesian_to_spherical_bulk(columns_.x, columns_.y, columns_.z);
    return {std::move(c.x), std::move(c.y), std::move(c.z)};
}

}  // namespace tavrin::native::lola
