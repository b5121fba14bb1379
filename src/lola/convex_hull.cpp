#include "lola/convex_hull.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>

#include "core/coordinate_conversions.hpp"

namespace tavrin::native::lola {

namespace {

bool finite(const Point2D& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Positive when o -> a -> b turns counter-clockwise.
double cross(const Point2D& o, const Point2D& a, const Point2D& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Appends p to the chain after dropping every point that would not make a
// strict left turn toward it.
void extend_chain(std::vector<Point2D>& chain, const Point2D& p) {
    while (chain.size() >= 2 && cross(chain[chain.size() - 2], chain.back(), p) <= 0.0) {
        chain.pop_back();
    }
    chain.push_back(p);
}

}  // namespace

std::vector<Point2D> convex_hull_2d(const std::vector<Point2D>& points) {
    if (!std::all_of(points.begin(), points.end(), finite)) {
        throw std::invalid_argument("convex_hull_2d: point coordinates must be finite");
    }
    if (points.size() < 2) {
        return points;
    }
    std::vector<Point2D> sorted = points;
    std::sort(sorted.begin(), sorted.end(),
              [](const Point2D& a, const Point2D& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    sorted.erase(std::unique(sorted.begin(), sorted.end(),
                             [](const Point2D& a, const Point2D& b) { return a.x == b.x && a.y == b.y; }),
                 sorted.end());
    if (sorted.size() < 3) {
        return sorted;
    }
    std::vector<Point2D> lower;
    for (const Point2D& p : sorted) {
        extend_chain(lower, p);
    }
    std::vector<Point2D> upper;
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        extend_chain(upper, *it);
    }
    lower.pop_back();
    upper.pop_back();
    lower.insert(lower.end(), upper.begin(), upper.end());
    return lower;
}

double ray_hull_intersection(const std::vector<Point2D>& hull, double position_angle_deg,
                             double fallback_radius_km) {
    if (!std::isfinite(position_angle_deg)) {
        throw std::invalid_argument("ray_hull_intersection: position angle must be finite");
    }
    if (!std::all_of(hull.begin(), hull.end(), finite)) {
        throw std::invalid_argument("ray_hull_intersection: hull coordinates must be finite");
    }
    if (hull.empty()) {
        return fallback_radius_km;
    }
    const double theta = position_angle_deg * kDegToRad;
    const double sin_t = std::sin(theta);
    const double cos_t = std::cos(theta);
    double best = -1.0;
    for (std::size_t i = 0; i < hull.size(); ++i) {
        const Point2D& a = hull[i];
        const Point2D& b = hull[(i + 1) % hull.size()];
        const double ex = b.x - a.x;
        const double ey = b.y - a.y;
        const double h = ex * cos_t - ey * sin_t;
        if (std::fabs(h) < 1e-12) {
            continue;
        }
        const double t = (a.y * ex - a.x * ey) / h;
        if (t < 0.0) {
            continue;
        }
        const double s = (a.y * sin_t - a.x * cos_t) / h;
        if (s >= 0.0 && s <= 1.0) {
            best = std::max(best, t);
        }
    }
    return best >= 0.0 ? best : fallback_radius_km;
}

}  // namespace tavrin::native::lola
