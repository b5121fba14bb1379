#include "astrology/house_cusps.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <stdexcept>
#include <string>

#include "astrology/angles.hpp"
#include "astrology/degree_reduction.hpp"
#include "core/vec3.hpp"

namespace tavrin::native {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

// Sine and cosine of an angle in degrees, each taken once.
struct SinCos {
    double sin;
    double cos;
};

SinCos sin_cos_deg(double degrees) {
    const double r = degrees * kDegToRad;
    return {std::sin(r), std::cos(r)};
}

// The zenith and the east point of the local horizon as unit vectors in
// equatorial axes (x toward right ascension 0, z toward the north pole),
// from the ARMC and the latitude.
struct HorizonFrame {
    Vec3 zenith;
    Vec3 east;
};

HorizonFrame horizon_frame(double armc, double lat) {
    const SinCos a = sin_cos_deg(armc);
    const SinCos phi = sin_cos_deg(lat);
    return {{phi.cos * a.cos, phi.cos * a.sin, phi.sin}, {-a.sin, a.cos, 0.0}};
}

// Ecliptic longitude (degrees, unreduced) of an equatorial direction.
double ecliptic_longitude(const Vec3& v, const SinCos& e) {
    return std::atan2(v.y * e.cos + v.z * e.sin, v.x) * kRadToDeg;
}

// The MC degree for Regiomontanus and Campanus: when it culminates below the
// horizon (polar latitudes), the opposite degree, which culminates above it.
double mc_above_horizon(double mc, const SinCos& e, double lat) {
    const SinCos phi = sin_cos_deg(lat);
    const double dec = std::asin(std::clamp(std::sin(mc * kDegToRad) * e.sin, -1.0, 1.0));
    if (phi.sin * std::sin(dec) + phi.cos * std::cos(dec) < 0.0) {
        return reduce_to_360(mc + 180.0);
    }
    return mc;
}

HouseCusps expand_quadrant_cusps(double asc, double mc, double c2, double c3, double c11, double c12) {
    const double raw[12] = {asc,         c2,          c3,          mc + 180.0, c11 + 180.0, c12 + 180.0,
                            asc + 180.0, c2 + 180.0,  c3 + 180.0,  mc,         c11,         c12};
    HouseCusps out;
    for (std::size_t k = 0; k < 12; ++k) {
        out[k] = reduce_to_360(raw[k]);
    }
    return out;
}

// One end of the line where a house circle cuts the ecliptic, the one on the
// wanted side of the horizon (above for cusps 11 and 12, below for 2 and 3).
// When an end lies within 1e-12 of the horizon, the end inside the quadrant
// arc from `lo` to `hi` is taken, or else the one nearer its midpoint.
double ecliptic_cut_on_side(const Vec3& direction, const SinCos& e, const HorizonFrame& frame, bool upper, double lo,
                            double hi) {
    const Vec3 d = unit(direction);
    const Vec3 opposite = unit(-direction);
    const double lambda1 = reduce_to_360(ecliptic_longitude(d, e));
    const double lambda2 = reduce_to_360(ecliptic_longitude(opposite, e));
    const double s1 = dot(frame.zenith, d);
    const double s2 = dot(frame.zenith, opposite);
    if (upper) {
        if (s1 > 1e-12 && s2 < -1e-12) {
            return lambda1;
        }
        if (s2 > 1e-12 && s1 < -1e-12) {
            return lambda2;
        }
    } else {
        if (s1 < -1e-12 && s2 > 1e-12) {
            return lambda1;
        }
        if (s2 < -1e-12 && s1 > 1e-12) {
            return lambda2;
        }
    }
    const double flipped = reduce_to_360(lambda1 + 180.0);
    const double width = wrap_degrees(hi - lo);
    if (width > wrap_degrees(lambda1 - lo)) {
        return lambda1;
    }
    if (width > wrap_degrees(flipped - lo)) {
        return flipped;
    }
    const double middle = reduce_to_360(lo + width / 2.0);
    return angular_separation_deg(lambda1, middle) <= angular_separation_deg(flipped, middle) ? lambda1 : flipped;
}

// Cusp on the circle of position meeting the equator at right ascension x
// (degrees) with pole height p: its line of intersection with the
// ecliptic is the ecliptic pole crossed with the circle's pole.
double position_circle_cusp(double x, const SinCos& p, const SinCos& e, const HorizonFrame& frame, bool upper,
                            double lo, double hi) {
    const SinCos xr = sin_cos_deg(x);
    const Vec3 d{e.cos * xr.cos * p.cos - e.sin * p.sin, e.cos * xr.sin * p.cos, e.sin * xr.sin * p.cos};
    return ecliptic_cut_on_side(d, e, frame, upper, lo, hi);
}

// Cusp on the Campanus circle through the north and south points whose pole
// is sin(theta) zenith + cos(theta) east.
double campanus_circle_cusp(double theta, const SinCos& e, const HorizonFrame& frame, bool upper, double lo,
                            double hi) {
    const SinCos t = sin_cos_deg(theta);
    const Vec3 m = t.sin * frame.zenith + t.cos * frame.east;
    const Vec3 d{e.cos * m.y + e.sin * m.z, -e.cos * m.x, -e.sin * m.x};
    return ecliptic_cut_on_side(d, e, frame, upper, lo, hi);
}

HouseCusps koch_cusps(double armc, double obliquity, double lat) {
    const double mc = mc_from_armc(armc, obliquity);
    const double asc = asc_from_armc(armc, obliquity, lat);
    const double ic = reduce_to_360(mc + 180.0);
    const HorizonFrame frame = horizon_frame(armc, lat);
    const SinCos e = sin_cos_deg(obliquity);
    const SinCos m = sin_cos_deg(mc);
    // tan(lat) tan(declination of the MC), clamped so that Koch never fails
    // on the semi-arc.
    const double cos_dec = std::hypot(m.cos, e.cos * m.sin);
    const double cos_lat = std::hypot(frame.zenith.x, frame.zenith.y);
    double q = 0.0;
    if (cos_dec > 0.0 && cos_lat > 0.0) {
        q = std::max(std::min(frame.zenith.z * (e.sin * m.sin) / (cos_lat * cos_dec), 1.0), -1.0);
    }
    const double ad = std::asin(q) * kRadToDeg;
    const double dsa = std::acos(-q) * kRadToDeg;
    const SinCos pole = sin_cos_deg(lat);
    const double c2 = position_circle_cusp(armc + 180.0 + ad - 2.0 * dsa / 3.0, pole, e, frame, false, asc, ic);
    const double c3 = position_circle_cusp(armc + 180.0 + ad - dsa / 3.0, pole, e, frame, false, asc, ic);
    const double c11 = position_circle_cusp(armc - ad + dsa / 3.0, pole, e, frame, true, mc, asc);
    const double c12 = position_circle_cusp(armc - ad + 2.0 * dsa / 3.0, pole, e, frame, true, mc, asc);
    return expand_quadrant_cusps(asc, mc, c2, c3, c11, c12);
}

HouseCusps regiomontanus_cusps(double armc, double obliquity, double lat) {
    const SinCos e = sin_cos_deg(obliquity);
    const double mc = mc_above_horizon(mc_from_armc(armc, obliquity), e, lat);
    const double asc = asc_from_armc(armc, obliquity, lat);
    const double ic = reduce_to_360(mc + 180.0);
    const double tan_lat = std::tan(lat * kDegToRad);
    const SinCos p30 = sin_cos_deg(std::atan(std::sin(30.0 * kDegToRad) * tan_lat) * kRadToDeg);
    const SinCos p60 = sin_cos_deg(std::atan(std::sin(60.0 * kDegToRad) * tan_lat) * kRadToDeg);
    const HorizonFrame frame = horizon_frame(armc, lat);
    const double c2 = position_circle_cusp(armc + 120.0, p60, e, frame, false, asc, ic);
    const double c3 = position_circle_cusp(armc + 150.0, p30, e, frame, false, asc, ic);
    const double c11 = position_circle_cusp(armc + 30.0, p30, e, frame, true, mc, asc);
    const double c12 = position_circle_cusp(armc + 60.0, p60, e, frame, true, mc, asc);
    return expand_quadrant_cusps(asc, mc, c2, c3, c11, c12);
}

HouseCusps campanus_cusps(double armc, double obliquity, double lat) {
    const SinCos e = sin_cos_deg(obliquity);
    const double mc = mc_above_horizon(mc_from_armc(armc, obliquity), e, lat);
    const double asc = asc_from_armc(armc, obliquity, lat);
    const double ic = reduce_to_360(mc + 180.0);
    const HorizonFrame frame = horizon_frame(armc, lat);
    const double c2 = campanus_circle_cusp(60.0, e, frame, false, asc, ic);
    const double c3 = campanus_circle_cusp(30.0, e, frame, false, asc, ic);
    const double c11 = campanus_circle_cusp(150.0, e, frame, true, mc, asc);
    const double c12 = campanus_circle_cusp(120.0, e, frame, true, mc, asc);
    return expand_quadrant_cusps(asc, mc, c2, c3, c11, c12);
}

// The Placidus cusp at fraction f of a semi-arc: Newton iteration on the
// ecliptic longitude whose hour angle from the reference meridian is f times
// its own diurnal semi-arc (upper) or runs f of its nocturnal semi-arc from
// the lower meridian (lower).
double placidus_cusp(double a, double e, double phi, double f, double semi_arc, bool upper) {
    const double reference = upper ? a : a + kPi;
    const double start = upper ? a + f * semi_arc : a + kPi - f * semi_arc;
    const double cos_e = std::cos(e);
    const double sin_e = std::sin(e);
    const double tan_phi = std::tan(phi);
    double lambda = std::atan2(std::sin(start), std::cos(start) * cos_e);
    for (int iteration = 0; iteration < 30; ++iteration) {
        const double sin_l = std::sin(lambda);
        const double cos_l = std::cos(lambda);
        const double sin_dec = std::max(std::min(sin_l * sin_e, 1.0), -1.0);
        const double dec = std::asin(sin_dec);
        const double c = -tan_phi * std::tan(dec);
        if (c < -1.0 || c > 1.0) {
            throw std::domain_error("placidus semi-arc event out of domain");
        }
        const double dsa = std::acos(c);
        const double sin_dsa = std::sin(dsa);
        const double cos_dec = std::cos(dec);
        double dsa_slope = 0.0;
        if (std::fabs(sin_dsa) >= 1e-12) {
            dsa_slope = (cos_l * sin_e / cos_dec) * (tan_phi / (cos_dec * cos_dec)) / sin_dsa;
        }
        const double ra = std::atan2(sin_l * cos_e, cos_l);
        double h = ra - reference + kPi;
        h = h - kTwoPi * std::floor(h / kTwoPi);
        h = h + reference;
        h = h - kPi;
        h = h - reference;
        const double g = sin_l * sin_l * (cos_e * cos_e) + cos_l * cos_l;
        const double ra_slope = std::fabs(g) < 1e-15 ? 1.0 : cos_e / g;
        const double jacobian = ra_slope - f * dsa_slope;
        if (std::fabs(jacobian) < 1e-15) {
            break;
        }
        const double residual = upper ? h - f * dsa : h + f * (kPi - dsa);
        const double step = std::clamp(residual / jacobian, -kPi / 3.0, kPi / 3.0);
        lambda = lambda - step;
        if (std::fabs(step) < 1e-12) {
            break;
        }
    }
    return wrap_degrees(lambda * kRadToDeg);
}

// Diurnal semi-arc of the ascendant (radians): the arc of right ascension
// between it and the upper meridian, at most a half turn; its nocturnal
// complement is pi minus it. The ascendant lies on the horizon, so the arc
// exists at every latitude.
double ascendant_semi_arc(double armc, double obliquity, double asc) {
    const double a = armc * kDegToRad;
    const double e = obliquity * kDegToRad;
    const double asc_r = asc * kDegToRad;
    const double ra_asc = std::atan2(std::sin(asc_r) * std::cos(e), std::cos(asc_r));
    double dsa = ra_asc - a;
    dsa = dsa - kTwoPi * std::floor(dsa / kTwoPi);
    if (dsa > kPi) {
        dsa = kTwoPi - dsa;
    }
    return dsa;
}

HouseCusps placidus_cusps(double armc, double obliquity, double lat) {
    const double mc = mc_from_armc(armc, obliquity);
    const double asc = asc_from_armc(armc, obliquity, lat);
    const double a = armc * kDegToRad;
    const double e = obliquity * kDegToRad;
    const double phi = lat * kDegToRad;
    const double dsa = ascendant_semi_arc(armc, obliquity, asc);
    const double nsa = kPi - dsa;
    const double c11 = placidus_cusp(a, e, phi, 1.0 / 3.0, dsa, true);
    const double c12 = placidus_cusp(a, e, phi, 2.0 / 3.0, dsa, true);
    const double c2 = placidus_cusp(a, e, phi, 2.0 / 3.0, nsa, false);
    const double c3 = placidus_cusp(a, e, phi, 1.0 / 3.0, nsa, false);
    return {asc,
            c2,
            c3,
            wrap_degrees(mc + 180.0),
            wrap_degrees(c11 + 180.0),
            wrap_degrees(c12 + 180.0),
            wrap_degrees(asc + 180.0),
            wrap_degrees(c2 + 180.0),
            wrap_degrees(c3 + 180.0),
            mc,
            c11,
            c12};
}

HouseCusps porphyry_cusps(double asc, double mc) {
    const double ic = wrap_degrees(mc + 180.0);
    const double dsc = wrap_degrees(asc + 180.0);
    const double q1 = wrap_degrees(ic - asc);
    const double q2 = wrap_degrees(dsc - ic);
    const double q3 = wrap_degrees(mc - dsc);
    const double q4 = wrap_degrees(asc - mc);
    return {asc,
            wrap_degrees(asc + q1 / 3.0),
            wrap_degrees(asc + (q1 + q1) / 3.0),
            ic,
            wrap_degrees(ic + q2 / 3.0),
            wrap_degrees(ic + (q2 + q2) / 3.0),
            dsc,
            wrap_degrees(dsc + q3 / 3.0),
            wrap_degrees(dsc + (q3 + q3) / 3.0),
            mc,
            wrap_degrees(mc + q4 / 3.0),
            wrap_degrees(mc + (q4 + q4) / 3.0)};
}

HouseCusps thirty_degree_cusps(double first) {
    HouseCusps out;
    for (std::size_t k = 0; k < 12; ++k) {
        out[k] = wrap_degrees(first + 30.0 * static_cast<double>(k));
    }
    return out;
}

// Alcabitius: the ascendant's diurnal and nocturnal semi-arcs trisected in
// right ascension from the meridian; each cusp is the ecliptic degree on the
// hour circle through its point of division.
HouseCusps alcabitius_cusps(double armc, double obliquity, double lat) {
    const double mc = mc_from_armc(armc, obliquity);
    const double asc = asc_from_armc(armc, obliquity, lat);
    const double dsa = ascendant_semi_arc(armc, obliquity, asc) * kRadToDeg;
    const double nsa = 180.0 - dsa;
    const double c11 = mc_from_armc(armc + dsa / 3.0, obliquity);
    const double c12 = mc_from_armc(armc + (dsa + dsa) / 3.0, obliquity);
    const double c2 = mc_from_armc(armc + 180.0 - (nsa + nsa) / 3.0, obliquity);
    const double c3 = mc_from_armc(armc + 180.0 - nsa / 3.0, obliquity);
    return expand_quadrant_cusps(asc, mc, c2, c3, c11, c12);
}

// Polich-Page (topocentric): the cusps rise at the oblique ascensions
// ARMC + 30, 60, 120, 150 on horizons whose pole heights satisfy
// tan p = (1/3) tan lat (cusps 11 and 3) and (2/3) tan lat (12 and 2); each
// is taken as the ascendant of its horizon, the end of the line nearer in
// longitude to its oblique ascension.
HouseCusps polich_page_cusps(double armc, double obliquity, double lat) {
    const double mc = mc_from_armc(armc, obliquity);
    const double asc = asc_from_armc(armc, obliquity, lat);
    const double tan_lat = std::tan(lat * kDegToRad);
    const double p1 = std::atan(tan_lat / 3.0) * kRadToDeg;
    const double p2 = std::atan((tan_lat + tan_lat) / 3.0) * kRadToDeg;
    const double c11 = asc_from_armc(armc - 60.0, obliquity, p1);
    const double c12 = asc_from_armc(armc - 30.0, obliquity, p2);
    const double c2 = asc_from_armc(armc + 30.0, obliquity, p2);
    const double c3 = asc_from_armc(armc + 60.0, obliquity, p1);
    return expand_quadrant_cusps(asc, mc, c2, c3, c11, c12);
}

// Morinus: the equator divided into twelve from ARMC + 90 (cusp 1), each
// point carried to the ecliptic along its circle of latitude.
HouseCusps morinus_cusps(double armc, double obliquity) {
    HouseCusps out;
    for (std::size_t k = 0; k < 12; ++k) {
        out[k] = east_point_from_armc(armc + 30.0 * static_cast<double>(k), obliquity);
    }
    return out;
}

// Meridian (axial rotation): the equator divided into twelve from ARMC + 90
// (cusp 1), each point carried to the ecliptic along its hour circle, so
// that cusp 10 is the MC.
HouseCusps meridian_cusps(double armc, double obliquity) {
    HouseCusps out;
    for (std::size_t k = 0; k < 12; ++k) {
        out[k] = mc_from_armc(armc + 90.0 + 30.0 * static_cast<double>(k), obliquity);
    }
    return out;
}

// Sripati: each cusp midway between the previous Porphyry cusp and its own,
// so that every Porphyry cusp falls inside its house, near the middle.
HouseCusps sripati_cusps(double asc, double mc) {
    const HouseCusps middles = porphyry_cusps(asc, mc);
    HouseCusps out;
    for (std::size_t k = 0; k < 12; ++k) {
        const double previous = middles[(k + 11) % 12];
        out[k] = wrap_degrees(previous + wrap_degrees(middles[k] - previous) / 2.0);
    }
    return out;
}

// The iterations and circle constructions turn a NaN or an infinite input
// into twelve NaN cusps without any failure: refuse such input instead.
void require_finite(std::initializer_list<double> inputs) {
    for (const double x : inputs) {
        if (!std::isfinite(x)) {
            throw std::invalid_argument("House cusps require finite angles and latitude");
        }
    }
}

}  // namespace

SelectionCode house_system_code(std::string_view system) {
    if (system.empty()) {
        throw std::invalid_argument("House system code cannot be empty");
    }
    return SelectionCode(system);
}

HouseCusps calculate_houses_cusps(double armc, double obliquity, double lat, double asc, double mc,
                                  const SelectionCode& system) {
    switch (system.key()) {
        case 'P':
            require_finite({armc, obliquity, lat});
            return placidus_cusps(armc, obliquity, lat);
        case 'K':
            require_finite({armc, obliquity, lat});
            return koch_cusps(armc, obliquity, lat);
        case 'R':
            require_finite({armc, obliquity, lat});
            return regiomontanus_cusps(armc, obliquity, lat);
        case 'C':
            require_finite({armc, obliquity, lat});
            return campanus_cusps(armc, obliquity, lat);
        case 'O':
            require_finite({asc, mc});
            return porphyry_cusps(asc, mc);
        case 'E':
            require_finite({asc});
            return thirty_degree_cusps(asc);
        case 'W':
            require_finite({asc});
            return thirty_degree_cusps(30.0 * std::floor(asc / 30.0));
        case 'B':
            require_finite({armc, obliquity, lat});
            return alcabitius_cusps(armc, obliquity, lat);
        case 'T':
            require_finite({armc, obliquity, lat});
            return polich_page_cusps(armc, obliquity, lat);
        case 'M':
            require_finite({armc, obliquity});
            return morinus_cusps(armc, obliquity);
        case 'X':
            require_finite({armc, obliquity});
            return meridian_cusps(armc, obliquity);
        case 'V':
            require_finite({asc});
            return thirty_degree_cusps(asc - 15.0);
        case 'D':
            require_finite({mc});
            return thirty_degree_cusps(mc - 270.0);
        case 'S':
            require_finite({asc, mc});
            return sripati_cusps(asc, mc);
        default:
            throw std::invalid_argument("Unsupported native house system: " + system.character());
    }
}

}  // namespace tavrin::native
