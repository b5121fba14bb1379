/*
 * Evaluates the long-term precession model. pole_coordinates sums periodic terms and a cubic into
 * two small coordinates of a pole. The ecliptic and equator pole functions lift these to unit
 * vectors, and the precession matrix is built from those two vectors alone. The coefficient tables
 * are fixed data read only through pole_coordinates.
 */
#include "time/long_term_precession.hpp"

#include <array>
#include <cmath>

namespace tavrin::native {

namespace {

constexpr double kArcsecToRad = 4.84813681109536e-6;
constexpr double kTwoPi = 6.283185307179586;
// Used only to rotate the ecliptic pole out of J2000 ecliptic axes into the equator frame.
constexpr double kEps0 = 0.4090926006005829;  // 84381.406 arcsec

// A periodic term: period in centuries, then the amplitudes (arcsec) of
// cos for the first coordinate, cos for the second, sin for the first and
// sin for the second.
struct PeriodicTerm {
    // The term's argument is 2 pi T / period, so it completes one cycle every `period` centuries.
    // For example, the 708.15 term reaches 2 pi at T = 708.15.
    double period;
    double c1;
    double c2;
    double c3;
    double c4;
};

// Ecliptic pole: P_A and Q_A.
constexpr std::array<std::array<double, 4>, 2> kEclipticPolynomials = {{
    {5851.607687, -0.1189000, -0.00028913, 0.000000101},
    {-1600.886300, 1.1689818, -0.00000020, -0.000000437},
}};

constexpr std::array<PeriodicTerm, 8> kEclipticPeriodic = {{
    {708.15, -5486.751211, -684.661560, 667.666730, -5523.863691},
    {2309.00, -17.127623, 2446.283880, -2354.886252, -549.747450},
    {1620.00, -617.517403, 399.671049, -428.152441, -310.998056},
    {492.20, 413.442940, -356.652376, 376.202861, 421.535876},
    {1183.00, 78.614193, -186.387003, 184.778874, -36.776172},
    {622.00, -180.732815, -316.800070, 335.321713, -145.278396},
    {882.00, -87.676083, 198.296701, -185.138669, -34.744450},
    {547.00, 46.140315, 101.135679, -120.972830, 22.885731},
}};

// Equator pole: X and Y.
constexpr std::array<std::array<double, 4>, 2> kEquatorPolynomials = {{
    {5453.282155, 0.4252841, -0.00037173, -0.000000152},
    {-73750.930350, -0.7675452, -0.00018725, 0.000000231},
}};

constexpr std::array<PeriodicTerm, 14> kEquatorPeriodic = {{
    {256.75, -819.940624, 75004.344875, 81491.287984, 1558.515853},
    {708.15, -8444.676815, 624.033993, 787.163481, 7774.939698},
    {274.20, 2600.009459, 1251.136893, 1251.296102, -2219.534038},
    {241.45, 2755.175630, -1102.212834, -1257.950837, -2523.969396},
    {2309.00, -167.659835, -2660.664980, -2966.799730, 247.850422},
    {492.20, 871.855056, 699.291817, 639.744522, -846.485643},
    {396.10, 44.769698, 153.167220, 131.600209, -1393.124055},
    {288.90, -512.313065, -950.865637, -445.040117, 368.526116},
    {231.10, -819.415595, 499.754645, 584.522874, 749.045012},
    {1610.00, -538.071099, -145.188210, -89.756563, 444.704518},
    {620.00, -189.793622, 558.116553, 524.429630, 235.934465},
    {157.87, -402.922932, -23.923029, -13.549067, 374.049623},
    {220.30, 179.516345, -165.405086, -210.157124, -171.330180},
    {1200.00, -9.814756, 9.344131, -44.919798, -22.899655},
}};

struct PolePair {
    double first;
    double second;
};

// Periodic terms first, then the polynomial, both in arcseconds; returned in
// radians.
template <std::size_t N>
PolePair pole_coordinates(double t, const std::array<std::array<double, 4>, 2>& polynomials,
                          const std::array<PeriodicTerm, N>& periodic) {
    double first = 0.0;
    double second = 0.0;
    // w is computed once, and each term divides it by its own period.
    const double w = kTwoPi * t;
    for (const PeriodicTerm& term : periodic) {
        const double a = w / term.period;
        const double s = std::sin(a);
        const double c = std::cos(a);
        first += c * term.c1 + s * term.c3;
        second += c * term.c2 + s * term.c4;
    }
    double power = 1.0;
    // Coefficient i multiplies T^i, so each coordinate gets a cubic added to the periodic sum,
    // constant term first.
    for (std::size_t i = 0; i < 4; ++i) {
        first += polynomials[0][i] * power;
        second += polynomials[1][i] * power;
        power *= t;
    }
    // Both sums stay in arcseconds until this single conversion.
    return {first * kArcsecToRad, second * kArcsecToRad};
}

}  // namespace

Vec3 long_term_ecliptic_pole(double t) {
    const PolePair pq = pole_coordinates(t, kEclipticPolynomials, kEclipticPeriodic);
    // The third component follows from unit length. A negative radicand, from coordinates whose
    // squares exceed one, is clamped so sqrt never sees a negative value.
    const double radicand = 1.0 - pq.first * pq.first - pq.second * pq.second;
    const double z = radicand < 0.0 ? 0.0 : std::sqrt(radicand);
    const double s = std::sin(kEps0);
    const double c = std::cos(kEps0);
    // The vector (P, -Q, z) in J2000 ecliptic axes is rotated about x by kEps0 into the equator
    // frame.
    return {pq.first, -pq.second * c - z * s, -pq.second * s + z * c};
}

Vec3 long_term_equator_pole(double t) {
    const PolePair xy = pole_coordinates(t, kEquatorPolynomials, kEquatorPeriodic);
    const double radicand = 1.0 - xy.first * xy.first - xy.second * xy.second;
    // The equator pole's X and Y are already equator-frame components, so only z is derived.
    return {xy.first, xy.second, radicand < 0.0 ? 0.0 : std::sqrt(radicand)};
}

Mat3 long_term_precession_matrix(double t) {
    const Vec3 equator = long_term_equator_pole(t);
    const Vec3 ecliptic = long_term_ecliptic_pole(t);
    // The equinox lies on both planes, so it is along the cross product of their poles. It needs
    // normalising because the poles are not orthogonal.
    const Vec3 equinox = unit(cross(equator, ecliptic));
    // This is perpendicular to both unit vectors and is itself of unit length, which completes a
    // right-handed triad.
    const Vec3 middle = cross(equator, equinox);
    // The rows are the new axes, so the matrix takes J2000 components to components along the
    // equinox, the middle axis and the equator pole.
    return Mat3{{equinox.x, equinox.y, equinox.z, middle.x, middle.y, middle.z, equator.x, equator.y, equator.z}};
}

}  // namespace tavrin::native
