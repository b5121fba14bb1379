#include "lola/convex_hull.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <utility>

#include "core/coordinate_conversions.hpp"

namespace tavrin::native::lola {

namespace {

bool finite(const Point2D& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Positive when o -> a -> b turns counter-clockwise.
double cross(const Point2D& o, const Point2D& a, const Point2D& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool lexicographic_less(const Point2D& a, const Point2D& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); }

// The points that are not well inside the octagon of the points extreme
// along x, y, x + y and x - y. Points inside it lie inside the hull and can
// never be its vertices; dropping them before the sort spares much of its work
// on large point sets. The margin, 1e-12 of the squared coordinate scale, sits
// far above the rounding error of the cross products, so every point near the
// hull's boundary is left to the chain. Without a usable margin (all points at
// the origin, or a scale whose square leaves the normal range) nothing is
// dropped.
std::vector<Point2D> without_inner_points(const std::vector<Point2D>& points) {
    // Outward directions in counter-clockwise order, from -x round to -x + y;
    // their extreme points follow one another along the hull.
    constexpr double kDirections[8][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}};
    Point2D extreme[8];
    double reach[8];
    for (int k = 0; k < 8; ++k) {
        extreme[k] = points.front();
        reach[k] = kDirections[k][0] * points.front().x + kDirections[k][1] * points.front().y;
    }
    double scale = 0.0;
    for (const Point2D& p : points) {
        scale = std::max({scale, std::fabs(p.x), std::fabs(p.y)});
        for (int k = 0; k < 8; ++k) {
            const double d = kDirections[k][0] * p.x + kDirections[k][1] * p.y;
            if (d > reach[k]) {
                reach[k] = d;
                extreme[k] = p;
            }
        }
    }
    const double margin = 1e-12 * scale * scale;
    if (!(margin >= DBL_MIN && margin <= DBL_MAX)) {
        return points;
    }
    // Edges between distinct consecutive extremes; repeated extremes (a corner
    // extreme in two directions) contribute no edge.
    std::vector<std::pair<Point2D, Point2D>> edges;
    for (int k = 0; k < 8; ++k) {
        const Point2D& a = extreme[k];
        const Point2D& b = extreme[(k + 1) % 8];
        if (a.x != b.x || a.y != b.y) {
            edges.emplace_back(a, b);
        }
    }
    if (edges.size() < 3) {
        return points;
    }
    std::vector<Point2D> kept;
    kept.reserve(points.size());
    for (const Point2D& p : points) {
        const bool inner = std::all_of(edges.begin(), edges.end(),
                                       [&](const auto& e) { return cross(e.first, e.second, p) > margin; });
        if (!inner) {
            kept.push_back(p);
        }
    }
    return kept;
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
    std::vector<Point2D> sorted = without_inner_points(points);
    std::sort(sorted.begin(), sorted.end(), lexicographic_less);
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
