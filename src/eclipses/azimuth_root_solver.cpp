/*
 * Finds every root of an objective over an azimuth interval with a fixed amount of work.
 * solve_azimuth_roots samples a grid of cells no wider than one degree, and one RootSearch then
 * gathers candidates in three passes: subdivide splits each cell while it might hold a root,
 * tangency refines interior grid extrema that could reach zero without a sign change, and
 * end_probes samples ever closer to each end. Each bracket found is narrowed by bisect. The passes
 * overlap and report some roots more than once, so thin_azimuth_roots normalises, sorts and merges
 * the collected candidates.
 */
#include "eclipses/azimuth_root_solver.hpp"

#include <algorithm>
#include <stdexcept>

#include "eclipses/penumbral_cone.hpp"

namespace tavrin::native {

namespace {

constexpr double kValueTolerance = 1e-12;
constexpr double kAzimuthTolerance = 1.7453292519943296e-6;  // 0.0001 degree
// A two-degree bracket halved 56 times shrinks to about 5e-19 rad.
constexpr int kBisectionSteps = 56;
// For a one-degree cell the width test stops splitting first, at depth 14, where a piece is about
// 1.07e-6 rad wide.
constexpr int kMaxSubdivisionDepth = 24;
// Halving a one-degree reach 44 times gives a smallest probe offset near 1e-15 rad.
constexpr int kProbeHalvings = 44;

// Bisection of a sign-changing bracket, accepting an end or midpoint whose
// value is within the value tolerance.
double bisect(const ScalarFunction& f, double lo, double hi, double f_lo, double f_hi) {
    if (std::abs(f_lo) <= kValueTolerance) {
        return lo;
    }
    if (std::abs(f_hi) <= kValueTolerance) {
        return hi;
    }
    if (f_lo * f_hi > 0.0) {
        throw std::runtime_error("azimuth root bisection lost its sign bracket");
    }
    for (int i = 0; i < kBisectionSteps; ++i) {
        const double mid = (lo + hi) / 2.0;
        const double f_mid = f(mid);
        if (std::abs(f_mid) <= kValueTolerance) {
            return mid;
        }
        // f_lo is kept paired with lo, so each sign test compares against the current left end;
        // f_hi is not needed after the entry checks.
        if (f_mid * f_lo <= 0.0) {
            hi = mid;
        } else {
            lo = mid;
            f_lo = f_mid;
        }
    }
    // Without a tolerance hit, the result is the midpoint of the last bracket.
    return (lo + hi) / 2.0;
}

// Gathers candidates from every pass into one unsorted vector that may hold duplicates. It keeps f
// by reference, so the function must outlive the search.
class RootSearch {
public:
    explicit RootSearch(const ScalarFunction& f) : f_(f) {}

    // Splits a cell while it may hold a root or a touch of zero (a sign
    // change, a value near zero, a turn, or a dip of the middle towards
    // zero), then records the roots of the settled pieces.
    void subdivide(double lo, double hi, double f_lo, double f_hi, int depth) {
        const double mid = (lo + hi) / 2.0;
        const double f_mid = f_(mid);
        // The test (f_hi - f_mid)(f_mid - f_lo) <= 0 flags a turn, where the two halves move in
        // opposite directions: values 3, 1, 2 give (1)(-2) < 0.
        const bool interesting = f_mid * f_lo < 0.0 || f_mid * f_hi < 0.0 || std::abs(f_lo) <= kValueTolerance ||
                                 std::abs(f_mid) <= kValueTolerance || std::abs(f_hi) <= kValueTolerance ||
                                 (f_hi - f_mid) * (f_mid - f_lo) <= 0.0 ||
                                 std::abs(f_mid) <= 0.8 * std::min(std::abs(f_lo), std::abs(f_hi));
        if (interesting && hi - lo > kAzimuthTolerance && depth < kMaxSubdivisionDepth) {
            subdivide(lo, mid, f_lo, f_mid, depth + 1);
            subdivide(mid, hi, f_mid, f_hi, depth + 1);
            return;
        }
        if (f_mid * f_lo < 0.0) {
            roots_.push_back(bisect(f_, lo, mid, f_lo, f_mid));
        } else if (std::abs(f_lo) <= kValueTolerance) {
            roots_.push_back(lo);
        }
        if (f_mid * f_hi < 0.0) {
            roots_.push_back(bisect(f_, mid, hi, f_mid, f_hi));
        } else if (std::abs(f_mid) <= kValueTolerance) {
            roots_.push_back(mid);
        }
        // A right end near zero is also the next cell's left end, so it can be recorded twice;
        // thinning merges the copies.
        if (std::abs(f_hi) <= kValueTolerance) {
            roots_.push_back(hi);
        }
    }

    // A grid extremum may hide a pair of roots (or a touch) that no cell
    // shows as a sign change: refine the extremum and bisect towards the
    // neighbours on the other side of zero.
    void tangency(double left, double right, double f_left, double f_mid, double f_right) {
        double t;
        double h;
        // A grid maximum counts only if its refined peak reaches zero within tolerance, and a
        // minimum only if its trough does; negating f turns the maximum into a minimum for
        // golden_section_minimum, and the negated tests reject NaN.
        if (f_mid >= f_left && f_mid >= f_right) {
            t = golden_section_minimum([this](double x) { return -f_(x); }, left, right);
            h = f_(t);
            if (!(h >= -kValueTolerance)) {
                return;
            }
        } else if (f_mid <= f_left && f_mid <= f_right) {
            t = golden_section_minimum([this](double x) { return f_(x); }, left, right);
            h = f_(t);
            if (!(h <= kValueTolerance)) {
                return;
            }
        } else {
            return;
        }
        // An h of exactly 0 makes the product 0, and bisect then returns t through its f_hi check.
        if (h * f_left <= 0.0) {
            roots_.push_back(bisect(f_, left, t, f_left, h));
        }
        if (h * f_right <= 0.0) {
            roots_.push_back(bisect(f_, t, right, h, f_right));
        }
    }

    // Probes at offsets 0, M, M/2, ... M/2^44 from an end of the domain find
    // roots lying at or extremely close to it.
    void end_probes(double base, double direction, double half_width) {
        // The reach is at most half the domain, so probes from the two ends never cross the
        // midpoint: a 0.01 rad domain gives a reach of 0.005.
        const double reach = std::min(half_width, kOneDegreeRad);
        std::vector<double> offsets{0.0};
        for (int k = 0; k <= kProbeHalvings; ++k) {
            offsets.push_back(std::ldexp(reach, -k));
        }
        // The halvings are pushed in descending order, so sorting makes consecutive offsets
        // neighbours; unique drops offsets that are equal.
        std::sort(offsets.begin(), offsets.end());
        offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
        std::vector<double> points;
        std::vector<double> values;
        for (const double offset : offsets) {
            points.push_back(base + direction * offset);
            values.push_back(f_(points.back()));
        }
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            std::size_t lo = i;
            std::size_t hi = i + 1;
            // With direction -1 the points descend, so the pair is swapped to give bisect an
            // increasing bracket.
            if (points[hi] < points[lo]) {
                std::swap(lo, hi);
            }
            if (values[lo] * values[hi] < 0.0) {
                roots_.push_back(bisect(f_, points[lo], points[hi], values[lo], values[hi]));
            } else if (std::abs(values[lo]) <= kValueTolerance) {
                roots_.push_back(points[lo]);
            } else if (std::abs(values[hi]) <= kValueTolerance) {
                roots_.push_back(points[hi]);
            }
        }
    }

    std::vector<double>& roots() { return roots_; }

private:
    const ScalarFunction& f_;
    std::vector<double> roots_;
};

}  // namespace

std::vector<double> thin_azimuth_roots(std::vector<double> roots, double tolerance) {
    for (double& r : roots) {
        r = normalize_azimuth(r);
    }
    std::sort(roots.begin(), roots.end());
    std::vector<double> kept;
    for (const double r : roots) {
        // Gaps are measured from the last kept root: with tolerance 1.75e-6, the roots 0, 1e-6 and
        // 2e-6 keep 0 and 2e-6.
        if (!kept.empty() && r - kept.back() <= tolerance) {
            continue;
        }
        kept.push_back(r);
    }
    if (kept.size() >= 2) {
        const double first = kept.front();
        const double last = kept.back();
        // The wrap test merges across 2 pi: a first root of 1e-7 and a last of 2 pi - 1e-7 are
        // 2e-7 apart, so the last one is dropped.
        if (std::min(last - first, first + kTwoPi - last) <= tolerance) {
            kept.pop_back();
        }
    }
    return kept;
}

std::vector<double> solve_azimuth_roots(const ScalarFunction& f, double a, double b) {
    if (!std::isfinite(a) || !std::isfinite(b) || a >= b) {
        throw std::runtime_error("azimuth root domain must be finite and ordered");
    }
    const double width = b - a;
    // The grid has ceil(width / one degree) cells and at least one: a 2.5-degree domain gives 3
    // cells of about 0.833 degrees.
    const auto cells = static_cast<std::size_t>(std::max(std::ceil(width / kOneDegreeRad), 1.0));
    const double step = width / static_cast<double>(cells);
    std::vector<double> grid(cells + 1);
    std::vector<double> values(cells + 1);
    for (std::size_t j = 0; j <= cells; ++j) {
        // Each grid point is a + j·step, not a running sum, so rounding does not build up, though
        // the last point may differ from b by rounding.
        grid[j] = a + static_cast<double>(j) * step;
        values[j] = f(grid[j]);
    }

    RootSearch search(f);
    for (std::size_t j = 0; j < cells; ++j) {
        search.subdivide(grid[j], grid[j + 1], values[j], values[j + 1], 0);
    }
    // Tangency needs a grid point on each side, so it runs only at interior points and does
    // nothing with a single cell.
    for (std::size_t j = 1; j < cells; ++j) {
        search.tangency(grid[j - 1], grid[j + 1], values[j - 1], values[j], values[j + 1]);
    }
    // The end probes find roots at or just inside a and b that the grid and the cell midpoints can
    // miss.
    search.end_probes(a, 1.0, width / 2.0);
    search.end_probes(b, -1.0, width / 2.0);
    return thin_azimuth_roots(std::move(search.roots()), kAzimuthTolerance);
}

}  // namespace tavrin::native
