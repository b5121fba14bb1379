/*
 * Finds the span of azimuths around a shadow-cone row whose generators cross the ellipsoid, using
 * each generator's signed squared half-chord as the test value. HalfChord wraps the row and
 * evaluates that value. lawful_azimuth_interval validates the row and then asks HalfChord for the
 * largest and smallest values. A positive minimum gives a full turn starting at the maximum.
 * Otherwise limb walks down and up from the maximum in one-degree steps until the chord vanishes,
 * and bisects to the limb on each side.
 */
#include "eclipses/lawful_azimuth_interval.hpp"

#include <cmath>
#include <stdexcept>

#include "eclipses/azimuth_root_solver.hpp"

namespace tavrin::native {

namespace {

constexpr double kPi = 3.141592653589793;
// Each bisection halves the one-degree bracket, so 52 of them narrow it by a factor of 2^52.
constexpr int kLimbBisections = 52;

struct Extremum {
    double azimuth;
    double value;
};

// Holds only a reference to the row, so the row must outlive it, as it does inside
// lawful_azimuth_interval.
class HalfChord {
public:
    explicit HalfChord(const ShadowConeRow& row) : row_(row) {}

    double operator()(double azimuth) const { return signed_half_chord_sq(cone_generator(row_, azimuth)); }

    // The largest (or smallest) squared half-chord: the best of 360 one-degree
    // samples refined by golden section over the two neighbouring degrees.
    Extremum extremum(bool largest) const {
        std::size_t best = 0;
        double best_value = 0.0;
        for (std::size_t i = 0; i < 360; ++i) {
            const double h = (*this)(static_cast<double>(i) * kOneDegreeRad);
            if (!std::isfinite(h)) {
                throw std::runtime_error("penumbral azimuth objective must remain finite");
            }
            // The first sample always seeds best_value, so the placeholder 0.0 never wins a
            // comparison, and ties keep the earliest degree.
            if (i == 0 || (largest ? h > best_value : h < best_value)) {
                best = i;
                best_value = h;
            }
        }
        const double k = static_cast<double>(best);
        // The search minimises, so sign = -1 turns the maximum into a minimum. The bracket of k ±
        // 1 degrees may leave [0, 2 pi), for example [-1°, 1°] when k = 0, so both the objective
        // and the result are wrapped.
        const double sign = largest ? -1.0 : 1.0;
        const double at = normalize_azimuth(golden_section_minimum(
            [&](double x) { return sign * (*this)(normalize_azimuth(x)); }, (k - 1.0) * kOneDegreeRad,
            (k + 1.0) * kOneDegreeRad));
        return {at, (*this)(at)};
    }

    // The limb azimuth reached from the longest chord going down (-1) or up
    // (+1): the first one-degree step where the chord vanishes, bisected, and
    // unwrapped to lie on that side of the maximum.
    double limb(double top, double direction) const {
        double t = top;
        bool found = false;
        for (int i = 1; i <= 360; ++i) {
            // t stays unwrapped, so the bracket handed to bisect_limb is contiguous even when it
            // crosses zero azimuth.
            t = top + i * direction * kOneDegreeRad;
            if ((*this)(normalize_azimuth(t)) <= 0.0) {
                found = true;
                break;
            }
        }
        if (!found) {
            throw std::runtime_error("partial penumbral cone arc has no limb endpoint");
        }
        const double lo = direction < 0.0 ? t : top;
        const double hi = direction < 0.0 ? top : t;
        const double root = bisect_limb(lo, hi);
        // Unwraps the root relative to top onto the chosen side. For example, with top = 0.1 and a
        // downward root reported as 6.2: normalize(6.1 + pi) - pi ≈ -0.183, so the limb is top + r
        // ≈ -0.083, below top.
        double r = normalize_azimuth(root - top + kPi) - kPi;
        if (direction < 0.0 && r > 0.0) {
            r -= kTwoPi;
        }
        if (direction > 0.0 && r < 0.0) {
            r += kTwoPi;
        }
        return top + r;
    }

private:
    // Returns an endpoint at once if its value is exactly zero. Otherwise it needs opposite signs
    // at the ends, and it keeps the half whose ends still differ in sign.
    double bisect_limb(double lo, double hi) const {
        double h_lo = (*this)(normalize_azimuth(lo));
        if (h_lo == 0.0) {
            return normalize_azimuth(lo);
        }
        const double h_hi = (*this)(normalize_azimuth(hi));
        if (h_hi == 0.0) {
            return normalize_azimuth(hi);
        }
        if (h_lo * h_hi > 0.0) {
            throw std::runtime_error("periodic azimuth root requires a sign-changing bracket");
        }
        for (int i = 0; i < kLimbBisections; ++i) {
            const double mid = (lo + hi) / 2.0;
            const double h_mid = (*this)(normalize_azimuth(mid));
            if (h_mid == 0.0) {
                return normalize_azimuth(mid);
            }
            // A product of h_mid and h_lo that is zero or negative puts the root in [lo, mid].
            // Otherwise the root is in [mid, hi], and h_lo moves with lo.
            if (h_mid * h_lo <= 0.0) {
                hi = mid;
            } else {
                lo = mid;
                h_lo = h_mid;
            }
        }
        return normalize_azimuth((lo + hi) / 2.0);
    }

    const ShadowConeRow& row_;
};

}  // namespace

LawfulAzimuthInterval lawful_azimuth_interval(const ShadowConeRow& row) {
    validate_shadow_cone_row(row);
    const HalfChord half_chord(row);
    const Extremum top = half_chord.extremum(true);
    const Extremum bottom = half_chord.extremum(false);
    // When even the best generator has no positive chord, no azimuth crosses the ellipsoid.
    if (top.value <= 0.0) {
        throw std::runtime_error("penumbral cone has no strict WGS-84 intersection");
    }
    // A minimum of zero or more means every generator crosses or touches, so the span is a full
    // turn from the maximum.
    if (bottom.value >= 0.0) {
        return {top.azimuth, top.azimuth + kTwoPi, 1.0};
    }
    const double start = half_chord.limb(top.azimuth, -1.0);
    const double end = half_chord.limb(top.azimuth, 1.0);
    // Each limb must lie strictly on its own side of the maximum, or the arc is refused.
    if (!(start < top.azimuth && top.azimuth < end)) {
        throw std::runtime_error("lawful penumbral arc does not contain its maximum");
    }
    return {start, end, 0.0};
}

}  // namespace tavrin::native
