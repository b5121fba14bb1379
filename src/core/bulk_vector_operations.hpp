#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "core/vec3.hpp"

namespace tavrin::native {

// Loops over coordinate columns: a set of 3-vectors held as three columns of
// equal length. Each function throws std::invalid_argument with "LOLA:
// Coordinate vectors must have the same size" when its input columns differ
// in length, before any work; the outputs are sized once, up front.

struct Columns {
    std::vector<double> x;
    std::vector<double> y;
    std::vector<double> z;
};

// Throws unless the three columns have the same length.
void require_same_size(std::size_t a, std::size_t b, std::size_t c);

// Unit vectors; a vector shorter than 1e-15 becomes (0, 0, 0).
Columns normalize_vectors_bulk(std::span<const double> x, std::span<const double> y,
                               std::span<const double> z);

std::vector<double> dot_product_bulk(std::span<const double> x, std::span<const double> y,
                                     std::span<const double> z, const Vec3& reference);

// v x reference for every vector v.
Columns cross_product_bulk(std::span<const double> x, std::span<const double> y, std::span<const double> z,
                           const Vec3& reference);

// v - (v . n) n with the normal used as given (not normalised).
Columns project_onto_plane_bulk(std::span<const double> x, std::span<const double> y,
                                std::span<const double> z, const Vec3& plane_normal);

// Columns (lon_deg in (-180, 180], lat_deg, radius); a vector shorter than
// 1e-15 has longitude and latitude 0.
Columns cartesian_to_spherical_bulk(std::span<const double> x, std::span<const double> y,
                                    std::span<const double> z);

// Columns (x, y, z) from longitude, latitude (degrees) and radius.
Columns spherical_to_cartesian_bulk(std::span<const double> lon_deg, std::span<const double> lat_deg,
                                    std::span<const double> radius_km);

// Longitudes reduced into [-180, 180).
std::vector<double> normalize_longitude_bulk(std::span<const double> lon_deg);

}  // namespace tavrin::native
