#pragma once

#include <vector>

namespace tavrin::native::lola {

// A point of the sky plane (km): x toward east, y toward north.
struct Point2D {
    double x = 0.0;
    double y = 0.0;
};

// Convex hull by Andrew's monotone chain: counter-clockwise from the
// lexicographically smallest point, without collinear or repeated points.
// Fewer than two points come back as given; all-collinear input gives its two
// end points. Throws std::invalid_argument for a non-finite coordinate, which
// would leave the sort without an order.
std::vector<Point2D> convex_hull_2d(const std::vector<Point2D>& points);

// The farthest crossing of the ray from the origin at the position angle
// (degrees from north through east) with the closed polygon `hull`, or the
// fallback when the polygon is empty or the ray misses it. Throws
// std::invalid_argument for a non-finite angle or vertex, where a miss could
// not be told from a failure.
double ray_hull_intersection(const std::vector<Point2D>& hull, double position_angle_deg,
                             double fallback_radius_km);

}  // namespace tavrin::native::lola
