/*
 * Computes primary-direction arcs between the points of a speculum, under a pole (Regiomontanus or
 * Polich-Page pole) or in Placidian mundane proportion. The pole functions feed under_pole_w,
 * whose oblique ascensions, taken under the significator's pole, give under_pole_arc_native its
 * arc. Pair functions return the direct arc and the converse one, with the two points' roles
 * swapped. The matrix functions fill an n by n row-major table of these pairs, and the under-pole
 * one computes each point's pole and own ascension once, up front, and reuses them.
 */
#include "astrology/primary_directions.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "astrology/degree_reduction.hpp"
#include "astrology/parallel_rows.hpp"

namespace tavrin::native {

namespace {

// Arcsines of spherical arguments that may exceed 1 by rounding only.
constexpr double kSphericalSlack = 1.000000000001;

// A finite argument beyond the slack throws std::domain_error. One inside it is clamped to [-1,
// 1], so a value such as 1 + 1e-13 returns exactly 90 instead of NaN.
double spherical_asin_deg(double t, const char* what) {
    if (!std::isfinite(t)) {
        throw std::invalid_argument(std::string(what) + " requires a finite spherical argument");
    }
    if (t < -kSphericalSlack || t > kSphericalSlack) {
        throw std::domain_error(std::string(what) + " has no real spherical solution");
    }
    return std::asin(std::clamp(t, -1.0, 1.0)) * kRadToDeg;
}

// NaN fails every comparison, so a NaN latitude is refused here along with the poles themselves.
bool inside_open_latitude_range(double geo_lat) { return std::isfinite(geo_lat) && geo_lat > -90.0 && geo_lat < 90.0; }

// Matrix of pair(i, j) over every ordered pair of distinct indices.
template <class Pair>
std::vector<ArcPair> pair_matrix(std::size_t n, Pair&& pair) {
    // The diagonal is never filled and keeps {0, 0}.
    std::vector<ArcPair> matrix(n * n, ArcPair{0.0, 0.0});
    // Row i writes only cells i*n + j, which meets for_each_row's one-output-per-iteration rule.
    // Four points or fewer run on the calling thread.
    for_each_row(n, n > 4, [&](std::size_t i) {
        for (std::size_t j = 0; j < n; ++j) {
            if (j != i) {
                matrix[i * n + j] = pair(i, j);
            }
        }
    });
    return matrix;
}

}  // namespace

double campanus_regio_sin_zenith_distance(double dec, double ha, double geo_lat) {
    if (!inside_open_latitude_range(geo_lat)) {
        throw std::invalid_argument("Campanus-Regiomontanus geometry requires geographic latitude in (-90, 90)");
    }
    if (!std::isfinite(dec) || !std::isfinite(ha)) {
        throw std::invalid_argument("Campanus-Regiomontanus geometry requires finite equatorial coordinates");
    }
    const double d_r = dec * kDegToRad;
    const double h_r = ha * kDegToRad;
    const double phi = geo_lat * kDegToRad;
    // The value returned is |s| / hypot(s, c), with s = sin(H) cos(d) and c = cos(phi) cos(d)
    // cos(H) + sin(d) sin(phi). For example, a point on the meridian (H = 0) gives s = 0 and a
    // result of 0.
    const double s = std::sin(h_r) * std::cos(d_r);
    const double c = std::cos(phi) * std::cos(d_r) * std::cos(h_r) + std::sin(d_r) * std::sin(phi);
    const double d = std::hypot(s, c);
    if (d > 1e-15 || std::isnan(d)) {
        return std::fabs(s) / d;
    }
    // Both s and c vanish for a point at a celestial pole seen from the equator. That one case
    // returns 1, and any other near-zero hypot throws.
    if (std::fabs(dec) >= 89.999999999 && std::fabs(geo_lat) <= 1e-9) {
        return 1.0;
    }
    throw std::domain_error("Campanus-Regiomontanus house circle is singular at the horizon axis");
}

double regiomontanus_pole_height(double dec, double ha, double geo_lat) {
    const double z = campanus_regio_sin_zenith_distance(dec, ha, geo_lat);
    // The pole is asin(sin(lat) * z), so z = 1 gives the geographic latitude and z = 0 gives a
    // pole of 0.
    return spherical_asin_deg(std::sin(geo_lat * kDegToRad) * z, "Campanus-Regiomontanus pole");
}

double topocentric_pole_height(double ha, double dsa, double nsa, bool upper, double geo_lat) {
    if (!inside_open_latitude_range(geo_lat)) {
        throw std::invalid_argument("Topocentric pole requires geographic latitude in (-90, 90)");
    }
    if (!std::isfinite(ha)) {
        throw std::invalid_argument("Topocentric pole requires finite equatorial coordinates");
    }
    const double semi_arc = upper ? dsa : nsa;
    // A NaN semi-arc fails this comparison, so it is not refused here.
    if (semi_arc <= 1e-9) {
        throw std::domain_error("Topocentric pole requires a non-zero semi-arc");
    }
    // Above the horizon the distance is measured from the upper meridian, below it from the lower
    // one (180 - |ha|). The pole therefore grows from 0 on the meridian to the full latitude on
    // the horizon: for ha = dsa = 100 the ratio is 1 and the pole equals the latitude.
    const double distance = upper ? std::fabs(ha) : 180.0 - std::fabs(ha);
    return std::atan(std::tan(geo_lat * kDegToRad) * distance / semi_arc) * kRadToDeg;
}

double under_pole_w(double ra, double dec, double pole_deg, bool is_eastern) {
    if (!std::isfinite(ra) || !std::isfinite(dec) || !std::isfinite(pole_deg)) {
        throw std::invalid_argument("Oblique ascension under pole requires finite coordinates");
    }
    // q is the ascensional difference under the pole, asin(tan(dec) tan(pole)). An eastern point
    // subtracts it to get its oblique ascension, a western one adds it to get its descension; a
    // pole of 0 gives q = 0 and w = ra.
    const double q =
        spherical_asin_deg(std::tan(dec * kDegToRad) * std::tan(pole_deg * kDegToRad), "Oblique ascension under pole");
    return is_eastern ? reduce_to_360(ra - q) : reduce_to_360(ra + q);
}

double under_pole_arc_native(double sig_ra, double sig_dec, bool sig_is_eastern, double prom_ra, double prom_dec,
                             double pole_deg) {
    const double w_sig = under_pole_w(sig_ra, sig_dec, pole_deg, sig_is_eastern);
    // The promissor is also placed under the significator's pole and on the significator's side,
    // not its own.
    const double w_prom = under_pole_w(prom_ra, prom_dec, pole_deg, sig_is_eastern);
    // For example, w_sig = 100 and w_prom = 90 give reduce_to_360(-10) = 350.
    return reduce_to_360(w_prom - w_sig);
}

double regiomontanus_under_pole_arc(double sig_ra, double sig_dec, double sig_ha, bool sig_is_eastern,
                                    double prom_ra, double prom_dec, double geo_lat) {
    const double pole = regiomontanus_pole_height(sig_dec, sig_ha, geo_lat);
    return under_pole_arc_native(sig_ra, sig_dec, sig_is_eastern, prom_ra, prom_dec, pole);
}

double topocentric_under_pole_arc(double sig_ra, double sig_dec, double sig_ha, double sig_dsa, double sig_nsa,
                                  bool sig_upper, bool sig_is_eastern, double prom_ra, double prom_dec,
                                  double geo_lat) {
    const double pole = topocentric_pole_height(sig_ha, sig_dsa, sig_nsa, sig_upper, geo_lat);
    return under_pole_arc_native(sig_ra, sig_dec, sig_is_eastern, prom_ra, prom_dec, pole);
}

SelectionCode under_pole_method_code(const std::string& method) {
    if (method.empty()) {
        throw std::invalid_argument("Primary direction method code cannot be empty");
    }
    return SelectionCode(method);
}

ArcPair under_pole_pair_arcs(const SpeculumPoint& sig, const SpeculumPoint& prom, double geo_lat,
                             const SelectionCode& method) {
    // The codes C, M and R all use the Regiomontanus pole. In each pair the second arc swaps the
    // roles, so it is taken under the promissor's pole.
    switch (method.key()) {
        case 'C':
        case 'M':
        case 'R':
            return {regiomontanus_under_pole_arc(sig.ra, sig.dec, sig.ha, sig.is_eastern, prom.ra, prom.dec, geo_lat),
                    regiomontanus_under_pole_arc(prom.ra, prom.dec, prom.ha, prom.is_eastern, sig.ra, sig.dec,
                                                 geo_lat)};
        case 'T':
            return {topocentric_under_pole_arc(sig.ra, sig.dec, sig.ha, sig.dsa, sig.nsa, sig.upper, sig.is_eastern,
                                               prom.ra, prom.dec, geo_lat),
                    topocentric_under_pole_arc(prom.ra, prom.dec, prom.ha, prom.dsa, prom.nsa, prom.upper,
                                               prom.is_eastern, sig.ra, sig.dec, geo_lat)};
        default:
            throw std::invalid_argument("Unknown under-pole method code: " + method.character());
    }
}

double placidian_required_ha(double f, double dsa, double nsa) {
    if (std::fabs(f) <= 1.0) {
        return f * dsa;
    }
    if (f > 1.0) {
        return dsa + (f - 1.0) * nsa;
    }
    return -dsa - (-f - 1.0) * nsa;
}

double placidian_mundane_arc(double sig_f, double prom_ha, double prom_dsa, double prom_nsa) {
    return reduce_to_360(placidian_required_ha(sig_f, prom_dsa, prom_nsa) - prom_ha);
}

char placidian_converse_code(const std::string& converse_mode) {
    // An empty mode is read as 'T', and only the first character of the mode counts.
    return converse_mode.empty() ? 'T' : converse_mode.front();
}

ArcPair placidian_pair_arcs(const SpeculumPoint& sig, const SpeculumPoint& prom, char converse_mode) {
    const double direct = placidian_mundane_arc(sig.f, prom.ha, prom.dsa, prom.nsa);
    // In mode N the converse is the direct arc mirrored, so a direct arc of 30 gives 330 and a
    // direct arc of 0 gives 0. Any other mode computes the converse with the roles swapped.
    if (converse_mode == 'N' || converse_mode == 'n') {
        return {direct, reduce_to_360(360.0 - direct)};
    }
    return {direct, placidian_mundane_arc(prom.f, sig.ha, sig.dsa, sig.nsa)};
}

std::vector<ArcPair> under_pole_arcs_matrix(const std::vector<SpeculumPoint>& points, double geo_lat,
                                            const SelectionCode& method) {
    const std::size_t n = points.size();
    const char key = method.key();
    const bool regiomontanus = key == 'C' || key == 'M' || key == 'R';
    // With fewer than two points the pair function is never called, so an unknown code is not
    // refused here. With two or more points, the first pair throws for an unknown code.
    if (n < 2 || (!regiomontanus && key != 'T')) {
        return pair_matrix(n, [&points, geo_lat, &method](std::size_t i, std::size_t j) {
            return under_pole_pair_arcs(points[i], points[j], geo_lat, method);
        });
    }
    // A point's pole and its own oblique ascension under it serve its whole
    // row and column, so each is computed once. A failure is kept and raised
    // where the pair computation would raise it: as the pole or own ascension
    // of the significator, before its promissor's ascension, in the direct arc
    // and then in the converse.
    struct OwnPole {
        double pole = 0.0;
        double w = 0.0;
        std::exception_ptr error;
    };
    std::vector<OwnPole> own(n);
    // This loop runs serially before the parallel matrix. A failure is stored rather than thrown,
    // so it surfaces only from the pairs that need that point.
    for (std::size_t k = 0; k < n; ++k) {
        const SpeculumPoint& p = points[k];
        try {
            own[k].pole = regiomontanus ? regiomontanus_pole_height(p.dec, p.ha, geo_lat)
                                        : topocentric_pole_height(p.ha, p.dsa, p.nsa, p.upper, geo_lat);
            own[k].w = under_pole_w(p.ra, p.dec, own[k].pole, p.is_eastern);
        } catch (...) {
            own[k].error = std::current_exception();
        }
    }
    // The arc of `sig` to `prom` under the pole of `sig`, as under_pole_arc_native.
    const auto arc = [&points, &own](std::size_t sig, std::size_t prom) {
        // The stored error is rethrown before the promissor's ascension is computed, which
        // reproduces the order of under_pole_arc_native (pole, own ascension, then promissor).
        if (own[sig].error) {
            std::rethrow_exception(own[sig].error);
        }
        const double w_prom = under_pole_w(points[prom].ra, points[prom].dec, own[sig].pole, points[sig].is_eastern);
        return reduce_to_360(w_prom - own[sig].w);
    };
    // The elements of a braced list are evaluated left to right, so the direct arc fails before
    // the converse one, as in under_pole_pair_arcs.
    return pair_matrix(n, [&arc](std::size_t i, std::size_t j) { return ArcPair{arc(i, j), arc(j, i)}; });
}

std::vector<ArcPair> placidian_arcs_matrix(const std::vector<SpeculumPoint>& points, char converse_mode) {
    return pair_matrix(points.size(), [&points, converse_mode](std::size_t i, std::size_t j) {
        return placidian_pair_arcs(points[i], points[j], converse_mode);
    });
}

}  // namespace tavrin::native
