/*
 * Runs per-element loops over 3-vectors stored as three columns. Each public function checks its
 * input columns with require_same_size, allocates its outputs through sized_columns, then fills
 * element i from input element i alone, so no state is shared between elements or calls. Angle
 * conversions use the degree factors from coordinate_conversions.hpp.
 */
#include "core/bulk_vector_operations.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/coordinate_conversions.hpp"

namespace tavrin::native {

namespace {

// Output columns start zero-filled at their final length, so the loops write by index and never
// resize.
Columns sized_columns(std::size_t n) {
    return Columns{std::vector<double>(n), std::vector<double>(n), std::vector<double>(n)};
}

}  // namespace

void require_same_size(std::size_t a, std::size_t b, std::size_t c) {
    // Only the lengths are compared; three empty columns pass, and every function then returns
    // empty output.
    if (a != b || a != c) {
        throw std::invalid_argument("LOLA: Coordinate vectors must have the same size");
    }
}

Columns normalize_vectors_bulk(std::span<const double> x, std::span<const double> y,
                               std::span<const double> z) {
    require_same_size(x.size(), y.size(), z.size());
    Columns out = sized_columns(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double r = std::sqrt(x[i] * x[i] + y[i] * y[i] + z[i] * z[i]);
        // The 1e-15 cut keeps the division from producing infinities or NaN; e.g. (3, 4, 0) has r
        // = 5 and becomes (0.6, 0.8, 0).
        if (r < 1e-15) {
            out.x[i] = out.y[i] = out.z[i] = 0.0;
        } else {
            out.x[i] = x[i] / r;
            out.y[i] = y[i] / r;
            out.z[i] = z[i] / r;
        }
    }
    return out;
}

std::vector<double> dot_product_bulk(std::span<const double> x, std::span<const double> y,
                                     std::span<const double> z, const Vec3& reference) {
    require_same_size(x.size(), y.size(), z.size());
    std::vector<double> out(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        out[i] = x[i] * reference.x + y[i] * reference.y + z[i] * reference.z;
    }
    return out;
}

Columns cross_product_bulk(std::span<const double> x, std::span<const double> y, std::span<const double> z,
                           const Vec3& reference) {
    require_same_size(x.size(), y.size(), z.size());
    Columns out = sized_columns(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        // Components follow the determinant expansion of v x reference; e.g. v = (1, 0, 0) with
        // reference (0, 1, 0) gives (0, 0, 1).
        out.x[i] = y[i] * reference.z - z[i] * reference.y;
        out.y[i] = z[i] * reference.x - x[i] * reference.z;
        out.z[i] = x[i] * reference.y - y[i] * reference.x;
    }
    return out;
}

Columns project_onto_plane_bulk(std::span<const double> x, std::span<const double> y,
                                std::span<const double> z, const Vec3& plane_normal) {
    require_same_size(x.size(), y.size(), z.size());
    const Vec3& n = plane_normal;
    Columns out = sized_columns(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        // b is the component along n; for a normal of length k the subtracted part is k squared
        // times the projection on the unit normal.
        const double b = x[i] * n.x + y[i] * n.y + z[i] * n.z;
        out.x[i] = x[i] - b * n.x;
        out.y[i] = y[i] - b * n.y;
        out.z[i] = z[i] - b * n.z;
    }
    return out;
}

Columns cartesian_to_spherical_bulk(std::span<const double> x, std::span<const double> y,
                                    std::span<const double> z) {
    require_same_size(x.size(), y.size(), z.size());
    Columns out = sized_columns(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double r = std::sqrt(x[i] * x[i] + y[i] * y[i] + z[i] * z[i]);
        // The radius goes in the z column and longitude and latitude in x and y, matching the
        // header's (lon, lat, radius) order.
        out.z[i] = r;
        if (r < 1e-15) {
            out.x[i] = out.y[i] = 0.0;
        } else {
            out.x[i] = std::atan2(y[i], x[i]) * kRadToDeg;
            // Clamping z / r keeps asin defined when rounding puts the ratio just past +-1.
            out.y[i] = std::asin(std::clamp(z[i] / r, -1.0, 1.0)) * kRadToDeg;
        }
    }
    return out;
}

Columns spherical_to_cartesian_bulk(std::span<const double> lon_deg, std::span<const double> lat_deg,
                                    std::span<const double> radius_km) {
    require_same_size(lon_deg.size(), lat_deg.size(), radius_km.size());
    Columns out = sized_columns(lon_deg.size());
    for (std::size_t i = 0; i < lon_deg.size(); ++i) {
        const double lon = lon_deg[i] * kDegToRad;
        const double lat = lat_deg[i] * kDegToRad;
        // cos(lat) times the radius is shared by x and y; e.g. lon 90, lat 0, radius 2 gives about
        // (0, 2, 0).
        const double cos_lat_r = std::cos(lat) * radius_km[i];
        out.x[i] = std::cos(lon) * cos_lat_r;
        out.y[i] = std::sin(lon) * cos_lat_r;
        out.z[i] = std::sin(lat) * radius_km[i];
    }
    return out;
}

std::vector<double> normalize_longitude_bulk(std::span<const double> lon_deg) {
    std::vector<double> out(lon_deg.size());
    for (std::size_t i = 0; i < lon_deg.size(); ++i) {
        // Shifting by 180 before fmod and back after maps into [-180, 180); fmod keeps the
        // dividend's sign, so negatives need +360. E.g. 190 gives fmod(370) = 10, then -170; -190
        // gives -10, then 350, then 170.
        double m = std::fmod(lon_deg[i] + 180.0, 360.0);
        if (m < 0.0) {
            m += 360.0;
        }
        out[i] = m - 180.0;
    }
    return out;
}

}  // namespace tavrin::native
